/*
 * Checks incremental restyling by making random edits to random notes and holding the outcome
 * against a whole parse of the new text. A note is put together from sample blocks, an edit
 * changes it, and the planner, told what changed, either returns pieces with their own trees or
 * gives up and has to learn the text again. One planner lives through a run of edits, so a mistake
 * in what it remembers can surface several edits later. The last test covers the backlog of ranges
 * still to be styled, which has to follow edits too.
 */
#include "TovelCore/Markdown/IncrementalRestyle.h"
#include "TovelCore/Markdown/IncrementalHighlightScope.h"
#include "TovelCore/Markdown/StylingBacklog.h"
#include "TovelCore/Markdown/TovelMarkdown.h"
#include "common/QtPrinters.h"

#include <QHash>
#include <QRandomGenerator>
#include <gtest/gtest.h>

// The trees a restyle works from must be the whole parse's: inside the planned pieces the pieces'
// own blocks, outside them the blocks the last whole parse had, moved by the edit.
namespace {

// Samples depend on one another: `[a]`, `[B c]` and `[^1]` are defined in one block and used in
// others, so an edit to a definition can change blocks far from it. `[^n]` is used but has no
// definition here. The comment, script and fence samples contain blank lines, so a blank line
// alone does not end a block.
const QStringList &blocks()
{
    static const QStringList all{
        QStringLiteral("Plain prose with *emphasis*, `code` and a [link](https://example.com)."),
        QStringLiteral("## A heading\nwith a paragraph under it, a #tag and **strong** words."),
        QStringLiteral("<details>\n<summary>More</summary>\n\nHidden *text* with [a link][a].\n\n</details>"),
        QStringLiteral("<!-- a comment\n\nthat runs *on* -->"),
        QStringLiteral("<div>\n*not emphasis* [a]\n</div>"),
        QStringLiteral("<script>\nlet a = 1;\n\nlet b = 2;\n</script>"),
        QStringLiteral("[a]: https://example.com/a"),
        QStringLiteral("[B c]: <https://example.com/b>\n  \"Title\""),
        QStringLiteral("[^1]: A footnote with [a link][a].\n\n    More of it."),
        QStringLiteral("Text with a footnote[^1], a second[^n], and [a], [b c][] and [x][B C]."),
        QStringLiteral("```swift\nlet x = [a]\n\n<div>\n```"),
        QStringLiteral("~~~\ncode [a]\n~~~"),
        QStringLiteral("| a | b |\n|---|---|\n| [a] | <b>x</b> |"),
        QStringLiteral("- item [a]\n- item two\n\n    continued *here*\n- [ ] task"),
        QStringLiteral("1. one\n2. two [^1]"),
        QStringLiteral("> quote [a]\n> more\nlazy"),
        QStringLiteral("Setext\n==="),
        QStringLiteral("Term\n: definition"),
        QStringLiteral("    indented code [a]"),
    };
    return all;
}

// Blocks are drawn with replacement, so a note can repeat a definition or use one it does not
// contain.
QString note(QRandomGenerator &random, int count)
{
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts.append(blocks().at(random.bounded(int(blocks().size()))));
    // A blank line does not part every pair of blocks: the indented sample after a list is read as
    // a continuation of the last item.
    return parts.join(QStringLiteral("\n\n")) + QLatin1Char('\n');
}

QString edited(QRandomGenerator &random, const QString &text, QString *description)
{
    static const QStringList typed{
        QStringLiteral("a"),    QStringLiteral("\n"),     QStringLiteral("\n\n"),   QStringLiteral("<"),
        QStringLiteral("<div>\n"), QStringLiteral("<!--"), QStringLiteral("-->"),   QStringLiteral("```"),
        QStringLiteral("~~~\n"), QStringLiteral("[a]: /new\n"), QStringLiteral("[x]:"), QStringLiteral("[^1]:"),
        QStringLiteral("[^1]"), QStringLiteral("[a]"),    QStringLiteral("> "),     QStringLiteral("- "),
        QStringLiteral("|"),    QStringLiteral("*"),      QStringLiteral("==="),    QStringLiteral("    "),
        QStringLiteral("</script>"), QStringLiteral("]"), QStringLiteral("1. "),    QStringLiteral("</details>"),
    };
    // bounded() leaves out its upper limit; the + 1 lets an edit fall at the very end of the text.
    const qsizetype at = random.bounded(int(text.size()) + 1);
    // About one edit in three deletes 1 to 9 characters, clipped to what is left: a draw of 7 made
    // 3 characters before the end removes 3. At the very end this gives 0, and the edit becomes an
    // insertion instead.
    const qsizetype removed = random.bounded(3) == 0 ? std::min<qsizetype>(text.size() - at, random.bounded(1, 10)) : 0;
    const QString inserted = removed > 0 ? QString() : typed.at(random.bounded(int(typed.size())));
    *description = QStringLiteral("at %1 replace \"%2\" by \"%3\"").arg(at).arg(text.mid(at, removed), inserted);
    description->replace(QLatin1Char('\n'), QLatin1String("\\n"));
    QString result = text;
    result.replace(at, removed, inserted);
    return result;
}

// Plans `now` as the editor does, told where it differs from `old` and what stood there.
std::optional<QList<IncrementalRestyle::Piece>> plan(IncrementalRestyle &restyle, const QString &old, const QString &now)
{
    const TextRange changed = IncrementalHighlightScope::changedRange(old, now).value_or(TextRange{0, now.size()});
    // The changed range is measured in `now`, so its length less the growth is the length of what
    // it replaced in `old`. Two characters typed at 10 give {10, 2} and a growth of 2, so an empty
    // view; three deleted there give {10, 0} and a growth of -3, so a view of 3. The fallback
    // range covers all of `now` and yields all of `old`.
    return restyle.plan(now, changed, QStringView(old).mid(changed.location, changed.length - (now.size() - old.size())));
}

bool inPieces(qsizetype at, const QList<IncrementalRestyle::Piece> &pieces)
{
    return std::any_of(pieces.cbegin(), pieces.cend(), [at](const IncrementalRestyle::Piece &piece) {
        return piece.range.contains(at);
    });
}

} // namespace

// The generator is seeded with the loop number, so a failure is reproduced by the seed and edit
// number in its message.
TEST(IncrementalRestyle, PiecesAndTheBlocksOutsideThemAreTheWholeParse)
{
    for (quint32 seed = 1; seed <= 12; ++seed) {
        QRandomGenerator random(seed);
        QString text = note(random, 30);
        IncrementalRestyle restyle;
        restyle.learn(text, TovelMarkdown::parse(text));
        for (int step = 0; step < 150; ++step) {
            QString edit;
            const QString now = edited(random, text, &edit);
            const auto pieces = plan(restyle, text, now);
            if (!pieces) { // a footnote mark edited: the whole note is styled and learned again
                // Giving up is accepted only where a footnote mark stands in the text before or
                // after the edit; for any other note it fails the test.
                ASSERT_TRUE(text.contains(QLatin1String("[^")) || now.contains(QLatin1String("[^")));
                restyle.learn(now, TovelMarkdown::parse(now));
                text = now;
                continue;
            }
            const MarkdownNode before = TovelMarkdown::parse(text);
            const MarkdownNode after = TovelMarkdown::parse(now);
            const qsizetype delta = now.size() - text.size();
            // The common prefix is counted here, apart from changedRange(), so that the check
            // below does not rest on the range the planner was given.
            qsizetype prefix = 0;
            while (prefix < std::min(text.size(), now.size()) && text.at(prefix) == now.at(prefix))
                ++prefix;
            QHash<qsizetype, MarkdownNode> old;
            for (const MarkdownNode &block : before.children)
                old.insert(block.range.location, block);

            // Pieces and whole parse are compared in two halves: blocks starting inside a piece
            // must equal the pieces' own, and the others must equal a block of the old parse.
            QList<MarkdownNode> planned;
            for (const IncrementalRestyle::Piece &piece : *pieces)
                planned.append(piece.tree.children);
            QList<MarkdownNode> expected;
            for (const MarkdownNode &block : after.children) {
                if (inPieces(block.range.location, *pieces)) {
                    expected.append(block);
                    continue;
                }
                // Maps a block back to its place before the edit. With a prefix of 10 and a delta
                // of 2, a block now at 30 was at 28, while one at 4 has not moved.
                const qsizetype was = block.range.location < prefix ? block.range.location : block.range.location - delta;
                ASSERT_TRUE(old.contains(was) && old.value(was).shifted(block.range.location - was) == block)
                    << "seed " << seed << " edit " << step << " (" << edit.toStdString() << "): the block at "
                    << block.range.location << " changed outside the pieces\n"
                    << debugDescription(block).toStdString();
            }
            // Footnote definitions come last in a tree, whole or pieced, so the two lists differ
            // in order until they are sorted by start.
            auto byPlace = [](const MarkdownNode &a, const MarkdownNode &b) { return a.range.location < b.range.location; };
            std::stable_sort(planned.begin(), planned.end(), byPlace);
            std::stable_sort(expected.begin(), expected.end(), byPlace);
            ASSERT_EQ(planned, expected) << "seed " << seed << " edit " << step << " (" << edit.toStdString() << ")";
            // The parts the edits left, moved or cut again, are those of the new text learned afresh.
            IncrementalRestyle fresh;
            fresh.learn(now, after);
            ASSERT_EQ(restyle.restartPoints(), fresh.restartPoints()) << "seed " << seed << " edit " << step << " (" << edit.toStdString() << ")";
            // No learn() is needed on this path: a successful plan() has already brought the
            // planner to the new text.
            text = now;
        }
    }
}

TEST(IncrementalRestyle, ForgetsOnLargeEditsAndFrontmatter)
{
    const QString text = QStringLiteral("---\ntitle: A\n---\n\nBody *one*.\n\nBody two.\n");
    IncrementalRestyle restyle;
    restyle.learn(text, TovelMarkdown::parse(text));
    QString inFrontmatter = text;
    // Offset 8 lies inside the word "title", between the frontmatter marks.
    inFrontmatter.insert(8, QLatin1Char('x'));
    EXPECT_FALSE(plan(restyle, text, inFrontmatter));
    // A refused plan also drops what was learned, even for the old length, so learn() has to come
    // before each further attempt.
    EXPECT_FALSE(restyle.knows(text.size()));
    // Text typed before the opening mark makes it no frontmatter.
    restyle.learn(text, TovelMarkdown::parse(text));
    EXPECT_FALSE(plan(restyle, text, QLatin1Char('x') + text));
    restyle.learn(text, TovelMarkdown::parse(text));
    EXPECT_FALSE(plan(restyle, text, text.mid(1)));

    restyle.learn(text, TovelMarkdown::parse(text));
    QString body = text;
    body.insert(body.indexOf(QStringLiteral("two")), QLatin1Char('x'));
    const auto pieces = plan(restyle, text, body);
    ASSERT_TRUE(pieces && pieces->size() == 1);
    // The piece takes in both paragraphs although only the second was edited: it starts at 18,
    // just after the frontmatter and its blank line, and runs 24 characters to the end of the 42.
    EXPECT_EQ(pieces->first().range, TextRange(body.indexOf(QStringLiteral("Body *one*")), body.size() - body.indexOf(QStringLiteral("Body *one*"))));
    EXPECT_TRUE(restyle.knows(body.size()));
    // The planner knows `body` at this point, so it is the size of the addition, 2049 characters,
    // that makes it refuse.
    EXPECT_FALSE(plan(restyle, body, body + QString(2049, QLatin1Char('y'))));
}

// A text learned from its start and cut by small parses of its rest: every part's tree, parsed
// beside what it needs, is the whole parse's, and edits made while some of it is still unparsed
// plan pieces that are the whole parse's too.
TEST(IncrementalRestyle, ATextLearnedFromItsStartAndCutBitByBitParsesAsAWhole)
{
    for (quint32 seed = 1; seed <= 12; ++seed) {
        QRandomGenerator random(seed);
        QString text = note(random, 40);
        IncrementalRestyle restyle;
        restyle.learnStart(text, random.bounded(int(text.size())));
        // The limit of 100 rounds keeps a refine() that makes no progress from looping forever;
        // the assertion after the loop then reports it.
        for (int step = 0; restyle.hasUnparsed() && step < 100; ++step) {
            if (random.bounded(3) == 0) {
                QString edit;
                const QString now = edited(random, text, &edit);
                const auto pieces = plan(restyle, text, now);
                // Set before the result is looked at, because both learnStart() and refine() below
                // must be given the current text.
                text = now;
                if (!pieces) {
                    restyle.learnStart(text, random.bounded(int(text.size())));
                    continue;
                }
                const MarkdownNode after = TovelMarkdown::parse(now);
                for (const IncrementalRestyle::Piece &piece : *pieces) {
                    QList<MarkdownNode> expected;
                    for (const MarkdownNode &block : after.children)
                        if (piece.range.contains(block.range.location))
                            expected.append(block);
                    // No sorting here: the filter keeps the order of the whole parse, and a
                    // piece's tree must have that same order.
                    ASSERT_EQ(piece.tree.children, expected) << "seed " << seed << " edit " << edit.toStdString();
                }
            }
            restyle.refine(text, random.bounded(1, 200));
        }
        ASSERT_FALSE(restyle.hasUnparsed()) << "seed " << seed;
        ASSERT_TRUE(restyle.knows(text.size()));
        EXPECT_EQ(restyle.unparsedStart(), text.size());

        const QList<qsizetype> points = restyle.restartPoints();
        QList<TextRange> parts;
        // Each restart point begins a part that ends at the next one, the last at the end of the
        // text: points 0, 40 and 90 in a text of 120 give 0–40, 40–90 and 90–120.
        for (qsizetype i = 0; i < points.size(); ++i)
            parts.append(TextRange::fromBounds(points[i], i + 1 < points.size() ? points[i + 1] : text.size()));
        QList<MarkdownNode> pieced;
        for (const TextRange &part : parts)
            pieced += restyle.piecesFor(text, {part}).first().tree.children;
        // The parser moves footnote definitions to the end of the document: blocks compare by place.
        QList<MarkdownNode> whole = TovelMarkdown::parse(text).children;
        auto byPlace = [](const MarkdownNode &a, const MarkdownNode &b) { return a.range.location < b.range.location; };
        std::stable_sort(pieced.begin(), pieced.end(), byPlace);
        std::stable_sort(whole.begin(), whole.end(), byPlace);
        ASSERT_EQ(pieced, whole) << "seed " << seed;
    }
}

TEST(StylingBacklog, FollowsEditsAndGivesUpWhatIsStyled)
{
    StylingBacklog backlog;
    backlog.add({0, 100});
    // Ranges are a start and a length, so this takes out 40 to 60 and leaves two stretches, 0 to
    // 40 and 60 to 100.
    backlog.remove({40, 20});
    EXPECT_EQ(backlog.ranges(), (QList<TextRange>{{0, 40}, {60, 40}}));
    EXPECT_EQ(backlog.complement(120), (QList<TextRange>{{40, 20}, {100, 20}}));
    EXPECT_EQ(backlog.next(50), TextRange(60, 40));
    EXPECT_EQ(backlog.next(100), TextRange(0, 40)) << "past the last stretch it goes round";

    struct Case {
        const char *what;
        qsizetype at, removed, inserted;
        QList<TextRange> after;
    };
    // Text typed inside a stretch lengthens it, but text typed at its end or in the gap does not
    // join it and only moves what follows. Deleting 55 to 65 takes 5 from the second stretch,
    // leaving 35 at 55. Deleting 30 to 70 makes the remains, 30 and 30 long, meet at 30, so they
    // become one of 60.
    const QList<Case> cases{
        {"typed before both", 10, 0, 5, {{0, 45}, {65, 40}}},
        {"typed in the styled gap", 50, 0, 3, {{0, 40}, {63, 40}}},
        {"typed at the end of a stretch", 40, 0, 2, {{0, 40}, {62, 40}}},
        {"deleted across a stretch's start", 55, 10, 0, {{0, 40}, {55, 35}}},
        {"deleted the whole gap and more", 30, 40, 0, {{0, 60}}},
        {"typed after both", 100, 0, 4, {{0, 40}, {60, 40}}},
    };
    for (const Case &edit : cases) {
        // Works on a copy, so that each case starts from the same two stretches and the backlog is
        // unchanged for the merge check below.
        StylingBacklog moved = backlog;
        moved.edited(edit.at, edit.removed, edit.inserted);
        EXPECT_EQ(moved.ranges(), edit.after) << edit.what;
    }
    backlog.add({40, 20});
    EXPECT_EQ(backlog.ranges(), (QList<TextRange>{{0, 100}})) << "stretches that meet merge";
}
