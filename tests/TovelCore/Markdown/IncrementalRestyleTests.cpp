#include "TovelCore/Markdown/IncrementalRestyle.h"
#include "TovelCore/Markdown/TovelMarkdown.h"
#include "common/QtPrinters.h"

#include <QHash>
#include <QRandomGenerator>
#include <gtest/gtest.h>

// The trees a restyle works from must be the whole parse's: inside the planned pieces the pieces'
// own blocks, outside them the blocks the last whole parse had, moved by the edit.
namespace {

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

QString note(QRandomGenerator &random, int count)
{
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts.append(blocks().at(random.bounded(int(blocks().size()))));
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
    const qsizetype at = random.bounded(int(text.size()) + 1);
    const qsizetype removed = random.bounded(3) == 0 ? std::min<qsizetype>(text.size() - at, random.bounded(1, 10)) : 0;
    const QString inserted = removed > 0 ? QString() : typed.at(random.bounded(int(typed.size())));
    *description = QStringLiteral("at %1 replace \"%2\" by \"%3\"").arg(at).arg(text.mid(at, removed), inserted);
    description->replace(QLatin1Char('\n'), QLatin1String("\\n"));
    QString result = text;
    result.replace(at, removed, inserted);
    return result;
}

bool inPieces(qsizetype at, const QList<IncrementalRestyle::Piece> &pieces)
{
    return std::any_of(pieces.cbegin(), pieces.cend(), [at](const IncrementalRestyle::Piece &piece) {
        return piece.range.contains(at);
    });
}

} // namespace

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
            const auto pieces = restyle.plan(now);
            if (!pieces) { // a footnote mark edited: the whole note is styled and learned again
                ASSERT_TRUE(text.contains(QLatin1String("[^")) || now.contains(QLatin1String("[^")));
                restyle.learn(now, TovelMarkdown::parse(now));
                text = now;
                continue;
            }
            const MarkdownNode before = TovelMarkdown::parse(text);
            const MarkdownNode after = TovelMarkdown::parse(now);
            const qsizetype delta = now.size() - text.size();
            qsizetype prefix = 0;
            while (prefix < std::min(text.size(), now.size()) && text.at(prefix) == now.at(prefix))
                ++prefix;
            QHash<qsizetype, MarkdownNode> old;
            for (const MarkdownNode &block : before.children)
                old.insert(block.range.location, block);

            QList<MarkdownNode> planned;
            for (const IncrementalRestyle::Piece &piece : *pieces)
                planned.append(piece.tree.children);
            QList<MarkdownNode> expected;
            for (const MarkdownNode &block : after.children) {
                if (inPieces(block.range.location, *pieces)) {
                    expected.append(block);
                    continue;
                }
                const qsizetype was = block.range.location < prefix ? block.range.location : block.range.location - delta;
                ASSERT_TRUE(old.contains(was) && old.value(was).shifted(block.range.location - was) == block)
                    << "seed " << seed << " edit " << step << " (" << edit.toStdString() << "): the block at "
                    << block.range.location << " changed outside the pieces\n"
                    << debugDescription(block).toStdString();
            }
            auto byPlace = [](const MarkdownNode &a, const MarkdownNode &b) { return a.range.location < b.range.location; };
            std::stable_sort(planned.begin(), planned.end(), byPlace);
            std::stable_sort(expected.begin(), expected.end(), byPlace);
            ASSERT_EQ(planned, expected) << "seed " << seed << " edit " << step << " (" << edit.toStdString() << ")";
            text = now;
        }
    }
}

TEST(IncrementalRestyle, ForgetsOnLargeEditsAndFrontmatter)
{
    const QString text = QStringLiteral("---\ntitle: A\n---\n\nBody *one*.\n\nBody two.\n");
    IncrementalRestyle restyle;
    restyle.learn(text, TovelMarkdown::parse(text));
    const auto unchanged = restyle.plan(text);
    EXPECT_TRUE(unchanged && unchanged->isEmpty());
    QString inFrontmatter = text;
    inFrontmatter.insert(8, QLatin1Char('x'));
    EXPECT_FALSE(restyle.plan(inFrontmatter));
    EXPECT_FALSE(restyle.knows(text));

    restyle.learn(text, TovelMarkdown::parse(text));
    QString body = text;
    body.insert(body.indexOf(QStringLiteral("two")), QLatin1Char('x'));
    const auto pieces = restyle.plan(body);
    ASSERT_TRUE(pieces && pieces->size() == 1);
    EXPECT_EQ(pieces->first().range, TextRange(body.indexOf(QStringLiteral("Body *one*")), body.size() - body.indexOf(QStringLiteral("Body *one*"))));
    EXPECT_TRUE(restyle.knows(body));
    EXPECT_FALSE(restyle.plan(body + QString(2049, QLatin1Char('y'))));
}
