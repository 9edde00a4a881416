/*
 * Runs note searches over small in-memory vaults and checks how matches are then located in plain
 * text. VaultSearch::run gets the query, the notes, a tag map, a limit and a fixed current time,
 * and its hits are judged by order, title flag and snippet. The occurrence tests start from text
 * alone: matchRanges gives the places, scan turns them into rows with a line number and a
 * shortened line, and attributed splits a row into plain and matched runs. Ranges count UTF-16
 * units of the text as given, not of a folded or normalized copy.
 */
#include "TovelCore/Search/SearchMatchCount.h"
#include "TovelCore/Search/SearchOccurrences.h"
#include "TovelCore/Search/VaultSearch.h"
#include "TovelCore/Search/SearchTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A fixed time keeps note ages, and with them the newest-first order of body hits, the same on
// every run.
const QDateTime now = QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);

TovelNote dated(const QString &id, const QString &body, int daysAgo, QHash<QString, QString> frontmatter = {})
{
    TovelNote note = makeNote(id, body, now.addDays(-daysAgo));
    note.frontmatter = std::move(frontmatter);
    return note;
}

QStringList ids(const QList<VaultSearch::Hit> &hits)
{
    QStringList list;
    for (const auto &hit : hits)
        list.append(hit.id);
    return list;
}

} // namespace

TEST(VaultSearch, FilterOnlyQueriesListTaggedNotesByTitle)
{
    const QList<TovelNote> notes{dated(QStringLiteral("Note 10.md"), QStringLiteral("#project"), 1),
                                 dated(QStringLiteral("Note 2.md"), QStringLiteral("#Project/alpha"), 2),
                                 dated(QStringLiteral("Board.canvas"), QStringLiteral("#project"), 0),
                                 dated(QStringLiteral("Other.md"), QStringLiteral("#projects"), 0),
                                 dated(QStringLiteral("Old.md"), QStringLiteral("archive #project"), 0)};
    // Case is ignored and a nested tag counts for its parent, so #Project/alpha matches, while
    // #projects is a different tag. The canvas has the tag but is not listed for a query made of
    // filters alone, and the word archive drops Old.md.
    const auto hits = VaultSearch::run(QStringLiteral("tag:project -archive"), notes, {}, 30, now);
    // Title order reads digits as numbers: 2 comes before 10, although Note 10 is both newer and
    // earlier in the input.
    EXPECT_EQ(ids(hits), (QStringList{QStringLiteral("Note 2.md"), QStringLiteral("Note 10.md")}));
    EXPECT_TRUE(hits[0].snippet.isEmpty());
    EXPECT_FALSE(hits[0].matchedTitle);
    // Nothing here can select a note: no text, single letters, bare operators, or an exclusion
    // with nothing to exclude from. The result is empty, not the whole vault.
    for (const char *query : {"", "a b", "OR AND NOT", "-archive"})
        EXPECT_TRUE(VaultSearch::run(QString::fromUtf8(query), notes, {}, 30, now).isEmpty()) << query;
    EXPECT_TRUE(VaultSearch::run(QStringLiteral("tag:project"), notes, {}, -3, now).isEmpty());
    // The tag map wins over the note's own text.
    EXPECT_EQ(ids(VaultSearch::run(QStringLiteral("tag:x path:other"), notes,
                                   {{QStringLiteral("Other.md"), {QStringLiteral("X")}}}, 30, now)),
              QStringList{QStringLiteral("Other.md")});
}

TEST(VaultSearch, TitleHitsComeBeforeNewerBodyHits)
{
    const QList<TovelNote> notes{
        dated(QStringLiteral("Art history.md"), QStringLiteral("old notes"), 300),
        dated(QStringLiteral("Diary.md"), QStringLiteral("Today I went to see some Art in the museum with friends, then dinner and more art."), 0),
        dated(QStringLiteral("Older.md"), QStringLiteral("art"), 5),
        dated(QStringLiteral("Only one.md"), QStringLiteral("art alone"), 5),
        dated(QStringLiteral("Art board.canvas"), QStringLiteral("art everywhere"), 0),
        dated(QStringLiteral("Hidden.md"), QStringLiteral("art but excluded"), 0)};
    const auto hits = VaultSearch::run(QStringLiteral("art -excluded"), notes, {}, 30, now);
    // Both title hits lead, even the one 300 days old. Body hits follow from newest to oldest, and
    // a text query does return the canvas.
    EXPECT_EQ(ids(hits), (QStringList{QStringLiteral("Art board.canvas"), QStringLiteral("Art history.md"),
                                      QStringLiteral("Diary.md"), QStringLiteral("Older.md"), QStringLiteral("Only one.md")}));
    EXPECT_TRUE(hits[0].matchedTitle);
    // The snippet starts at the body's beginning here and is cut after a whole word, with three
    // dots for the rest.
    EXPECT_EQ(hits[2].snippet, QStringLiteral("Today I went to see some Art in the museum with friends, then dinner..."));
    // Every word of the query has to match, so the notes holding only "art" drop out.
    EXPECT_EQ(ids(VaultSearch::run(QStringLiteral("art alone"), notes, {}, 30, now)), QStringList{QStringLiteral("Only one.md")});
    EXPECT_EQ(VaultSearch::run(QStringLiteral("art"), notes, {}, 2, now).size(), 2);
}

TEST(VaultSearch, TagsOfANoteAndTheTagFilter)
{
    const TovelNote note = dated(QStringLiteral("a.md"), QStringLiteral("#inline #Inline"), 0,
                                 {{QStringLiteral("tags"), QStringLiteral("[\"alpha\", \"beta\", #gamma]")}});
    // Inline tags come first, then those of the frontmatter without quotes or #. Spellings that
    // differ in case both stay in the list.
    EXPECT_EQ(VaultSearch::tags(note), (QStringList{QStringLiteral("inline"), QStringLiteral("Inline"), QStringLiteral("alpha"),
                                                    QStringLiteral("beta"), QStringLiteral("gamma")}));
    EXPECT_EQ(VaultSearch::tags(dated(QStringLiteral("b.md"), {}, 0, {{QStringLiteral("tags"), QStringLiteral("[]")}})), QStringList{});
    const QList<TovelNote> notes{note, dated(QStringLiteral("c.md"), QStringLiteral("#Project/Sub"), 0),
                                 dated(QStringLiteral("d.md"), QStringLiteral("#project"), 0)};
    // The #, the trailing space and the case of the filter are ignored, which leaves c.md through
    // its nested tag and d.md. A lone # filters nothing, so all three notes pass.
    EXPECT_EQ(VaultSearch::notes(notes, QStringLiteral("#Project ")).size(), 2);
    EXPECT_EQ(VaultSearch::notes(notes, QStringLiteral("#")).size(), 3);
}

// Queries match canonically equivalent text, with full case folding (final sigma, sharp s, the
// dotted capital I); a precomposed query finds a decomposed body and the other way round.
TEST(VaultSearch, MatchesCanonicallyEquivalentTextWithFullCaseFolding)
{
    const struct {
        const char16_t *body;
        const char16_t *query;
    } cases[] = {
        {u"Le cafe\u0301 est ouvert", u"caf\u00e9"},
        {u"Le caf\u00e9 est ouvert", u"cafe\u0301"},
        {u"#cafe\u0301 list", u"tag:caf\u00e9"},
        {u"#caf\u00e9 list", u"tag:cafe\u0301"},
        {u"Flights to \u0130stanbul", u"\u0130stanbul"},
        {u"\u039f\u0394\u039f\u03a3 signs", u"\u03bf\u03b4\u03bf\u03c2"},
        {u"Die Stra\u00dfe", u"strasse"},
        {u"Le cafe\u0301 est ouvert", u"ouvert -caf\u00e9 -nothing"},
    };
    for (const auto &c : cases) {
        const QString query = QString::fromUtf16(c.query);
        const QList<TovelNote> notes{dated(QStringLiteral("Other.md"), QString::fromUtf16(c.body), 1)};
        const auto hits = VaultSearch::run(query, notes, {}, 30, now);
        // Only the last case holds a minus. Its body has the decomposed word, so the precomposed
        // exclusion must still remove the note.
        const bool excluded = query.contains(u'-');
        EXPECT_EQ(ids(hits), excluded ? QStringList{} : QStringList{QStringLiteral("Other.md")}) << query.toStdString();
    }
    const auto hit = VaultSearch::run(QStringLiteral("caf\u00e9"), {dated(QStringLiteral("a.md"), QStringLiteral("Le cafe\u0301 est"), 1)}, {}, 30, now);
    ASSERT_EQ(hit.size(), 1);
    // The snippet keeps the body's own decomposed spelling; folding serves the comparison and must
    // not leak into what is shown.
    EXPECT_EQ(hit[0].snippet, QStringLiteral("Le cafe\u0301 est"));
}

TEST(SearchOccurrences, FindsCanonicallyEquivalentTextWithExactRanges)
{
    const struct {
        const char16_t *text;
        const char16_t *query;
        // Each range is a start and a length in the original text. The decomposed word in the
        // first case takes five units from 3, the precomposed one in the second takes four, and
        // the sharp s makes the second match of "strasse" six units long, not seven.
        QList<TextRange> ranges;
    } cases[] = {
        {u"Le cafe\u0301 est", u"caf\u00e9", {{3, 5}}},
        {u"Le caf\u00e9 est", u"cafe\u0301", {{3, 4}}},
        {u"\u0130stanbul \u0130STANBUL", u"\u0130stanbul", {{0, 8}, {9, 8}}},
        {u"\u039f\u0394\u039f\u03a3 \u03bf\u03b4\u03bf\u03c2", u"\u03bf\u03b4\u03bf\u03c3", {{0, 4}, {5, 4}}},
        {u"STRASSE Stra\u00dfe", u"strasse", {{0, 7}, {8, 6}}},
        {u"cafe caf\u00e9s", u"caf\u00e9", {{5, 4}}},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const QString query = QString::fromUtf16(c.query);
        EXPECT_EQ(SearchOccurrences::matchRanges(query, text), c.ranges) << query.toStdString();
        EXPECT_EQ(SearchMatchCount::count(query, text), c.ranges.size()) << query.toStdString();
    }
}

TEST(SearchOccurrences, FindsWordStartsOutsideImages)
{
    const QString text = QStringLiteral("art start (art) #art party ![art](art.png) ![[art.jpg]] [art](x)");
    QList<qsizetype> starts;
    for (TextRange range : SearchOccurrences::matchRanges(QStringLiteral("art"), text))
        starts.append(range.location);
    // A match has to begin a word, so "start" and "party" give none. Image labels and targets are
    // skipped, but the label of the ordinary link counts, at 57.
    EXPECT_EQ(starts, (QList<qsizetype>{0, 11, 17, 57}));
    // A single letter and a filter leave no word to mark.
    EXPECT_TRUE(SearchOccurrences::matchRanges(QStringLiteral("a tag:x"), text).isEmpty());
    EXPECT_EQ(SearchMatchCount::count(QStringLiteral("a"), text), 0);

    const auto both = SearchOccurrences::matchRanges(QStringLiteral("note notes"), QStringLiteral("the notes"));
    // Each query word reports its own range, so two may overlap at one start; the shorter stands
    // first here.
    EXPECT_EQ(both, (QList<TextRange>{{4, 4}, {4, 5}}));

    QString many;
    for (int i = 0; i < 1500; ++i)
        many += QStringLiteral("word ");
    // Without an explicit limit the ranges stop at 1000 of the 1500 words, and the count stops
    // with them.
    EXPECT_EQ(SearchOccurrences::matchRanges(QStringLiteral("word"), many).size(), 1000);
    EXPECT_EQ(SearchMatchCount::count(QStringLiteral("word"), many), 1000);
    EXPECT_TRUE(SearchOccurrences::matchRanges(QStringLiteral("word"), many, -1).isEmpty());
}

TEST(SearchOccurrences, RangesStayOnTheTextWhenLowerCasingGrows)
{
    // "İ" lower-cases to two units; the ranges must still point at the text itself.
    const QString text = QStringLiteral("İİ art İİ art");
    const auto ranges = SearchOccurrences::matchRanges(QStringLiteral("art"), text);
    ASSERT_EQ(ranges.size(), 2);
    // Offsets taken from the lower-cased copy would be 5 and 14, as each of the four dotted
    // capitals there takes one unit more.
    EXPECT_EQ(ranges[0], TextRange(3, 3));
    EXPECT_EQ(ranges[1], TextRange(10, 3));
    for (TextRange range : SearchOccurrences::matchRanges(QStringLiteral("i̇"), text))
        EXPECT_LE(range.end(), text.size());
}

TEST(SearchOccurrences, ScansLinesAroundMatches)
{
    const QString text = QStringLiteral("first line\r\nsecond art\n\t\tindented art\n") + QString(100, QLatin1Char('x')) +
                         QStringLiteral(" art ") + QString(100, QLatin1Char('y'));
    const auto rows = SearchOccurrences::scan(QStringLiteral("art"), text);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].lineNumber, 2);
    EXPECT_EQ(rows[0].line, QStringLiteral("second art"));
    EXPECT_EQ(rows[0].matchInLine, TextRange(7, 3));
    EXPECT_EQ(rows[1].lineNumber, 3);
    EXPECT_EQ(rows[1].line, QStringLiteral("indented art"));
    // The leading tabs are cut from the row, so the match is measured from the shortened line:
    // "indented " is nine units.
    EXPECT_EQ(rows[1].matchInLine, TextRange(9, 3));
    EXPECT_EQ(rows[2].lineNumber, 4);
    EXPECT_TRUE(rows[2].line.startsWith(QChar(0x2026)));
    EXPECT_TRUE(rows[2].line.endsWith(QChar(0x2026)));
    // One unit for the ellipsis and 60 units of text, 59 letters and the space, stand before the
    // match.
    EXPECT_EQ(rows[2].matchInLine, TextRange(61, 3));
    EXPECT_EQ(rows[2].id, 2);
    EXPECT_EQ(SearchOccurrences::attributed(rows[0]),
              (QList<SnippetMarkup::Run>{{QStringLiteral("second "), false}, {QStringLiteral("art"), true}}));
    SearchOccurrences::Occurrence misfit = rows[0];
    // This range would end at 14 in a line of 10 units. The whole line then comes back as one
    // plain run instead of being cut out of bounds.
    misfit.matchInLine = {9, 5};
    EXPECT_EQ(SearchOccurrences::attributed(misfit), (QList<SnippetMarkup::Run>{{QStringLiteral("second art"), false}}));
    EXPECT_EQ(SearchOccurrences::scan(QStringLiteral("art"), text, 1).size(), 1);
}
