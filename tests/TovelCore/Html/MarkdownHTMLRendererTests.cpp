/*
 * Compares rendered HTML exactly with expected text, from plain Markdown through the application's
 * own syntax to raw HTML and callouts. Source text takes one of two main paths: plainHtml parses
 * and renders in one static call, while renderNote parses with TovelMarkdown and hands the tree to
 * a renderer that the test has set up. Where the tree itself matters, a test calls MarkdownParser
 * directly or builds nodes by hand. Renderer fields and callbacks may change between two renders,
 * and the next render must follow the new values. The static escaping, filtering and palette
 * helpers are also tested on their own.
 */
#include "TovelCore/Html/CalloutPalette.h"
#include "TovelCore/Html/MarkdownHTMLRenderer.h"
#include "TovelCore/Markdown/MarkdownParser.h"
#include "TovelCore/Markdown/TovelMarkdown.h"
#include "common/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// The renderer is passed in, not built here, so that one test can render several notes while it
// changes fields in between.
QString renderNote(const MarkdownHTMLRenderer &renderer, const QString &markdown)
{
    return renderer.render(TovelMarkdown::parse(markdown));
}

// No renderer is set up on this path, so the defaults of html() decide the result.
QString plainHtml(const QString &markdown)
{
    return MarkdownHTMLRenderer::html(markdown);
}

} // namespace

TEST(MarkdownHTMLRenderer, BlocksAndInlines)
{
    // A blank line between items makes a list loose, and its text is then wrapped in paragraphs.
    // An ordered list writes start for any first number but 1, including 0. Only the first word
    // after the fence reaches the class, so "python title=x" gives language-python. Emphasis
    // inside alt text is flattened to its words. A footnote reference leaves no trace, while its
    // definition becomes an ordinary paragraph.
    struct Case {
        const char *markdown;
        const char *html;
    } cases[] = {
        {"1. a\n2. b", "<ol>\n<li>a</li>\n<li>b</li>\n</ol>\n"},
        {"0. a", "<ol start=\"0\">\n<li>a</li>\n</ol>\n"},
        {"3. a", "<ol start=\"3\">\n<li>a</li>\n</ol>\n"},
        {"- a\n\n- b", "<ul>\n<li>\n<p>a</p>\n</li>\n<li>\n<p>b</p>\n</li>\n</ul>\n"},
        {"- [x] done\n- [ ] open",
         "<ul>\n<li><input checked=\"\" disabled=\"\" type=\"checkbox\"> done</li>\n"
         "<li><input disabled=\"\" type=\"checkbox\"> open</li>\n</ul>\n"},
        {"> quote\n> more", "<blockquote>\n<p>quote\nmore</p>\n</blockquote>\n"},
        {"# One\n\ntext  \nnext", "<h1>One</h1>\n<p>text<br />\nnext</p>\n"},
        {"```python title=x\nx = 1\n```", "<pre><code class=\"language-python\">x = 1\n</code></pre>\n"},
        {"```\n<a>\n```", "<pre><code>&lt;a&gt;\n</code></pre>\n"},
        {"***", "<hr />\n"},
        {"*e* **s** ~~d~~ `c<` [l](http://u \"t\") [n](u)",
         "<p><em>e</em> <strong>s</strong> <del>d</del> <code>c&lt;</code> <a href=\"http://u\" title=\"t\">l</a> "
         "<a href=\"u\">n</a></p>\n"},
        {"![alt *x*](i.png \"T\") ![](j.png)", "<p><img src=\"i.png\" alt=\"alt x\" title=\"T\" /> <img src=\"j.png\" alt=\"\" /></p>\n"},
        {"a[^1]\n\n[^1]: note", "<p>a</p>\n<p>note</p>\n"},
        {"it's <b> & \"q\"", "<p>it's <b> &amp; &quot;q&quot;</p>\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(plainHtml(QString::fromUtf8(c.markdown)), QString::fromUtf8(c.html)) << c.markdown;
}

TEST(MarkdownHTMLRenderer, HeadingLevelsAreOffsetAndClamped)
{
    // The three flags turn on, in order, the filter for unsafe tags, code highlighting and the
    // collapsing of nested strong text. This test needs none of them.
    MarkdownHTMLRenderer renderer(false, false, false);
    // The offset is added to the level and the sum is held between 1 and 6: 6 + 1 stays h6, 1 + 1
    // becomes h2.
    renderer.headingLevelOffset = 1;
    EXPECT_EQ(renderNote(renderer, QStringLiteral("###### Six\n\n# One")), QStringLiteral("<h6>Six</h6>\n<h2>One</h2>\n"));
    // Here 1 - 2 = -1 is raised to 1, and 3 - 2 = 1 lands on the same level, so two different
    // headings both come out as h1.
    renderer.headingLevelOffset = -2;
    EXPECT_EQ(renderNote(renderer, QStringLiteral("# One\n\n### Three")), QStringLiteral("<h1>One</h1>\n<h1>Three</h1>\n"));
}

TEST(MarkdownHTMLRenderer, Tables)
{
    // The alignment from the marker row is repeated on each cell of its column, in the header and
    // in the body.
    EXPECT_EQ(plainHtml(QStringLiteral("| a | b | c |\n|:-|:-:|-:|\n| 1 | 2 | 3 |\n| 4 | 5 | 6 |")),
              QStringLiteral("<table>\n<thead>\n<tr>\n<th align=\"left\">a</th>\n<th align=\"center\">b</th>\n"
                             "<th align=\"right\">c</th>\n</tr>\n</thead>\n<tbody>\n<tr>\n<td align=\"left\">1</td>\n"
                             "<td align=\"center\">2</td>\n<td align=\"right\">3</td>\n</tr>\n<tr>\n"
                             "<td align=\"left\">4</td>\n<td align=\"center\">5</td>\n<td align=\"right\">6</td>\n"
                             "</tr>\n</tbody>\n</table>\n"));
    // A marker without colons writes no align attribute, and a table without body rows writes no
    // tbody at all.
    EXPECT_EQ(plainHtml(QStringLiteral("| a |\n|---|")),
              QStringLiteral("<table>\n<thead>\n<tr>\n<th>a</th>\n</tr>\n</thead>\n</table>\n"));

    // Rows hand-made beyond what the parser gives: two header rows and more cells than alignments.
    using N = MarkdownNode;
    // Builds a cell with a single text child, the least a row needs to show something.
    auto cell = [](const char *text) { return N(N::Type::tableCell, {}, {}, {N(N::Type::text, QString::fromUtf8(text), {})}); };
    // Each header row gets a thead of its own, and the paragraph placed between the rows is
    // skipped. The alignment list has one entry, so x is aligned right and y, in the second
    // column, has no align attribute.
    const N table(N::Table{1, {N::TableAlignment::right}}, {}, {},
                  {N(N::TableRow{true}, {}, {}, {cell("h1")}), N(N::TableRow{true}, {}, {}, {cell("h2")}),
                   N(N::Type::paragraph, {}, {}), N(N::TableRow{false}, {}, {}, {cell("x"), cell("y")})});
    const MarkdownHTMLRenderer renderer(false, false, false);
    EXPECT_EQ(renderer.render(N(N::Type::document, {}, {}, {table})),
              QStringLiteral("<table>\n<thead>\n<tr>\n<th align=\"right\">h1</th>\n</tr>\n</thead>\n<thead>\n<tr>\n"
                             "<th align=\"right\">h2</th>\n</tr>\n</thead>\n<tbody>\n<tr>\n<td align=\"right\">x</td>\n"
                             "<td>y</td>\n</tr>\n</tbody>\n</table>\n"));
}

TEST(MarkdownHTMLRenderer, ApplicationSyntax)
{
    MarkdownHTMLRenderer renderer(false, false, false);
    // With no wikilinkHref set, a wikilink is a span and not a link. The text after the bar is
    // shown in place of the target.
    EXPECT_EQ(renderNote(renderer, QStringLiteral("See [[Note#Part|shown]] ==hi== #tag")),
              QStringLiteral("<p>See <span class=\"wikilink\">shown</span> <mark>hi</mark> <span class=\"tag\">#tag</span></p>\n"));
    // A tovel block is rendered as ordinary code, with its content escaped.
    EXPECT_EQ(renderNote(renderer, QStringLiteral("```tovel\nlist <x>\n```")),
              QStringLiteral("<pre><code class=\"language-tovel\">list &lt;x&gt;\n</code></pre>\n"));
    EXPECT_EQ(renderNote(renderer, QStringLiteral("Term\n: Def *x*")),
              QStringLiteral("<dl>\n<dt>Term</dt>\n<dd>Def <em>x</em></dd>\n</dl>\n"));

    QList<std::pair<QString, QString>> asked;
    // The callback receives target and heading already separated. An address turns the wikilink
    // into a real link, and nullopt leaves it a span, as when no callback is set.
    renderer.wikilinkHref = [&](const QString &target, const QString &heading) -> std::optional<QString> {
        asked.append({target, heading});
        if (target == QLatin1String("Missing"))
            return std::nullopt;
        // The address is returned unescaped, because the renderer does that itself: the space in
        // My Note becomes %20 and the ampersand becomes an entity. Escaping here as well would
        // encode it twice.
        return QStringLiteral("tovel://open?note=") + target + QStringLiteral("&h=") + heading;
    };
    // An embed is judged by its target: Doc has no image extension and becomes a link, while
    // Photo.PNG becomes an image with cap as its alt text.
    EXPECT_EQ(renderNote(renderer, QStringLiteral("[[My Note#Sec]] [[Missing]] ![[Doc]] ![[Photo.PNG|cap]]")),
              QStringLiteral("<p><a class=\"wikilink\" href=\"tovel://open?note=My%20Note&amp;h=Sec\">My Note</a> "
                             "<span class=\"wikilink\">Missing</span> "
                             "<a class=\"wikilink\" href=\"tovel://open?note=Doc&amp;h=\">Doc</a> "
                             "<img src=\"Photo.PNG\" alt=\"cap\" /></p>\n"));
    // The callback must see the target as written, with its space, not the encoded form that ends
    // up in the link.
    EXPECT_EQ(asked.first(), std::make_pair(QStringLiteral("My Note"), QStringLiteral("Sec")));
}

TEST(MarkdownHTMLRenderer, ImagePolicy)
{
    MarkdownHTMLRenderer renderer(false, false, false);
    // The policy is asked for each image, embeds included, and decides between an image element
    // and bare alt text.
    renderer.imagePolicy = [](const QString &url, const QString &alt) {
        if (url.startsWith(QLatin1String("missing")))
            return MarkdownHTMLRenderer::ImageOutput::onlyAltText();
        // A width that is not a number must be left out without losing the valid height next to
        // it, so only height="10" is written.
        if (alt == QLatin1String("nan"))
            return MarkdownHTMLRenderer::ImageOutput::fromSource(url, std::nan(""), 10.0);
        // Sizes are cut to whole pixels, not rounded: 120.9 gives 120. A missing height writes no
        // attribute.
        return MarkdownHTMLRenderer::ImageOutput::fromSource(QStringLiteral("/v/") + url, 120.9, std::nullopt);
    };
    // An image reduced to its alt text comes out emphasised. The title "t" of the first image does
    // not appear once a policy supplies the output.
    EXPECT_EQ(renderNote(renderer, QStringLiteral("![a <b>](x.png \"t\") ![c](missing.png) ![nan](y.png) ![[z.jpg|e]]")),
              QStringLiteral("<p><img src=\"/v/x.png\" alt=\"a &lt;b&gt;\" width=\"120\" /> <em>c</em> "
                             "<img src=\"y.png\" alt=\"nan\" height=\"10\" /> <img src=\"/v/z.jpg\" alt=\"e\" width=\"120\" /></p>\n"));
}

TEST(MarkdownHTMLRenderer, NestedStrongCollapses)
{
    // Parses to a strong node directly inside another. With the third flag on, the inner one gives
    // up its element but keeps its text; with it off, both are written.
    const QString nested = QStringLiteral("**a **b** c**");
    EXPECT_EQ(MarkdownHTMLRenderer(false, false, true).render(MarkdownParser::parse(nested, {}, false)),
              QStringLiteral("<p><strong>a b c</strong></p>\n"));
    EXPECT_EQ(MarkdownHTMLRenderer(false, false, false).render(MarkdownParser::parse(nested, {}, false)),
              QStringLiteral("<p><strong>a <strong>b</strong> c</strong></p>\n"));
    // Emphasis between the two strong nodes stops the collapse, so the inner one keeps its element
    // even with the flag on.
    EXPECT_EQ(MarkdownHTMLRenderer(false, false, true).render(MarkdownParser::parse(QStringLiteral("**a *b **c** d* e**"), {}, false)),
              QStringLiteral("<p><strong>a <em>b <strong>c</strong> d</em> e</strong></p>\n"));
}

TEST(MarkdownHTMLRenderer, CodeHighlightingInBlocks)
{
    MarkdownHTMLRenderer renderer(false, true, false);
    // Tokens are found in the raw code and escaped afterwards, each inside its own span. The
    // quoted angle bracket is therefore one string token; escaping first would hide its quotes
    // from the tokenizer.
    EXPECT_EQ(renderNote(renderer, QStringLiteral("```swift\nlet s = \"<\" // c\n```")),
              QStringLiteral("<pre><code class=\"language-swift\"><span class=\"tok-keyword\">let</span> s = "
                             "<span class=\"tok-string\">&quot;&lt;&quot;</span> <span class=\"tok-comment\">// c</span>\n"
                             "</code></pre>\n"));
    // A language the highlighter does not know still names the class, and its code is escaped
    // without spans.
    EXPECT_EQ(renderNote(renderer, QStringLiteral("```klingon\nlet <x>\n```")),
              QStringLiteral("<pre><code class=\"language-klingon\">let &lt;x&gt;\n</code></pre>\n"));
    EXPECT_EQ(MarkdownHTMLRenderer::highlighted(QStringLiteral("SELECT 1"), QStringLiteral("SQL")),
              QStringLiteral("<span class=\"tok-keyword\">SELECT</span> <span class=\"tok-number\">1</span>"));
}

TEST(MarkdownHTMLRenderer, Escaping)
{
    // Two encodings meet here: the space is percent-encoded for the address, while the ampersand
    // and apostrophe become entities for the attribute around it.
    EXPECT_EQ(MarkdownHTMLRenderer::escapeHref(QStringLiteral("a b&c'd")), QStringLiteral("a%20b&amp;c&#x27;d"));
    // Characters outside ASCII are encoded by their UTF-8 bytes, so é gives %C3%A9. A percent sign
    // is left alone, which keeps %41 from turning into %2541.
    EXPECT_EQ(MarkdownHTMLRenderer::escapeHref(QStringLiteral("é\"<>\\%41!#$%()*+,-./:;=?@_~")),
              QStringLiteral("%C3%A9%22%3C%3E%5C%41!#$%()*+,-./:;=?@_~"));
    // Unlike in an address, the apostrophe stays as it is in text.
    EXPECT_EQ(MarkdownHTMLRenderer::escapeHTML(QStringLiteral("it's <b>")), QStringLiteral("it's &lt;b&gt;"));
    EXPECT_EQ(MarkdownHTMLRenderer::escapeHTML(QStringLiteral("a&\"")), QStringLiteral("a&amp;&quot;"));
    const QString untouched = QStringLiteral("plain");
    // Equal data pointers show that text with nothing to escape shares the buffer of its input and
    // is not copied.
    EXPECT_EQ(MarkdownHTMLRenderer::escapeHTML(untouched).constData(), untouched.constData());
    // Only the extension decides, in any letter case and with any folder before it.
    EXPECT_TRUE(MarkdownHTMLRenderer::looksLikeImage(QStringLiteral("dir/Photo.PNG")));
    EXPECT_TRUE(MarkdownHTMLRenderer::looksLikeImage(QStringLiteral("a.avif")));
    EXPECT_FALSE(MarkdownHTMLRenderer::looksLikeImage(QStringLiteral("Note")));
    EXPECT_FALSE(MarkdownHTMLRenderer::looksLikeImage(QStringLiteral("doc.pdf")));
}

TEST(MarkdownHTMLRenderer, UnsafeTagFilter)
{
    // For a blocked tag only the opening angle bracket is escaped, which is enough to make it
    // text. Names must match whole, so scripts and script-x pass. Link values are decoded before
    // their scheme is tested: the tab written as &#x09; and the colon written as &colon; still add
    // up to a script address. A data address is dropped from a link but kept for an image. The
    // word onload= inside a quoted title is a value, not an attribute, and stays.
    struct Case {
        const char *html;
        const char *filtered;
    } cases[] = {
        {"<script>x</script>", "&lt;script>x&lt;/script>"},
        {"</STYLE>", "&lt;/STYLE>"},
        {"<scripts> <script-x> <iframe/> <title\n>", "<scripts> <script-x> &lt;iframe/> &lt;title\n>"},
        {"<b>ok</b> a < b", "<b>ok</b> a < b"},
        {"<plaintext", "&lt;plaintext"},
        // Event handlers and script links are dropped from the tags that stay.
        {"<img src=x onerror=alert(1)>", "<img src=x>"},
        {"<div ONCLICK=\"go()\" class='c'>", "<div class='c'>"},
        {"<a href=\"javascript:alert(1)\">x</a>", "<a>x</a>"},
        {"<a href=\" jav&#x09;ascript&colon;x\">x</a>", "<a>x</a>"},
        {"<a href='data:text/html,x'>x</a> <img src=\"data:image/png;base64,AA\">",
         "<a>x</a> <img src=\"data:image/png;base64,AA\">"},
        {"<a href=\"https://x.org\" title=\"onload=\">x</a>", "<a href=\"https://x.org\" title=\"onload=\">x</a>"},
        {"<form action=javascript:alert(1)>", "<form>"},
        // A start tag that never ends is text: a later ">" cannot revive its handlers.
        {"<details open ontoggle=alert(1)", "&lt;details open ontoggle=alert(1)"},
        {"<div onmouseover=alert(1)\n", "&lt;div onmouseover=alert(1)\n"},
        {"<a href=\"javascript:alert(1)>x</a>", "&lt;a href=\"javascript:alert(1)>x</a>"},
        {"<form action=javascript:alert(1)", "&lt;form action=javascript:alert(1)"},
        {"<b>ok</b><i title='x", "<b>ok</b>&lt;i title='x"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MarkdownHTMLRenderer::filterUnsafeTags(QString::fromUtf8(c.html)), QString::fromUtf8(c.filtered)) << c.html;

    // Holds raw HTML both as a block and inside a paragraph. With the first flag off both pass
    // through unchanged; with it on both are filtered.
    const QString raw = QStringLiteral("<script>alert(1)</script>\n\ntext <iframe src=x>");
    EXPECT_EQ(MarkdownHTMLRenderer(false, false, false).render(MarkdownParser::parse(raw, {}, false)),
              QStringLiteral("<script>alert(1)</script>\n<p>text <iframe src=x></p>\n"));
    EXPECT_EQ(MarkdownHTMLRenderer(true, false, false).render(MarkdownParser::parse(raw, {}, false)),
              QStringLiteral("&lt;script>alert(1)&lt;/script>\n<p>text &lt;iframe src=x></p>\n"));

    // Raw HTML blocks that end at a blank line with their start tag still open.
    for (const char *block : {"<details open ontoggle=alert(1)\n\nafter", "<div onmouseover=alert(1)\n\nafter"}) {
        const QString html = MarkdownHTMLRenderer(true, false, false).render(MarkdownParser::parse(QString::fromUtf8(block), {}, false));
        EXPECT_FALSE(html.contains(QLatin1String("<details"))) << html.toStdString();
        EXPECT_FALSE(html.contains(QLatin1String("<div"))) << html.toStdString();
        // The open tag must not swallow what comes next: the text after the blank line is still a
        // paragraph of its own.
        EXPECT_TRUE(html.contains(QLatin1String("<p>after</p>"))) << html.toStdString();
    }
}

TEST(MarkdownHTMLRenderer, ScriptLinksAreNeverLive)
{
    // A refused link loses its element but keeps its text. The scheme is compared without regard
    // to case, as VBScript shows.
    EXPECT_EQ(plainHtml(QStringLiteral("[a](javascript:alert(1)) [b](VBScript:x) [c](data:text/html,x) [d](https://ok)")),
              QStringLiteral("<p>a b c <a href=\"https://ok\">d</a></p>\n"));
    // A refused image falls back to its emphasised alt text, the same form that onlyAltText gives.
    EXPECT_EQ(plainHtml(QStringLiteral("![x](javascript:alert(1)) ![y](data:image/png;base64,AA)")),
              QStringLiteral("<p><em>x</em> <img src=\"data:image/png;base64,AA\" alt=\"y\" /></p>\n"));
}

// One note is rendered untinted, then with both tints, so each tint must replace the one before. A
// callout without title text shows its kind with a capital letter: custom becomes Custom.
TEST(MarkdownHTMLRenderer, Callouts)
{
    const QString note = QStringLiteral("> [!warning] Careful\n> body");
    MarkdownHTMLRenderer renderer(true, false, false);
    EXPECT_EQ(renderNote(renderer, note),
              QStringLiteral("<div class=\"callout warning\">\n<span class=\"callout-title\">Careful</span>\n<p>body</p>\n</div>\n"));

    // With nullopt the colour scheme stays open: the light colour is written inline and the dark
    // one travels along in --callout-dark for a stylesheet to pick up. The background is the same
    // colour with 1F appended as alpha, 31 of 255 or about 12 percent.
    CalloutPalette::tint(renderer, std::nullopt);
    EXPECT_EQ(renderNote(renderer, note),
              QStringLiteral("<div class=\"callout warning\" style=\"border-left-color:#865A00;background:#865A001F;"
                             "--callout-dark:#D29922\">\n<span class=\"callout-title\" style=\"color:#865A00;"
                             "--callout-dark:#D29922\">Careful</span>\n<p>body</p>\n</div>\n"));
    // A fixed scheme needs no second colour, so the dark one is written inline and the custom
    // property is gone.
    CalloutPalette::tint(renderer, true);
    EXPECT_EQ(renderNote(renderer, note),
              QStringLiteral("<div class=\"callout warning\" style=\"border-left-color:#D29922;background:#D299221F\">\n"
                             "<span class=\"callout-title\" style=\"color:#D29922\">Careful</span>\n<p>body</p>\n</div>\n"));
    // A kind the palette does not know stays unstyled.
    EXPECT_EQ(renderNote(renderer, QStringLiteral("> [!custom]")),
              QStringLiteral("<div class=\"callout custom\">\n<span class=\"callout-title\">Custom</span>\n</div>\n"));
}

TEST(CalloutPalette, KindsAliasesAndColours)
{
    EXPECT_EQ(CalloutPalette::kinds().size(), 15);
    // Aliases lead to one main kind, and letter case is ignored for both aliases and main names.
    EXPECT_EQ(CalloutPalette::kind(QStringLiteral("faq")), QStringLiteral("question"));
    EXPECT_EQ(CalloutPalette::kind(QStringLiteral("Summary")), QStringLiteral("abstract"));
    EXPECT_EQ(CalloutPalette::kind(QStringLiteral("TIP")), QStringLiteral("tip"));
    EXPECT_EQ(CalloutPalette::kind(QStringLiteral("cite")), QStringLiteral("quote"));
    EXPECT_EQ(CalloutPalette::kind(QStringLiteral("anything")), std::nullopt);
    // The flag selects the dark colour. A kind may use one colour for both schemes, as question
    // does here, while note has two.
    EXPECT_EQ(CalloutPalette::hex(QStringLiteral("faq"), false), QStringLiteral("#5B6BC6"));
    EXPECT_EQ(CalloutPalette::hex(QStringLiteral("faq"), true), QStringLiteral("#5B6BC6"));
    EXPECT_EQ(CalloutPalette::hex(QStringLiteral("note"), true), QStringLiteral("#889DBA"));
    EXPECT_EQ(CalloutPalette::hex(QStringLiteral("note"), false), QStringLiteral("#4D6585"));
    EXPECT_EQ(CalloutPalette::hex(QStringLiteral("anything"), false), std::nullopt);
    EXPECT_EQ(CalloutPalette::rgb(QStringLiteral("quote")), (CalloutPalette::Colours{0x72727A, 0x72727A}));
    // For an unknown kind rgb falls back to the grey pair of quote, whereas hex above gives
    // nullopt. Callers that must tell the two apart need hex or kind.
    EXPECT_EQ(CalloutPalette::rgb(QStringLiteral("anything")), (CalloutPalette::Colours{0x72727A, 0x72727A}));
    // Leading zeros are kept, so 0xAB fills six digits; a shorter string would not be the same CSS
    // colour.
    EXPECT_EQ(CalloutPalette::hex(0x0000AB), QStringLiteral("#0000AB"));
    // The lengths stand for the whole text, so an edit to the rules that adds or removes even one
    // space must update these numbers.
    EXPECT_EQ(CalloutPalette::stylesheet().size(), 257);
    EXPECT_EQ(CalloutPalette::darkRules().size(), 218);
    // The selector matches only callouts that carry a style attribute, and !important is needed
    // because an inline colour otherwise wins over a stylesheet.
    EXPECT_TRUE(CalloutPalette::darkRules().startsWith(QStringLiteral(".callout[style] { border-left-color: var(--callout-dark) !important;\n  background")));
}
