/*
 * Exports small notes to HTML and checks the resulting text, from the title and properties down to
 * images, diagrams and cleaned raw HTML. Notes are built in memory, while the pictures they refer
 * to lie in temporary vaults on disk, so a note's path matters: relative image sources are looked
 * up from its folder, and the vault root bounds what may be embedded. Many tests cut the page down
 * to its body before comparing; the last one compares a whole document with a stored file.
 */
#include "ExportFixture.h"
#include "Shared/NoteExport/TovelExporter.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// No file is written here: the path supplies the file name, from which the exported title comes,
// and the folder that relative images start from.
TovelNote noteAt(const QString &file, const QString &body, const QHash<QString, QString> &frontmatter = {})
{
    return TovelNote(QFileInfo(file).fileName(), file, frontmatter, body);
}

// Only for notes without frontmatter: a properties list would stand one newline after the title,
// and the search for two would not find its place.
QString bodyOf(const QString &document)
{
    // The body follows the title's line and the (here empty) properties' line.
    const qsizetype start = document.indexOf(QLatin1String("</h1>\n\n")) + 7;
    // Searched from the end, so the same text inside a body would not cut it short. The newline
    // before the closing tag is dropped, but the body's own last newline stays.
    const qsizetype end = document.lastIndexOf(QLatin1String("\n</article>"));
    return document.mid(start, end - start);
}

} // namespace

TEST(TovelExporter, AssemblesTitlePropertiesAndBody)
{
    ExportVault vault;
    // The name holds characters that HTML must escape, and its extension is expected to be gone
    // from the title.
    const QString file = vault.path(QStringLiteral("A & B <notes>.md"));

    const QString plain = TovelExporter::html(noteAt(file, QStringLiteral("Hello")), vault.root());
    EXPECT_TRUE(plain.contains(QLatin1String("<title>A &amp; B &lt;notes&gt;</title>")));
    EXPECT_TRUE(plain.contains(QLatin1String("<h1 class=\"note-title\">A &amp; B &lt;notes&gt;</h1>\n\n<p>Hello</p>")));
    EXPECT_TRUE(plain.endsWith(QLatin1String("\n</article>\n</body>\n</html>")));

    const QString listed = TovelExporter::html(
        noteAt(file, QStringLiteral("x"), {{"tags", "[a, b]"}, {"author", "Ann \"A\" <b>"}, {"date", "2024-01-02"}}),
        vault.root());
    // The properties come out sorted by name, whatever order the QHash holds them in, and quotes
    // in their values are escaped as well.
    EXPECT_TRUE(listed.contains(QLatin1String(
        "</h1>\n<dl class=\"properties\"><div><dt>author</dt><dd>Ann &quot;A&quot; &lt;b&gt;</dd></div>"
        "<div><dt>date</dt><dd>2024-01-02</dd></div><div><dt>tags</dt><dd>[a, b]</dd></div></dl>\n<p>x</p>")));
}

TEST(TovelExporter, HeadingsRankBelowTheTitle)
{
    ExportVault vault;
    // Each level moves down one because the title holds the first: level 1 becomes 2, while level
    // 6 has nowhere to go and stays 6.
    const QString out = bodyOf(TovelExporter::html(noteAt(vault.path("n.md"), "# One\n\n###### Six\n"), vault.root()));
    EXPECT_EQ(out, QStringLiteral("<h2>One</h2>\n<h6>Six</h6>\n"));
}

TEST(TovelExporter, EmbedsLocalImagesAndDegradesTheRest)
{
    ExportVault vault;
    vault.picture("Notes/photo.PNG");
    // Not beside the note but in the vault's attachments folder, so it is found only if the search
    // goes beyond the note's own folder.
    vault.picture("attachments/only.png");
    vault.picture("Notes/pic.bmp", {4, 3}, "BMP");
    vault.picture("Notes/sized.png");
    const QString note = vault.path("Notes/n.md");

    struct Case {
        const char *markdown;
        const char *expected; // a regular expression over the body
    };
    // An alt text that is a number sets the width, and one ending in a bar and 200x100 sets both
    // sides; the alt text itself is kept whole. Remote and missing pictures leave their alt text
    // in emphasis. The bar is escaped in the pattern, where it would otherwise separate
    // alternatives.
    const Case cases[] = {
        {"![](photo.PNG)", "<img src=\"data:image/png;base64,[A-Za-z0-9+/=]+\" alt=\"\" />"},
        {"![](only.png)", "<img src=\"data:image/png;base64,"},
        {"![](pic.bmp)", "<img src=\"data:image/jpeg;base64,"},
        {"![300](sized.png)", "alt=\"300\" width=\"300\" />"},
        {"![caption|200x100](sized.png)", "alt=\"caption\\|200x100\" width=\"200\" height=\"100\" />"},
        {"![remote](https://example.com/a.png)", "^<p><em>remote</em></p>"},
        {"![gone](missing.png)", "^<p><em>gone</em></p>"},
    };
    for (const Case &c : cases) {
        const QString out = bodyOf(TovelExporter::html(noteAt(note, QString::fromUtf8(c.markdown)), vault.root()));
        EXPECT_TRUE(out.contains(QRegularExpression(QString::fromUtf8(c.expected)))) << c.markdown << "\n" << out.left(300).toStdString();
    }
}

TEST(TovelExporter, NeverEmbedsAFileOutsideTheVault)
{
    ExportVault outside;
    outside.write("secret/id_rsa.png", "PRIVATE");
    ExportVault vault;
    vault.picture("Notes/inside.png");
    // The path through the link reads as if it lay under Notes; only resolving the link shows that
    // the file is elsewhere.
    QFile::link(outside.path("secret"), vault.path("Notes/link")); // a symbolic link out of the vault
    const QString note = vault.path("Notes/n.md");
    const QString escape = QDir(vault.path("Notes")).relativeFilePath(outside.path("secret/id_rsa.png"));

    // The rule must hold without a vault root too, so each source is tried both ways.
    for (const std::optional<QString> &root : {std::optional<QString>(vault.root()), std::optional<QString>()}) {
        // Three ways out: climbing with a relative path, naming the absolute path, and going
        // through the link. Each must leave just the alt text.
        for (const QString &source : {escape, outside.path("secret/id_rsa.png"), QStringLiteral("link/id_rsa.png")}) {
            const QString out = bodyOf(TovelExporter::html(noteAt(note, "![x](" + source + ")"), root));
            EXPECT_EQ(out, QStringLiteral("<p><em>x</em></p>\n")) << source.toStdString() << " root " << root.has_value();
        }
        // An absolute source is joined under the base folder rather than replacing it.
        EXPECT_EQ(TovelExporter::resolveImage("/inside.png", vault.path("Notes"), root), vault.path("Notes/inside.png"));
    }
}

TEST(TovelExporter, DiagramsBecomeInlineSvgFigures)
{
    ExportVault vault;
    // The first fence can be drawn and becomes a figure; the second cannot and stays a code block
    // with its source readable.
    const QString out = bodyOf(TovelExporter::html(
        noteAt(vault.path("n.md"), "```mermaid\ngraph TD\nA-->B\n```\n\n```mermaid\nnotadiagram\n```\n"), vault.root()));
    EXPECT_TRUE(out.startsWith(QLatin1String("<figure class=\"tovel-diagram\"><svg"))) << out.left(200).toStdString();
    EXPECT_TRUE(out.contains(QLatin1String("<code class=\"language-mermaid\">notadiagram")));
}

TEST(TovelExporter, StylesheetReadsInDarkAndPrints)
{
    const QString &css = TovelExporter::stylesheet();
    const qsizetype dark = css.indexOf(QLatin1String("@media (prefers-color-scheme: dark) {"));
    const qsizetype print = css.indexOf(QLatin1String("@media print {"));
    ASSERT_GT(dark, 0);
    // The order matters: media queries add no specificity, so the later print rules win over the
    // dark ones when both apply. The cut below also relies on it.
    ASSERT_GT(print, dark);
    const QString darkBlock = css.mid(dark, print - dark);
    EXPECT_TRUE(darkBlock.contains(QLatin1String("body { background: #1e1e1e; color: #e8e8ea; }")));
    // A callout's inline style would beat an ordinary stylesheet rule, hence the !important.
    EXPECT_TRUE(darkBlock.contains(QLatin1String(".callout[style] { border-left-color: var(--callout-dark) !important;")));
    EXPECT_TRUE(darkBlock.trimmed().endsWith(u'}'));
    const QString printBlock = css.mid(print);
    for (const char *rule : {"body { padding: 0; background: #fff; color: #000; }", "article { max-width: none; }",
                             "h1, h2, h3, h4 { break-after: avoid; }", "pre, img, .callout { break-inside: avoid; }"})
        EXPECT_TRUE(printBlock.contains(QLatin1String(rule))) << rule;
    // The same address both times: callers get a reference to one lasting string, not a new copy.
    EXPECT_EQ(&TovelExporter::stylesheet(), &css);
}

TEST(TovelExporter, MimeTypesByExtension)
{
    // Upper case is accepted, and an extension without a type of its own, or no extension, gives
    // image/jpeg.
    const std::pair<const char *, const char *> cases[] = {
        {"a.PNG", "image/png"},   {"a.gif", "image/gif"},   {"a.svg", "image/svg+xml"}, {"a.webp", "image/webp"},
        {"a.heic", "image/heic"}, {"a.jpg", "image/jpeg"},  {"a.tiff", "image/jpeg"},   {"a", "image/jpeg"}};
    for (const auto &[name, type] : cases)
        EXPECT_EQ(TovelExporter::mimeType(name), QLatin1String(type)) << name;
}

TEST(TovelExporter, HostileNotesExportWithoutLiveScript)
{
    ExportVault vault;
    // Besides plain elements these cover a scheme split by an encoded tab, a scheme in mixed case,
    // markup inside a comment and markup inside diagram labels, which reaches the page through the
    // drawn SVG.
    const char *notes[] = {
        "<script>alert(1)</script>",
        "<img src=x onerror=alert(1)>",
        "<svg onload=alert(1)><circle/></svg>",
        "<a href=\"java&#x09;script:alert(1)\">x</a> <a href='JaVaScRiPt:alert(1)'>y</a>",
        "[click](javascript:alert(1)) [v](vbscript:x)",
        "<iframe src=\"https://evil.example\"></iframe>",
        "<object data=\"x.swf\"></object><embed src=\"x.swf\">",
        "<meta http-equiv=\"refresh\" content=\"0;url=javascript:alert(1)\">",
        "<base href=\"https://evil.example/\">",
        "<form action=\"https://evil.example\"><input name=a></form>",
        "<style>body{background:url(https://evil.example)}</style>",
        "<!-- <script>x</script> -->",
        "<p style=\"background:url(https://evil.example)\">x</p> <img src=\"data:text/html;base64,PHNjcmlwdD4=\">",
        "<div>\n<a href=\"file:///etc/passwd\">f</a>\n</div>",
        "```mermaid\ngraph TD\nA[\"<script>alert(1)</script>\"]-->B[\"<img src=x onerror=alert(1)>\"]\n```",
    };
    for (const char *markdown : notes) {
        const QString out = TovelExporter::html(noteAt(vault.path("n.md"), QString::fromUtf8(markdown)), vault.root());
        // The page's own style element opens before this point and would otherwise match the
        // search for that element below.
        const QString page = out.mid(out.indexOf(QLatin1String("</style>"))); // the stylesheet has no markup
        SCOPED_TRACE(markdown);
        // The names are searched with a raw opening bracket, so the same markup printed as escaped
        // text passes.
        for (const char *element : {"<script", "<iframe", "<object", "<embed", "<meta", "<base", "<form", "<style", "<!--"})
            EXPECT_FALSE(page.contains(QLatin1String(element), Qt::CaseInsensitive)) << element;
        // Matches an attribute starting with "on" only while its tag is still open, so the same
        // words in running text do not count.
        EXPECT_FALSE(page.contains(QRegularExpression(QStringLiteral("<[^>]*\\son[a-z]+\\s*="),
                                                      QRegularExpression::CaseInsensitiveOption)));
        // Names data:text rather than all data sources, because embedded pictures are data:image.
        EXPECT_FALSE(page.contains(QRegularExpression(QStringLiteral("(href|src)=\"\\s*(javascript|vbscript|file|data:text)"),
                                                      QRegularExpression::CaseInsensitiveOption)));
        EXPECT_FALSE(page.contains(QLatin1String("style=\"background")));
    }
}

TEST(TovelExporter, RawHtmlKeepsItsHarmlessElements)
{
    ExportVault vault;
    const QString out = bodyOf(TovelExporter::html(
        noteAt(vault.path("n.md"),
               "<details open><summary>More</summary>\n<div style=\"padding-left: 24px\"><a href=\"#top\" title=\"t\">up</a> "
               "<mark>hi</mark></div>\n</details>\n"),
        vault.root()));
    // Equal to the input to the last character: the valueless open attribute, the link to an
    // anchor and the padding style all survive.
    EXPECT_EQ(out, QStringLiteral("<details open><summary>More</summary>\n<div style=\"padding-left: 24px\"><a href=\"#top\" "
                                  "title=\"t\">up</a> <mark>hi</mark></div>\n</details>\n"));
}

TEST(TovelExporter, WholeDocumentOfASmallNote)
{
    ExportVault vault;
    const TovelNote note = noteAt(vault.path("Small.md"),
                                  "# Plan\n\nSome *text* with [[Other]] and #tag.\n\n> [!tip] Mind\n> this\n\n"
                                  "| a | b |\n|:-|-:|\n| 1 | 2 |\n\n```python\nx = 1  # one\n```\n",
                                  {{"status", "draft"}});
    // Opened without text mode, so line endings are compared as stored.
    QFile golden(QStringLiteral(TOVEL_TEST_FIXTURES "/small-note.html"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // The stylesheet is part of the document, so a change to it needs the stored file updated too.
    // As std::string, a mismatch is reported by googletest as a line-by-line difference.
    EXPECT_EQ(TovelExporter::html(note, vault.root()).toStdString(), QString::fromUtf8(golden.readAll()).toStdString());
}
