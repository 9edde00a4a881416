/*
 * Checks conversion to Markdown from HTML, from lists of formatted text runs and from a pasteboard
 * holding HTML or RTF, and then the way back, where copy puts both HTML and the Markdown source on
 * a pasteboard. RunWriter is the piecewise form of the run conversion: add takes one run at a time
 * and finish hands over the text. Several cases feed in input that must lose something on the way,
 * such as script links, local files and entities. A MemoryPasteboard takes the place of the system
 * clipboard.
 */
#include "TovelEditorKit/MarkdownRichText.h"

#include "TovelText/Pasteboard.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// An inline font-weight outranks the tag: a b element set to normal comes out plain, and a span at
// 700 comes out strong. Spaces at the edge of strong text move outside the marks, since Markdown
// does not read "** b **" as strong. A javascript link keeps its text and loses its address,
// whatever the letter case, and a link without text becomes an autolink.
TEST(MarkdownRichText, HtmlConvertsToMarkdown)
{
    // Delimiters are chosen so that the content cannot close them: code with a backtick gets a
    // double fence, and a pre block holding three backticks gets tildes. Mark characters are
    // escaped in running text but not inside code. A table is as wide as its widest row, so two
    // headers over three cells gain an empty third header. A web image is kept, while one from a
    // file leaves its alt text.
    const struct {
        const char *html;
        const char *markdown;
    } cases[] = {
        {"<p>a</p><p>b</p>", "a\n\nb"},
        {"<ol start=\"3\"><li>x</li><li>y</li></ol>", "3. x\n4. y"},
        {"<ul><li>a<ul><li>b</li></ul></li><li>c</li></ul>", "- a\n  - b\n- c"},
        {"<blockquote><p>q</p></blockquote>", "> q"},
        {"<h2>Title</h2><p>one<br>two</p><hr><p>end</p>", "## Title\n\none  \ntwo\n\n---\n\nend"},
        {"<b style=\"font-weight:normal\">plain</b>", "plain"},
        {"<span style=\"font-weight:700\">x</span>", "**x**"},
        {"<p>a<strong> b </strong>c <em>d</em> <s>e</s></p>", "a **b** c *d* ~~e~~"},
        {"<a href=\"javascript:alert(1)\">run</a> <a href=\"JavaScript:x()\">go</a>", "run go"},
        {"<p><a href=\"https://e.com\"></a> <a href=\"https://e.com/b\"> site </a></p>", "<https://e.com> [site](https://e.com/b)"},
        {"<pre>a ``` b</pre>", "~~~\na ``` b\n~~~"},
        {"<pre>\nlet x\n</pre>", "```\nlet x\n```"},
        {"<table><tr><th>a</th><th>b</th></tr><tr><td>1</td><td>x|y</td><td>3</td></tr></table>",
         "| a | b |  |\n| --- | --- | --- |\n| 1 | x\\|y | 3 |"},
        {"<p>2 * 3 [x] a_b <code>*[raw]*</code> <code>a`b</code></p>", "2 \\* 3 \\[x\\] a\\_b `*[raw]*` ``a`b``"},
        {"<html><head><title>T</title><meta charset=\"utf-8\"><style>p{}</style></head>"
         "<body><script>alert(1)</script><noscript>no</noscript><p>kept</p></body></html>",
         "kept"},
        {"<p><img src=\"https://e.com/i.png\" alt=\"web\"> <img src=\"file:///etc/passwd\" alt=\"local\"></p>",
         "![web](https://e.com/i.png) local"},
        {"<div><div>one</div><div>two</div></div>", "one\n\ntwo"},
        {"<blockquote><div>quoted</div></blockquote>", "> quoted"},
    };
    for (const auto &c : cases) {
        const std::optional<QString> markdown = MarkdownRichText::markdown(QString::fromUtf8(c.html));
        // Ends the test on an empty result, which the next line would dereference.
        ASSERT_TRUE(markdown) << c.html;
        EXPECT_EQ(*markdown, QString::fromUtf8(c.markdown)) << c.html;
    }
}

TEST(MarkdownRichText, HostileHtmlLoadsNothingAndNestsSafely)
{
    // An external entity naming a local file is never read: the reference stays as text.
    QTemporaryDir folder;
    const QString secret = folder.filePath(QStringLiteral("secret.txt"));
    QFile file(secret);
    // The file has to exist with its contents written, or the check below would pass merely
    // because there was nothing to read.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("TOPSECRET");
    file.close();
    // The DOCTYPE ties the entity x to the file just written, and the stylesheet link gives the
    // parser something to fetch.
    const QString external = QStringLiteral("<!DOCTYPE html [<!ENTITY x SYSTEM \"file://%1\">]>"
                                            "<link rel=stylesheet href=\"http://127.0.0.1:9/x.css\"><p>a &x; b</p>")
                                 .arg(secret);
    const std::optional<QString> safe = MarkdownRichText::markdown(external);
    ASSERT_TRUE(safe);
    EXPECT_FALSE(safe->contains(QStringLiteral("TOPSECRET")));
    // Compares the end alone, which leaves open what the DOCTYPE may put before the paragraph.
    EXPECT_TRUE(safe->endsWith(QStringLiteral("a &x; b"))) << safe->toStdString();

    // Ordinary nesting keeps its text; thousands of levels neither crash nor recurse without end
    // (libxml2 stops building the tree at its own depth limit, so the deepest text is dropped).
    for (const int levels : {200, 20000}) {
        const QString deep = QStringLiteral("<div>").repeated(levels) + QStringLiteral("*deep*") + QStringLiteral("</div>").repeated(levels);
        const std::optional<QString> nested = MarkdownRichText::markdown(deep);
        ASSERT_TRUE(nested) << levels;
        // The exact text is compared at 200 levels, where nothing is dropped. The asterisks are
        // literal text in HTML, so they come out escaped.
        if (levels == 200)
            EXPECT_EQ(*nested, QStringLiteral("\\*deep\\*"));
        // Nested inline elements are tried as well as nested blocks; here it is enough that a
        // result comes back.
        const QString spans = QStringLiteral("<p>") + QStringLiteral("<b>").repeated(levels) + QStringLiteral("x") + QStringLiteral("</b>").repeated(levels);
        EXPECT_TRUE(MarkdownRichText::markdown(spans)) << levels;
    }
}

TEST(MarkdownRichText, AttributedRunsConvertToMarkdown)
{
    // The values of a run stand in the order text, bold, italic, link, then the code and
    // strikethrough flags. A run of line feeds is rounded up to an even number, so one gives two
    // and three give four, and this reaches a line feed in an address too. Marks nest with the
    // link outermost, then strikethrough, then bold italic, and code innermost; outer spaces stay
    // outside them all, and a run of nothing but spaces gets no marks.
    const struct {
        const char *name;
        QList<RichTextRun> runs;
        const char *markdown;
    } cases[] = {
        {"bold then plain", {{"bold", true}, {" rest"}}, "**bold** rest"},
        {"spaces stay outside", {{" word ", true}}, " **word** "},
        {"spaces only", {{"  ", true}}, "  "},
        {"bold italic link", {{"site", true, true, "https://e.com"}}, "[***site***](https://e.com)"},
        {"line feeds become paragraphs", {{"a\n", true}, {"b\n\nc"}}, "a\n\nb\n\nc"},
        {"a row of three rounds up", {{"a\n\n\nb"}}, "a\n\n\n\nb"},
        {"every mark at once", {{" x ", true, true, "u", true, true}}, " [~~***`x`***~~](u) "},
        {"a line feed in an address", {{"x", false, false, "u\nv"}, {"\n"}}, "[x](u\n\nv)\n\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MarkdownRichText::markdown(c.runs), QString::fromUtf8(c.markdown)) << c.name;
}

// A writer fed one run at a time without room made ahead grows as it goes and writes what the
// list conversion writes.
TEST(MarkdownRichText, RunsFedOneAtATimeGrowTheWriter)
{
    QList<RichTextRun> runs;
    // The flags follow different remainders, so they meet in many combinations, and the repeats
    // vary the length of text and address. A run whose number divides by 7 is a bare line feed,
    // whatever flags it carries.
    for (int i = 0; i < 300; ++i) {
        RichTextRun run;
        run.text = i % 7 == 0 ? QStringLiteral("\n") : QStringLiteral(" word %1 ").arg(i).repeated(1 + i % 5);
        run.bold = i % 2;
        run.italic = i % 3 == 0;
        run.code = i % 11 == 0;
        run.strikethrough = i % 13 == 0;
        if (i % 4 == 0)
            run.link = QStringLiteral("https://example.com/%1").arg(i).repeated(1 + i % 3);
        runs.append(run);
    }
    MarkdownRichText::RunWriter writer;
    for (const RichTextRun &run : std::as_const(runs))
        writer.add(run);
    const QString fed = writer.finish();
    EXPECT_EQ(fed, MarkdownRichText::markdown(runs));
    // Run 12 has text, as 12 is no multiple of 7, and a link, as it is a multiple of 4. The
    // address is repeated 1 + 12 % 3 = 1 time, so the bracket closes right after the 12.
    EXPECT_TRUE(fed.contains(QStringLiteral("](https://example.com/12)")));
    EXPECT_TRUE(writer.finish().isEmpty()) << "a finished writer starts again empty";
}

TEST(MarkdownRichText, PasteboardPrefersHtmlThenRtf)
{
    MemoryPasteboard board;
    board.setString(QStringLiteral("plain"));
    // Plain text alone gives no value, so a caller can tell that there was no formatted text to
    // convert.
    EXPECT_FALSE(MarkdownRichText::markdown(board));

    board.write({{Pasteboard::rtf, "{\\rtf1 {\\b bold} rest}"}, {Pasteboard::plainText, "bold rest"}});
    EXPECT_EQ(MarkdownRichText::markdown(board), QStringLiteral("**bold** rest"));
    // A truncated RTF keeps its text, without formatting.
    board.write({{QStringLiteral("application/rtf"), "{\\rtf1 {\\b bold} re"}});
    // The outer group is never closed here.
    EXPECT_EQ(MarkdownRichText::markdown(board), QStringLiteral("bold re"));
    board.write({{Pasteboard::rtf, "not rtf"}});
    EXPECT_FALSE(MarkdownRichText::markdown(board));

    // The two formats hold different words, so the result shows which one was read.
    board.write({{Pasteboard::html, "<p><i>it</i></p>"}, {Pasteboard::rtf, "{\\rtf1 {\\b bold}}"}});
    EXPECT_EQ(MarkdownRichText::markdown(board), QStringLiteral("*it*"));
}

TEST(MarkdownRichText, CopyWritesHtmlBeforeTheMarkdown)
{
    MemoryPasteboard board;
    // One note with everything that copy treats specially: front matter, a local picture, a web
    // picture, a script link and a raw script tag.
    const QString markdown = QStringLiteral("---\ntitle: T\n---\n# Head\n\n![pic](pic.png) ![web](https://e.com/w.png) "
                                            "[x](javascript:alert(1)) <script>alert(1)</script>\n");
    MarkdownRichText::copy(markdown, board);
    EXPECT_EQ(board.types(), (QStringList{QStringLiteral("text/html"), QStringLiteral("text/plain")}));
    // The plain text is the source as given, front matter and script included; what gets left out
    // is left out of the HTML alone.
    EXPECT_EQ(board.string(), markdown);
    const QString html = board.string(Pasteboard::html);
    // The heading comes right after the div, so the front matter leaves no trace before it.
    EXPECT_TRUE(html.startsWith(QStringLiteral("<meta charset=\"utf-8\"><div><h1>Head</h1>"))) << html.toStdString();
    EXPECT_TRUE(html.endsWith(QStringLiteral("</div>")));
    EXPECT_FALSE(html.contains(QStringLiteral("title: T")));
    EXPECT_FALSE(html.contains(QStringLiteral("pic.png")));
    // The file name was just shown to be absent, so this match has to be the alt text that stands
    // in for the local picture.
    EXPECT_TRUE(html.contains(QStringLiteral("pic")));
    EXPECT_TRUE(html.contains(QStringLiteral("<img src=\"https://e.com/w.png\"")));
    EXPECT_FALSE(html.contains(QStringLiteral("javascript:")));
    EXPECT_FALSE(html.contains(QStringLiteral("<script")));
}
