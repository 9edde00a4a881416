/*
 * Builds note indexes from lists of in-memory notes and checks the tables derived from them:
 * titles and aliases, links in both directions, tags, unlinked mentions and completion ranking.
 * The order of the input list matters, since it decides which note wins a shared title or alias
 * and how backlinks are listed. The larger tests compute the expected tables in a plain way, or
 * from arithmetic on the note number, so that an index built on several threads can be held
 * against a simple sequential reading.
 */
#include "TovelCore/Index/NoteIndex.h"
#include "TovelCore/Search/SearchRanking.h"
#include "TovelCore/Vault/TovelNote.h"

#include "common/QtPrinters.h"

#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// For a canvas the text goes into the digest and the body is cleared, so links in a canvas are
// found through the digest. Without text a canvas gets no digest at all.
TovelNote note(const QString &id, const QString &body = {}, QHash<QString, QString> frontmatter = {})
{
    TovelNote n(id, QStringLiteral("/v/") + id, std::move(frontmatter), body);
    if (n.isCanvas()) {
        n.body.clear();
        if (!body.isEmpty())
            n.canvasDigest = CanvasDigest{body};
    }
    return n;
}

} // namespace

TEST(NoteIndex, ResolvesTargetsByPathTitleNearnessAndAlias)
{
    // Four notes share the title "Plan" in different folders. "Two" is both a title and an alias,
    // and "three" is declared as an alias by two notes.
    const NoteIndex index({note(QStringLiteral("B/Plan.md")), note(QStringLiteral("A/Plan.md")),
                           note(QStringLiteral("Two.md")),
                           note(QStringLiteral("Aliased.md"), {}, {{QStringLiteral("aliases"), QStringLiteral("[\"One\", \"Two\", 'three']")}}),
                           note(QStringLiteral("Later.md"), {}, {{QStringLiteral("aliases"), QStringLiteral("three")}}),
                           note(QStringLiteral("Note 10/Plan.md")), note(QStringLiteral("Note 2/Plan.md"))});
    // Without a place to start from, a shared title belongs to the note listed first, here
    // B/Plan.md and not the first by name.
    EXPECT_EQ(index.idByLowercasedTitle().value(QStringLiteral("plan")), QStringLiteral("B/Plan.md"));
    EXPECT_EQ(index.allNoteIds(QStringLiteral("PLAN")).size(), 4);
    EXPECT_TRUE(index.ambiguousTitles().contains(QStringLiteral("plan")));

    struct Case {
        const char *target;
        std::optional<QString> from;
        std::optional<QString> expected;
    };
    // From a given note the match in the nearest folder wins, even when the note sits in a
    // subfolder of it. A target with a folder may carry the .md extension, but a bare title may
    // not, so "Plan.md" finds nothing.
    const Case cases[] = {
        {"Plan", QStringLiteral("B/Sub/Here.md"), QStringLiteral("B/Plan.md")},
        {"Plan", QStringLiteral("Root.md"), QStringLiteral("A/Plan.md")},  // equal depth: first in name order
        {"Plan", std::nullopt, QStringLiteral("B/Plan.md")},
        {"Plan", QStringLiteral("Note 10/x/y.md"), QStringLiteral("Note 10/Plan.md")},
        {"B/Plan", std::nullopt, QStringLiteral("B/Plan.md")},
        {"b/plan.md", QStringLiteral("A/x.md"), QStringLiteral("B/Plan.md")},
        {"Plan.md", std::nullopt, std::nullopt},
        {"one", std::nullopt, QStringLiteral("Aliased.md")},
        {"Three", std::nullopt, QStringLiteral("Later.md")}, // the later declaration wins
        {"TWO", std::nullopt, QStringLiteral("Two.md")},     // titles before aliases
    };
    for (const Case &c : cases)
        EXPECT_EQ(index.noteId(QString::fromUtf8(c.target), c.from), c.expected) << c.target;

    // Numbers compare by value when the ids are otherwise alike.
    const NoteIndex numbered({note(QStringLiteral("Note 10/Plan.md")), note(QStringLiteral("Note 2/Plan.md"))});
    // Both notes are equally far from x.md. Character order would put "Note 10" first because 1
    // sorts before 2; by value 2 comes before 10, although its note is listed second.
    EXPECT_EQ(numbered.noteId(QStringLiteral("plan"), QStringLiteral("x.md")), QStringLiteral("Note 2/Plan.md"));
}

// Tag paths with empty components keep only the written ones; a path that is both a note's tag and
// another tag's parent counts the note once; every spelling counts towards the display name.
TEST(NoteIndex, TagPathsCountEachNoteOnce)
{
    const NoteIndex index({note(QStringLiteral("One.md"), QStringLiteral("#a/b"),
                                {{QStringLiteral("tags"), QStringLiteral("[A, a/B/c, /x//y/, q/, B/c]")}}),
                           note(QStringLiteral("Two.md"), QStringLiteral("#A/b #x/y"),
                                {{QStringLiteral("tags"), QStringLiteral("[b, a]")}}),
                           // Parents shared with the tag before, and spelt otherwise than it.
                           note(QStringLiteral("Three.md"), QString(),
                                {{QStringLiteral("tags"), QStringLiteral("[P/q/r, p/q/s, p/q/t, p/Q/u, p/Q/v]")}})});
    // For key "b" the first note contributes "B" through "B/c" and the second "b" from its own
    // list: two notes, one use of each spelling, and "B" wins as the smaller code point.
    struct Case {
        const char *key;
        int notes;
        const char *shown;
    } cases[] = {
        {"a", 2, "a"},       // "a" three times, "A" twice
        {"a/b", 2, "A/b"},   // "a/B", "a/b" and "A/b" once each: the first in code point order
        {"a/b/c", 1, "a/B/c"},
        {"x", 2, "x"},
        {"x/y", 2, "x/y"},
        {"q", 1, "q"},
        {"b", 2, "B"},
        {"b/c", 1, "B/c"},
        {"p", 1, "p"},       // "p" four times, "P" once
        {"p/q", 1, "p/Q"},   // "p/q" and "p/Q" twice each, "P/q" once
        {"p/q/r", 1, "P/q/r"},
        {"p/q/s", 1, "p/q/s"},
        {"p/q/t", 1, "p/q/t"},
        {"p/q/u", 1, "p/Q/u"},
        {"p/q/v", 1, "p/Q/v"},
    };
    for (const Case &c : cases) {
        const QString key = QString::fromUtf8(c.key);
        EXPECT_EQ(index.tagCounts().value(key), c.notes) << c.key;
        EXPECT_EQ(index.tagDisplayNames().value(key), QString::fromUtf8(c.shown)) << c.key;
    }
    // The equal size rules out extra keys, such as an empty one left by a leading or doubled
    // slash.
    EXPECT_EQ(index.tagCounts().size(), qsizetype(std::size(cases)));
}

namespace {

// The tag tables of `notes` against a plain reading of the rules: each note's tags without
// repeats by lower-cased text, every tag path and parent path without empty components, a path
// counted once per note, and the display name the spelling written most often (of equals the
// first in code point order).
void expectTagTablesFollowTheRules(const QList<TovelNote> &notes)
{
    // Notes go into a set so that repeats within one note count once, while spellings are counted
    // at each use.
    QHash<QString, QSet<QString>> notesByKey;
    QHash<QString, QMap<QString, int>> spellings;
    for (const TovelNote &n : notes) {
        const auto listed = n.frontmatter.constFind(QStringLiteral("tags"));
        // A note without the tags key is passed as nullopt, which is kept apart from a key with an
        // empty value.
        const QStringList tags = TovelParser::noteTags(
            listed == n.frontmatter.constEnd() ? std::nullopt : std::optional<QString>(*listed), n.body);
        QSet<QString> seen;
        for (const QString &tag : tags) {
            // Tags that differ only in case must already be merged by the parser, or one note
            // would vote twice for a display name.
            EXPECT_FALSE(seen.contains(tag.toLower())) << tag.toStdString();
            seen.insert(tag.toLower());
            QString path;
            for (const QString &piece : tag.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
                // Builds the parents on the way down: "a//B/c" yields "a", "a/B" and "a/B/c", and
                // each is filed under its lower-cased form.
                path = path.isEmpty() ? piece : path + QLatin1Char('/') + piece;
                notesByKey[path.toLower()].insert(n.id());
                ++spellings[path.toLower()][path];
            }
        }
    }
    QHash<QString, int> counts;
    QHash<QString, QString> displayNames;
    for (auto it = spellings.constBegin(); it != spellings.constEnd(); ++it) {
        counts.insert(it.key(), int(notesByKey.value(it.key()).size()));
        QString best;
        int bestCount = 0;
        for (auto form = it->constBegin(); form != it->constEnd(); ++form) {
            // The tie rule is checked explicitly because the map sorts by UTF-16 units, which puts
            // characters outside the basic plane before some that have smaller code points.
            if (form.value() > bestCount || (form.value() == bestCount && FrontmatterCodec::codePointLess(form.key(), best))) {
                best = form.key();
                bestCount = form.value();
            }
        }
        displayNames.insert(it.key(), best);
    }
    const NoteIndex index(notes);
    EXPECT_EQ(index.tagCounts(), counts);
    EXPECT_EQ(index.tagDisplayNames(), displayNames);
}

} // namespace

// Spellings whose lower-casing changes their length, parents shared with the tag before or spelt
// otherwise, empty components, lists long enough to be looked up by hash, and vaults small enough
// to be filed on one thread and large enough to be scanned in parallel.
TEST(NoteIndex, TagTablesFollowTheRulesForAnySpelling)
{
    // Chosen for pairs that meet only after lower-casing, such as the final and the medial sigma
    // or the dotted capital I, next to near misses that must stay apart.
    const QStringList pool{
        QStringLiteral("topic/a"), QStringLiteral("Topic/A"), QStringLiteral("topic/b"), QStringLiteral("TOPIC/b/c"),
        QStringLiteral("İstanbul/Çay"), QStringLiteral("i̇stanbul/çay"), QStringLiteral("ΣΑΣ/ΟΔΟΣ"), QStringLiteral("σας/οδος"),
        QStringLiteral("Straße/ẞ"), QStringLiteral("ǅ/ǈ"), QStringLiteral("Ǆ/ǉ"), QStringLiteral("𐐀/x"), QStringLiteral("𐐨/X"),
        QStringLiteral("a//b"), QStringLiteral("/a/b/"), QStringLiteral("q/"), QStringLiteral("café"), QStringLiteral("CAFÉ"),
        QStringLiteral("x/y/z/w"), QStringLiteral("X/y/Z"), QStringLiteral("solo"), QStringLiteral("Solo"), QStringLiteral("😀/ok"),
    };
    QList<TovelNote> notes;
    quint32 seed = 12345;
    // A small generator with a fixed seed, so the vault is the same on each run. The
    // multiplication wraps at 32 bits by design, and the low 8 bits are dropped because they
    // repeat after short periods.
    const auto next = [&seed](quint32 bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % bound;
    };
    for (int n = 0; n < 300; ++n) {
        // Mostly a few tags; every tenth note a long list, with repeats in other spellings.
        const int count = n % 10 == 0 ? 40 : int(next(5));
        QStringList listed;
        for (int t = 0; t < count; ++t)
            listed.append(pool[qsizetype(next(quint32(pool.size())))]);
        // Tags in the body join those of the frontmatter, so one note can spell the same tag
        // differently in both places.
        QString body = n % 3 == 0 ? QStringLiteral("Body #") + pool[qsizetype(next(quint32(pool.size())))] : QString();
        if (n % 7 == 0)
            body += QStringLiteral(" #Topic/A #nested/Body");
        // Notes with an empty list get no tags key, which covers the nullopt path of the check
        // above.
        QHash<QString, QString> frontmatter;
        if (!listed.isEmpty())
            frontmatter.insert(QStringLiteral("tags"), QStringLiteral("[") + listed.join(QStringLiteral(", ")) + QStringLiteral("]"));
        notes.append(note(QStringLiteral("N%1.md").arg(n), body, frontmatter));
    }
    // The same rules are checked at three sizes: 300 notes, the first 30 of them, which include
    // three long lists, and a single note.
    expectTagTablesFollowTheRules(notes);
    expectTagTablesFollowTheRules(notes.mid(0, 30));
    expectTagTablesFollowTheRules(notes.mid(1, 1));
}

TEST(NoteIndex, CountsLinksBacklinksAndTags)
{
    // The links use a repeat, a heading, an embed, a folder path and a label, and the nested tag
    // implies a parent that the same note also writes itself.
    const NoteIndex index({note(QStringLiteral("Linker.md"), QStringLiteral("[[Plan]] [[Plan]] [[plan#Goals]] ![[Plan]] [[A/Plan]] #Project/Alpha #project")),
                           note(QStringLiteral("Other.md"), QStringLiteral("[[Plan|p]] #project #Project"),
                                {{QStringLiteral("tags"), QStringLiteral("[Project]")}}),
                           note(QStringLiteral("Board.canvas"), QStringLiteral("[[Plan]]")),
                           note(QStringLiteral("Paper.pdf"))});
    // Linker gives four, Other and Board one each. The link written as A/Plan is filed under its
    // own key, not under the title.
    EXPECT_EQ(index.linkDegreeByLowercasedTitle().value(QStringLiteral("plan")), 6);
    EXPECT_EQ(index.linkDegreeByLowercasedTitle().value(QStringLiteral("a/plan")), 1);
    // This table keeps one entry per link, so Linker appears repeatedly; backlinkIds below names
    // each note once, in note order.
    EXPECT_EQ(index.backlinkIdsByLowercasedTitle().value(QStringLiteral("plan")).size(), 6);
    EXPECT_EQ(index.backlinkIds(QStringLiteral("Plan")),
              (QStringList{QStringLiteral("Linker.md"), QStringLiteral("Other.md"), QStringLiteral("Board.canvas")}));
    EXPECT_EQ(index.outgoingLinks().value(QStringLiteral("Paper.pdf")).size(), 0);
    // A missing key would also give an empty list above, so the presence of the entry is checked
    // apart.
    EXPECT_TRUE(index.outgoingLinks().contains(QStringLiteral("Paper.pdf")));
    // Notes and canvases lose their extension in the title, other files keep it.
    EXPECT_EQ(index.titles(), (QStringList{QStringLiteral("Linker"), QStringLiteral("Other"), QStringLiteral("Board"),
                                           QStringLiteral("Paper.pdf")}));

    // "#project" stays beside "#Project/Alpha", since a parent implied by a nested tag is not
    // itself a tag of the note.
    EXPECT_EQ(index.tagsByNoteId().value(QStringLiteral("Linker.md")),
              (QStringList{QStringLiteral("Project/Alpha"), QStringLiteral("project")}));
    // Linker counts once although it reaches "project" through two tags, and Other counts once
    // although it writes the tag three times.
    EXPECT_EQ(index.tagCounts().value(QStringLiteral("project")), 2);
    EXPECT_EQ(index.tagCounts().value(QStringLiteral("project/alpha")), 1);
    // "Project" is written twice (Linker's nested tag, Other's frontmatter), "project" twice: the smaller wins.
    EXPECT_EQ(index.tagDisplayNames().value(QStringLiteral("project")), QStringLiteral("Project"));
    EXPECT_EQ(index.tagDisplayNames().value(QStringLiteral("project/alpha")), QStringLiteral("Project/Alpha"));
    EXPECT_TRUE(NoteIndex::empty().entries().isEmpty());
}

TEST(NoteIndex, AnOpenerLeftOpenKeepsTheLaterLinksBacklink)
{
    const NoteIndex index({note(QStringLiteral("Help.md"), QStringLiteral("Type `[[` to start a link.\n\nSee [[b]] for more.")),
                           note(QStringLiteral("b.md"))});
    EXPECT_EQ(index.backlinkIds(QStringLiteral("b")), QStringList{QStringLiteral("Help.md")});
    // The lone opener must not become a link of its own, nor swallow the text up to the closing
    // brackets of [[b]].
    EXPECT_EQ(index.outgoingLinks().value(QStringLiteral("Help.md")).size(), 1);
}

TEST(NoteIndex, FindsUnlinkedMentions)
{
    // Left out must be the two notes titled "Plan" in either case, the note that already links
    // there, and the one whose only mention lies inside a link.
    const QList<TovelNote> notes{note(QStringLiteral("Plan.md"), QStringLiteral("plan itself")),
                                 note(QStringLiteral("Linked.md"), QStringLiteral("[[Plan]] and plan")),
                                 note(QStringLiteral("Inside.md"), QStringLiteral("only [[the plan|x]]")),
                                 note(QStringLiteral("Planet.md"), QStringLiteral("a Planet")),
                                 note(QStringLiteral("Mention.md"), QStringLiteral("the PLAN")),
                                 // An opener left open hides no mention after it.
                                 note(QStringLiteral("Open.md"), QStringLiteral("a [[ b\nthe plan ]]")),
                                 note(QStringLiteral("Sub/plan.md"), QStringLiteral("plan"))};
    const NoteIndex index(notes);
    // Matching ignores case and does not ask for whole words, so "Planet" counts as a mention of
    // "Plan".
    EXPECT_EQ(index.unlinkedMentionIds(QStringLiteral("Plan"), notes),
              (QStringList{QStringLiteral("Planet.md"), QStringLiteral("Mention.md"), QStringLiteral("Open.md")}));
    // A two-letter title yields nothing, although its letters occur in these texts.
    EXPECT_TRUE(index.unlinkedMentionIds(QStringLiteral("Pl"), notes).isEmpty());
}

TEST(NoteIndex, UnlinkedMentionsFollowNotesNewerThanTheIndex)
{
    // The index was built before Mention.md got its link and before Linked.md lost its own.
    const NoteIndex index({note(QStringLiteral("Plan.md")), note(QStringLiteral("Mention.md"), QStringLiteral("the plan")),
                           note(QStringLiteral("Linked.md"), QStringLiteral("[[Plan]] and plan"))});
    const QList<TovelNote> now{note(QStringLiteral("Mention.md"), QStringLiteral("the plan\n\n[[Plan]]")),
                               note(QStringLiteral("Linked.md"), QStringLiteral("and plan"))};
    // The links of the notes passed in decide, not those stored in the index: Linked.md is now a
    // plain mention, and Mention.md has dropped out.
    EXPECT_EQ(index.unlinkedMentionIds(QStringLiteral("Plan"), now), QStringList{QStringLiteral("Linked.md")});
}

TEST(NoteIndex, FuzzyMatchRanksCompletions)
{
    const NoteIndex index({note(QStringLiteral("Pull Latency.md")), note(QStringLiteral("Explanation.md")),
                           note(QStringLiteral("Plane.md")), note(QStringLiteral("Plan.md")), note(QStringLiteral("x/Plan.md")),
                           note(QStringLiteral("Note 10.md")), note(QStringLiteral("Note 2.md"))});
    // The whole title ranks first, then a prefix, then a match inside a word, then scattered
    // letters. Two notes with the same title both appear, and titles without the letters in order
    // are absent.
    EXPECT_EQ(index.fuzzyMatch(QStringLiteral("pla")),
              (QStringList{QStringLiteral("Plan"), QStringLiteral("Plan"), QStringLiteral("Plane"),
                           QStringLiteral("Explanation"), QStringLiteral("Pull Latency")}));
    // Scattered letters score below zero and are still a match. The values 8993 and 7993 fit 9000
    // for a prefix and 8000 for a match at a later word, each less the seven characters of
    // "my-plan"; an equal title gets the full 10000.
    EXPECT_EQ(NoteIndex::matchScore(QStringLiteral("pla"), QStringLiteral("pull latency")), -7);
    EXPECT_EQ(NoteIndex::matchScore(QStringLiteral("my-pl"), QStringLiteral("my-plan")), 8993);
    EXPECT_EQ(NoteIndex::matchScore(QStringLiteral("plan"), QStringLiteral("my-plan")), 7993);
    EXPECT_EQ(NoteIndex::matchScore(QStringLiteral("plan"), QStringLiteral("plan")), 10000);
    // No match means no score at all, which differs from a score of zero or less.
    EXPECT_FALSE(NoteIndex::matchScore(QStringLiteral("zz"), QStringLiteral("plan")));
    // A query of blanks lists titles in name order up to the limit, with 2 before 10.
    const QStringList blank = index.fuzzyMatch(QStringLiteral("  "), 3);
    EXPECT_EQ(blank, (QStringList{QStringLiteral("Explanation"), QStringLiteral("Note 2"), QStringLiteral("Note 10")}));
    // Taking the first result by value gives an empty entry if nothing was found, so a failure is
    // reported instead of reading past the end.
    EXPECT_EQ(index.search(QStringLiteral("plane")).value(0).id, QStringLiteral("Plane.md"));
}

// A vault large enough to be scanned on several threads gives the same index, in note order.
TEST(NoteIndex, LargeVaultsAreScannedInParallelWithoutMixingNotes)
{
    QList<TovelNote> notes;
    const int count = 1000;
    // The notes form a ring: each links to the next and the last links back to the first, so each
    // has exactly one backlink, from its predecessor.
    for (int i = 0; i < count; ++i) {
        notes.append(note(QStringLiteral("n%1.md").arg(i),
                          QStringLiteral("See [[n%1]] #t%2\n").arg((i + 1) % count).arg(i % 7),
                          {{QStringLiteral("tags"), QStringLiteral("[all]")}}));
    }
    const NoteIndex index(notes);
    // Has to stop the test on failure, since the loop below indexes into the titles.
    ASSERT_EQ(index.titles().size(), count);
    // The step of 97 samples eleven notes spread over the whole range, so parts scanned by
    // different threads are looked at.
    for (int i = 0; i < count; i += 97) {
        EXPECT_EQ(index.titles()[i], QStringLiteral("n%1").arg(i));
        EXPECT_EQ(index.backlinkIds(QStringLiteral("n%1").arg((i + 1) % count)), QStringList{QStringLiteral("n%1.md").arg(i)});
        // Frontmatter tags come before those of the body.
        EXPECT_EQ(index.tagsByNoteId().value(QStringLiteral("n%1.md").arg(i)),
                  (QStringList{QStringLiteral("all"), QStringLiteral("t%1").arg(i % 7)}));
    }
    EXPECT_EQ(index.tagCounts().value(QStringLiteral("all")), count);
    // 1000 is 142 times 7 plus 6, so the remainders 0 to 5 occur 143 times each and 6 occurs 142
    // times.
    EXPECT_EQ(index.tagCounts().value(QStringLiteral("t3")), 143);
}

// Large enough for the tables to be filed in parts side by side: shared titles, colliding aliases,
// repeated links in mixed case and tag spellings that tie must come out as one pass in note order
// files them.
TEST(NoteIndex, TablesFiledSideBySideKeepNoteOrder)
{
    // 600 notes share 200 titles, so each title has three owners: i, i + 200 and i + 400.
    const int count = 600, titles = 200, aliases = 50;
    QList<TovelNote> notes;
    // 3 and 200 have no common factor, so folder and title together repeat only after 600 notes
    // and the ids stay distinct.
    const auto id = [](int i) { return QStringLiteral("f%1/Note%2.md").arg(i % 3).arg(i % titles); };
    for (int i = 0; i < count; ++i) {
        // 7 has no common factor with 200 either, so each title is the target of exactly three
        // notes.
        const int target = (i * 7) % titles;
        // Each note links three times to one target, differing only in case, label and heading, so
        // these must fall under a single key.
        notes.append(note(id(i),
                          QStringLiteral("[[note%1]] and [[NOTE%1|again]], [[Note%1#Part]]\n%2\n")
                              .arg(target)
                              .arg(i % 2 == 0 ? u"#Topic/Sub"_qs : u"#topic/sub"_qs),
                          {{QStringLiteral("aliases"), QStringLiteral("[Shared, A%1]").arg(i % aliases)}}));
    }
    const NoteIndex index(notes);
    for (int t = 0; t < titles; ++t) {
        const QString key = QStringLiteral("note%1").arg(t);
        EXPECT_EQ(index.idsByLowercasedTitle().value(key), (QStringList{id(t), id(t + titles), id(t + 2 * titles)}));
        EXPECT_EQ(index.idByLowercasedTitle().value(key), id(t));
        // The plain answer for one title: its three linking notes in note order, each repeated for
        // its three links, nine entries in total.
        QStringList linking;
        for (int i = 0; i < count; ++i) {
            if ((i * 7) % titles == t)
                linking << id(i) << id(i) << id(i);
        }
        EXPECT_EQ(index.backlinkIdsByLowercasedTitle().value(key), linking) << key.toStdString();
        EXPECT_EQ(index.linkDegreeByLowercasedTitle().value(key), linking.size()) << key.toStdString();
    }
    // The last declaration of an alias wins, unlike titles, where the first note keeps the key. A
    // later part must therefore override an earlier one when the parts are joined.
    EXPECT_EQ(index.idByLowercasedAlias().value(QStringLiteral("shared")), id(count - 1));
    for (int a = 0; a < aliases; ++a)
        EXPECT_EQ(index.idByLowercasedAlias().value(QStringLiteral("a%1").arg(a)), id(count - aliases + a));
    EXPECT_EQ(index.outgoingLinks().value(id(5)).size(), 3);
    EXPECT_EQ(index.tagsByNoteId().value(id(5)), QStringList{QStringLiteral("topic/sub")});
    EXPECT_EQ(index.tagCounts().value(QStringLiteral("topic/sub")), count);
    // Each spelling is written 300 times. The tie goes to the capital letter, which has the
    // smaller code point, even though the two counts are spread over the parts.
    EXPECT_EQ(index.tagDisplayNames().value(QStringLiteral("topic")), QStringLiteral("Topic"));
    EXPECT_EQ(index.tagDisplayNames().value(QStringLiteral("topic/sub")), QStringLiteral("Topic/Sub"));
}
