/*
 * Checks how Mermaid fences are found in Markdown and swapped for something else.
 * MermaidFences::replace hands the body and a running number to a callback, and the first tests
 * pin down which fences it finds and what it leaves alone. The later tests cover two uses:
 * tokenised puts placeholder paragraphs in the note, and substitute then swaps them for figures in
 * the HTML, while pictures writes PNG files and links to them.
 */
#include "MermaidTestSupport.h"

#include "Shared/MermaidReading/Mermaid.h"
#include "Shared/MermaidReading/MermaidFences.h"
#include "TovelCore/Markdown/MarkdownParser.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Replaces every Mermaid fence by "[n:body]" and records the bodies.
struct Recorder {
    // Bodies are added in the order of the calls and stay across runs, so a test that compares
    // them needs a fresh Recorder.
    QStringList bodies;

    QString run(const QString &markdown)
    {
        return MermaidFences::replace(markdown, [this](const QString &body, int index) -> std::optional<QString> {
            bodies.append(body);
            return QStringLiteral("[%1:%2]").arg(index).arg(body);
        });
    }
};

// A diagram that can be drawn, shared by the token and picture tests so that they can build the
// expected scene from the same text.
const QString flowchart = QStringLiteral("graph TD\nA-->B");

TEST(MermaidFences, NotesWithoutTheWordComeBackUnchanged)
{
    // The carriage returns, trailing spaces and other fences are there to show that the text comes
    // back character for character.
    const QString note = QStringLiteral("# Title\r\n\n```python\nprint(1)\n```\n  trailing  \n~~~\nx\n~~~");
    Recorder recorder;
    EXPECT_EQ(recorder.run(note), note);
    EXPECT_TRUE(recorder.bodies.isEmpty());
}

TEST(MermaidFences, WhichFencesAreReplaced)
{
    // The first word of the opening line must be "mermaid" in either case; "mermaidjs" does not
    // count, and further words are ignored. A closing line needs the same character, at least as
    // many of them and nothing but blanks after it. So four backticks are not closed by three but
    // are by five, and a second "```mermaid" inside a fence is part of its body. A fence without a
    // close stays as written, and one inside another fence is left alone.
    const struct {
        const char *markdown;
        const char *expected;
    } cases[] = {
        {"```mermaid\ngraph\n```", "[0:graph]"},
        {"```MERMAID\ngraph\n```", "[0:graph]"},
        {"```mermaid theme=dark\ngraph\n```", "[0:graph]"},
        {"~~~mermaid\ngraph\n~~~~", "[0:graph]"},
        {"```mermaidjs\ngraph\n```", "```mermaidjs\ngraph\n```"},
        {"   \t```mermaid\ngraph\n\t  ```  ", "[0:graph]"},
        {"````mermaid\ngraph\n```\nmore\n`````\nafter", "[0:graph\n```\nmore]\nafter"},
        {"```mermaid\ngraph\n~~~\n```", "[0:graph\n~~~]"},
        {"```mermaid\ngraph\n```mermaid\nx\n```", "[0:graph\n```mermaid\nx]"},
        {"```mermaid\ngraph\nno close", "```mermaid\ngraph\nno close"},
        {"```mermaid\na\n```\n```mermaid\nb", "[0:a]\n```mermaid\nb"},
        {"```js\n```mermaid\nx\n```\n```mermaid\ny\n```", "```js\n```mermaid\nx\n```\n[0:y]"},
        {"```inline``` code\n```mermaid\nx\n```\nend", "```inline``` code\n```mermaid\nx\n```\nend"},
        {"```mermaid\n```", "[0:]"},
    };
    for (const auto &c : cases) {
        Recorder recorder;
        EXPECT_EQ(recorder.run(QString::fromUtf8(c.markdown)), QString::fromUtf8(c.expected)) << c.markdown;
    }
}

TEST(MermaidFences, UnansweredFencesStayAndSpendNoNumber)
{
    // The four bodies are skip, take, skip, take. The number moves on after an accepted fence, so
    // the two replacements are T0 and T1, not T1 and T3.
    const QString note = QStringLiteral("a\n```mermaid\nskip\n```\n```mermaid\ntake\n```\n```mermaid\nskip\n```\n"
                                        "```mermaid\ntake\n```\nz");
    // The return type must be written out, because the lambda returns both std::nullopt and a
    // QString.
    const QString out = MermaidFences::replace(note, [](const QString &body, int index) -> std::optional<QString> {
        if (body == u"skip")
            return std::nullopt;
        return QStringLiteral("T%1").arg(index);
    });
    EXPECT_EQ(out, QStringLiteral("a\n```mermaid\nskip\n```\nT0\n```mermaid\nskip\n```\nT1\nz"));
}

TEST(MermaidFences, CarriageReturnNotes)
{
    // Lines keep their carriage returns everywhere but in the replaced fence.
    const QString note = QStringLiteral("Intro \r\n```mermaid\r\ngraph TD\r\nA-->B\r\n```\r\n```js\r\nx\r\n```\r\nend\r\n");
    Recorder recorder;
    // The carriage return after the closing fence goes with the fence, so a bare line feed follows
    // the replacement. The body is passed on without carriage returns, while the js fence keeps
    // its own.
    EXPECT_EQ(recorder.run(note), QStringLiteral("Intro \r\n[0:graph TD\nA-->B]\n```js\r\nx\r\n```\r\nend\r\n"));
    EXPECT_EQ(recorder.bodies, (QStringList{"graph TD\nA-->B"}));
}

TEST(MermaidFences, TokensAndFigures)
{
    // The middle fence holds a diagram type that is not drawn. It stays in the note and uses up no
    // number, so the pie chart gets token 1.
    const QString note = QStringLiteral("Text before\n```mermaid\n") + flowchart
                         + QStringLiteral("\n```\nbetween\n```mermaid\nbarChart\n  x\n```\n```mermaid\npie\n\"a\" : 1\n```\n"
                                          "after");
    const MermaidStyle style = MermaidTestSupport::style();
    const auto [markdown, figures] = MermaidFences::tokenised(note, style, QStringLiteral("tovel-diagram"));
    // The token brings an empty line before and after it, which makes it a paragraph in the
    // rendered HTML.
    EXPECT_EQ(markdown, QStringLiteral("Text before\n\nMERMAIDDIAGRAMTOKEN0X\n\nbetween\n```mermaid\nbarChart\n  x\n```\n"
                                       "\nMERMAIDDIAGRAMTOKEN1X\n\nafter"));
    ASSERT_EQ(figures.size(), 2);
    // The figure is built again with the same style, since the comparison covers the whole SVG
    // text.
    const QString first = QStringLiteral("<figure class=\"tovel-diagram\">")
                          + Mermaid::scene(flowchart, style)->svg(style) + QStringLiteral("</figure>");
    // The key is the complete rendered paragraph, not just the token, so that the figure replaces
    // the p element and does not end up inside it.
    EXPECT_EQ(figures.value(QStringLiteral("<p>MERMAIDDIAGRAMTOKEN0X</p>")), first);
    EXPECT_TRUE(figures.value(QStringLiteral("<p>MERMAIDDIAGRAMTOKEN1X</p>")).startsWith(QStringLiteral("<figure class=\"tovel-diagram\"><svg ")));

    // Token 0 appears twice and is replaced both times. Token 1 has a space before its closing
    // tag, so it does not match its key and stays.
    const QString html = QStringLiteral("<p>Text before</p>\n<p>MERMAIDDIAGRAMTOKEN0X</p>\n<p>between</p>\n"
                                        "<p>MERMAIDDIAGRAMTOKEN0X</p><p>MERMAIDDIAGRAMTOKEN1X </p>");
    EXPECT_EQ(MermaidFences::substitute(figures, html),
              QStringLiteral("<p>Text before</p>\n") + first + QStringLiteral("\n<p>between</p>\n") + first
                  + QStringLiteral("<p>MERMAIDDIAGRAMTOKEN1X </p>"));
    // Text that ends in the middle of a key must come back as it is, without reading past the end.
    EXPECT_EQ(MermaidFences::substitute(figures, QStringLiteral("<p>MERMAIDDIAGRAMTOKEN")),
              QStringLiteral("<p>MERMAIDDIAGRAMTOKEN"));
    // Keys of any other shape are replaced as well.
    EXPECT_EQ(MermaidFences::substitute({{QStringLiteral("<b>x</b>"), QStringLiteral("y")}},
                                        QStringLiteral("a<b>x</b>b<b>x</b>")),
              QStringLiteral("ayby"));
}

TEST(MermaidFences, TokenIsAParagraphOfItsOwnBetweenParagraphLines)
{
    // Neither the paragraph line before the fence nor the one right after it may swallow the token.
    const QString note = QStringLiteral("Line before\n```mermaid\n") + flowchart + QStringLiteral("\n```\nLine after");
    const QString markdown = MermaidFences::tokenised(note, MermaidTestSupport::style(), QStringLiteral("d")).first;
    // Parsing the result as GitHub-flavoured Markdown proves the separation: a token joined to a
    // neighbour would give a longer paragraph and a shorter list.
    const MarkdownNode tree = MarkdownParser::parse(markdown, MarkdownParser::gfmExtensions(), false);
    QStringList paragraphs;
    for (const MarkdownNode &block : tree.children)
        if (block.type() == MarkdownNode::Type::paragraph)
            paragraphs.append(markdown.mid(block.range.location, block.range.length).trimmed());
    EXPECT_EQ(paragraphs, (QStringList{"Line before", "MERMAIDDIAGRAMTOKEN0X", "Line after"}));
}

TEST(MermaidFences, PicturesAreNumberedWithoutGaps)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The "nope" fence cannot be drawn and lies between two that can, so it would leave a gap if
    // the numbers counted fences instead of pictures.
    const QString note = QStringLiteral("```mermaid\n") + flowchart + QStringLiteral("\n```\n```mermaid\nnope\n```\n"
                                                                                   "para\n```mermaid\n")
                         + flowchart + QStringLiteral("\n```");
    const QString out = MermaidFences::pictures(note, folder.path(), MermaidTestSupport::style());
    EXPECT_EQ(out, QStringLiteral("![](mermaid-diagram-0.png)\n```mermaid\nnope\n```\npara\n![](mermaid-diagram-1.png)"));
    const QImage picture(folder.filePath(QStringLiteral("mermaid-diagram-1.png")));
    ASSERT_FALSE(picture.isNull());
    const QSizeF size = Mermaid::scene(flowchart, MermaidTestSupport::style())->size;
    // Pictures have three pixels to one scene unit, and width and height are rounded separately.
    EXPECT_EQ(picture.size(), QSize(qRound(size.width() * 3), qRound(size.height() * 3)));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("mermaid-diagram-2.png"))));

    // A folder that cannot be written keeps every fence.
    const QString missing = folder.filePath(QStringLiteral("missing/deeper"));
    // The folder was not created beforehand, so the files cannot be saved. The fences must then
    // stay, since links to missing pictures would lose the diagrams.
    EXPECT_EQ(MermaidFences::pictures(note, missing, MermaidTestSupport::style()), note);
}

} // namespace
