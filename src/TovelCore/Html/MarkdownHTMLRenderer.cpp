/*
 * Writes a parsed Markdown tree as HTML. One recursive walk appends to a single output string:
 * render() picks the markup by node type, and renderChildren() hands down two flags, one for tight
 * lists and one for a strong directly inside a strong. Callouts, tables and images have helpers of
 * their own, and callouts and images ask optional callbacks for colours and sources. Node text
 * passes through escapeHTML() and addresses through escapeHref(), while raw HTML goes through an
 * allow list, a tag filter or neither, as the renderer is set.
 */
#include "TovelCore/Html/MarkdownHTMLRenderer.h"

#include "TovelCore/Html/CodeHighlighter.h"
#include "TovelCore/Html/RawHtmlAllowList.h"
#include "TovelCore/Markdown/MarkdownParser.h"

#include <QFileInfo>
#include <QSet>
#include <cmath>

namespace {

using Type = MarkdownNode::Type;

// Called before a block tag so that it begins a line, without adding a blank one. In a tight item
// the text "one" gets a line feed before a nested list, while output that is empty or already ends
// in a line feed is left alone.
void blockStart(QString &out)
{
    if (!out.isEmpty() && !out.endsWith(QLatin1Char('\n')))
        out += QLatin1Char('\n');
}

// Keeps the letter case, so "Swift" gives the class "language-Swift"; CodeHighlighter::language()
// lower-cases the word itself.
QString firstWord(const QString &info)
{
    return info.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
}

// Numeric character references and the few named ones that can spell a scheme, resolved so that
// "&#106;avascript:" is seen for what a browser makes of it.
QString decodedAttribute(QStringView value)
{
    QString decoded;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != QLatin1Char('&')) {
            decoded += value[i];
            continue;
        }
        // `rest` begins just after the "&", so once j of its characters are used, i + j is the
        // last one read and the loop's ++i steps past it. For "&#106;a", j ends at 5, "j" is added
        // and the next turn starts at the "a".
        const QStringView rest = value.mid(i + 1);
        if (rest.startsWith(QLatin1Char('#'))) {
            const bool hexadecimal = rest.size() > 1 && (rest[1] == QLatin1Char('x') || rest[1] == QLatin1Char('X'));
            qsizetype j = hexadecimal ? 2 : 1;
            const qsizetype digitsStart = j;
            while (j < rest.size() && (hexadecimal ? isxdigit(rest[j].unicode()) : rest[j].isDigit()) && rest[j].unicode() < 0x80)
                ++j;
            // Without digits, as in "&#;", this is no reference, and the "&" is kept as it stands
            // further down.
            if (j > digitsStart) {
                bool ok = false;
                const uint code = rest.mid(digitsStart, j - digitsStart).toUInt(&ok, hexadecimal ? 16 : 10);
                // Zero, a value too large for uint or one beyond the Unicode range adds nothing,
                // though its characters are still consumed.
                if (ok && code > 0 && code <= 0x10FFFF)
                    decoded += QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
                // The semicolon is optional, since browsers resolve a numeric reference without
                // it.
                if (j < rest.size() && rest[j] == QLatin1Char(';'))
                    ++j;
                i += j;
                continue;
            }
        }
        // The names include their semicolon, so "&colon" alone is not resolved. Other named
        // references, such as "&amp;", stay as written.
        static const std::pair<const char *, char> named[] = {{"colon;", ':'}, {"tab;", '\t'}, {"newline;", '\n'}};
        bool matched = false;
        for (const auto &[name, character] : named) {
            if (rest.startsWith(QLatin1String(name), Qt::CaseInsensitive)) {
                decoded += QLatin1Char(character);
                // Leaves `i` on the semicolon, which the loop then passes.
                i += qsizetype(strlen(name));
                matched = true;
                break;
            }
        }
        if (!matched)
            decoded += QLatin1Char('&');
    }
    return decoded;
}

bool isUrlAttribute(const QString &name)
{
    // Expects a lower-cased name, which is what filterAttributes() passes.
    static const QSet<QString> names{"href", "src", "action", "formaction", "xlink:href", "poster", "background",
                                     "data", "srcset", "lowsrc", "dynsrc", "ping"};
    return names.contains(name);
}

// Rewrites one start tag's attributes from `at` (just past the tag name) to its ">": event
// handlers are dropped, and so are URL attributes whose URL would run a script. Returns where the
// tag ends (past ">"), or -1 when the tag never closes.
qsizetype filterAttributes(const QString &html, qsizetype at, const QString &tagName, QString &out)
{
    // Collected apart from `out`, which is written only when the ">" is found, so a return of -1
    // leaves it unchanged.
    QString tag;
    qsizetype i = at;
    const qsizetype size = html.size();
    while (i < size) {
        while (i < size && (html[i].isSpace() || html[i] == QLatin1Char('/')))
            tag += html[i++];
        if (i >= size)
            return -1;
        // Quoted values are jumped over below, so a ">" inside one does not end the tag here.
        if (html[i] == QLatin1Char('>')) {
            out += tag;
            out += QLatin1Char('>');
            return i + 1;
        }
        const qsizetype nameStart = i;
        while (i < size && !html[i].isSpace() && html[i] != QLatin1Char('/') && html[i] != QLatin1Char('>')
               && html[i] != QLatin1Char('='))
            ++i;
        const QString name = html.mid(nameStart, i - nameStart).toLower();
        // `j` looks ahead over spaces for a "=", and `i` follows only if there is one. After a
        // bare attribute, as in "disabled id=x", the space is thus left for the next turn to copy
        // as the separator.
        qsizetype j = i;
        while (j < size && html[j].isSpace())
            ++j;
        QStringView value;
        if (j < size && html[j] == QLatin1Char('=')) {
            ++j;
            while (j < size && html[j].isSpace())
                ++j;
            if (j < size && (html[j] == QLatin1Char('"') || html[j] == QLatin1Char('\''))) {
                // A quote that never closes makes the whole tag count as unfinished, even if a ">"
                // follows.
                const qsizetype close = html.indexOf(html[j], j + 1);
                if (close < 0)
                    return -1;
                value = QStringView(html).mid(j + 1, close - j - 1);
                j = close + 1;
            } else {
                const qsizetype valueStart = j;
                while (j < size && !html[j].isSpace() && html[j] != QLatin1Char('>'))
                    ++j;
                value = QStringView(html).mid(valueStart, j - valueStart);
            }
            i = j;
        }
        // forImage lets data: URLs through, which is granted here only to the src of an img.
        const bool forImage = tagName == QLatin1String("img") && name == QLatin1String("src");
        // Any name that begins with "on" goes, whether or not it is a known event. The value is
        // decoded for the test alone: a kept attribute is copied as it was written, letter case
        // and quotes included.
        const bool drop = name.startsWith(QLatin1String("on"))
            || (isUrlAttribute(name) && MarkdownHTMLRenderer::isScriptUrl(decodedAttribute(value), forImage));
        if (!drop) {
            tag += QStringView(html).mid(nameStart, i - nameStart);
        } else {
            // With onclick dropped from between the tag name and an href, a single space is left,
            // the one copied in front of href on the next turn.
            while (!tag.isEmpty() && tag.back().isSpace()) // the separator goes with the attribute
                tag.chop(1);
        }
        if (i == nameStart) // nothing consumed: keep going without looping forever
            tag += html[i++];
    }
    return -1;
}

} // namespace

const QStringList &MarkdownHTMLRenderer::unsafeTags()
{
    // Lower case, as filterUnsafeTags() compares them. These are the names that the tag filter of
    // GitHub Flavored Markdown disallows.
    static const QStringList tags{"title",    "textarea", "style",  "xmp",      "iframe",
                                  "noembed", "noframes", "script", "plaintext"};
    return tags;
}

// Makes text fit for element content and for double-quoted attributes; the apostrophe is left
// alone, so the result must not go into a single-quoted one. The input is taken literally: an
// "&amp;" already in it comes out as "&amp;amp;", so text must be escaped only once.
QString MarkdownHTMLRenderer::escapeHTML(const QString &text)
{
    // A first pass looks for the four characters, so that text without them is returned as it is
    // and no new string is built.
    bool needed = false;
    for (QChar c : text) {
        if (c == QLatin1Char('&') || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('"')) {
            needed = true;
            break;
        }
    }
    if (!needed)
        return text;
    QString out;
    out.reserve(text.size() + 16);
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        default: out += c; break;
        }
    }
    return out;
}

// Works on UTF-8 bytes: a space becomes "%20" and "é" becomes "%C3%A9". "&" and the apostrophe are
// written as HTML references instead, since the result stands in an attribute.
QString MarkdownHTMLRenderer::escapeHref(const QString &url)
{
    // "%" is among the kept characters, so an address that already holds "%20" is not encoded a
    // second time.
    static const char kept[] = "!#$%()*+,-./:;=?@_~";
    const QByteArray bytes = url.toUtf8();
    QString out;
    out.reserve(bytes.size() + 16);
    for (char ch : bytes) {
        // Unsigned, so that bytes from 0x80 up are compared and printed as 128 to 255 and not as
        // negative numbers.
        const auto byte = static_cast<unsigned char>(ch);
        // strchr() also finds the terminating zero of `kept`, hence the separate test, which sends
        // a zero byte on to be percent-encoded.
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')
            || (byte != 0 && strchr(kept, byte)))
            out += QLatin1Char(char(byte));
        else if (byte == '\'')
            out += QLatin1String("&#x27;");
        else if (byte == '&')
            out += QLatin1String("&amp;");
        else
            out += QStringLiteral("%%1").arg(uint(byte), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

// Looks only at the start of the address, with blanks and controls dropped and letters lowered, so
// "Java Script:x" reads as "javascript:". Character references are not resolved here;
// filterAttributes() does that before it calls.
bool MarkdownHTMLRenderer::isScriptUrl(const QString &url, bool forImage)
{
    // Browsers ignore control characters and spaces around and inside a scheme.
    QString scheme;
    for (QChar c : url) {
        if (c.unicode() <= 0x20)
            continue;
        scheme += c.toLower();
        // The longest scheme compared has 11 characters, so an address still without a colon after
        // 17 cannot match and the rest need not be read.
        if (c == QLatin1Char(':') || scheme.size() > 16)
            break;
    }
    if (scheme == QLatin1String("javascript:") || scheme == QLatin1String("vbscript:"))
        return true;
    // An image may carry its bytes in a data: URL, but a link to one is refused.
    return scheme == QLatin1String("data:") && !forImage;
}

// Copies the HTML through and looks closer only at a "<". For a listed name that character alone
// is escaped, in opening and closing tags alike: "<xmp>a</xmp>" becomes "&lt;xmp>a&lt;/xmp>",
// which a browser shows as text.
QString MarkdownHTMLRenderer::filterUnsafeTags(const QString &html)
{
    if (!html.contains(QLatin1Char('<')))
        return html;
    QString out;
    out.reserve(html.size() + 16);
    qsizetype i = 0;
    const qsizetype size = html.size();
    while (i < size) {
        if (html[i] != QLatin1Char('<')) {
            out += html[i++];
            continue;
        }
        qsizetype j = i + 1;
        const bool closing = j < size && html[j] == QLatin1Char('/');
        if (closing)
            ++j;
        const qsizetype nameStart = j;
        while (j < size) {
            const QChar c = html[j];
            // Letters outside the basic plane take two units and are tested as one code point.
            if (c.isHighSurrogate() && j + 1 < size && html[j + 1].isLowSurrogate()) {
                if (!QChar::isLetterOrNumber(QChar::surrogateToUcs4(c, html[j + 1])))
                    break;
                j += 2;
            } else if (c.isLetterOrNumber()) {
                ++j;
            } else {
                break;
            }
        }
        const QString name = html.mid(nameStart, j - nameStart).toLower();
        // The name has to be followed by a blank, "/", ">" or the end of the text, so "<style-x>"
        // is not taken for the listed "style".
        const bool opensTag = j >= size || html[j] == QLatin1Char('>') || html[j] == QLatin1Char('/') || html[j].isSpace();
        if (opensTag && unsafeTags().contains(name)) {
            out += QLatin1String("&lt;");
            ++i;
            continue;
        }
        // Closing tags and markup without a name, such as a comment, skip this step and are copied
        // from their "<" on.
        if (opensTag && !closing && !name.isEmpty()) {
            // The name is copied in the letter case it was written in; the lower-cased one serves
            // only for comparison.
            QString tag = QLatin1Char('<') + html.mid(i + 1, j - i - 1);
            const qsizetype end = filterAttributes(html, j, name, tag);
            if (end > 0) {
                out += tag;
                i = end;
                continue;
            }
            // A start tag whose end never comes would be closed by whatever ">" a browser meets
            // later, with its handlers intact: it is shown as text instead.
            out += QLatin1String("&lt;");
            ++i;
            continue;
        }
        out += QLatin1Char('<');
        ++i;
    }
    return out;
}

// Cuts the raw code at the token ranges and escapes each piece afterwards. The order matters: the
// ranges count units of the unescaped text, and escaping first would shift them. An unknown
// language gives the whole code escaped, with no spans.
QString MarkdownHTMLRenderer::highlighted(const QString &code, const QString &language)
{
    const CodeHighlighter::Language *found = CodeHighlighter::language(language);
    if (!found)
        return escapeHTML(code);
    QString out;
    qsizetype cursor = 0;
    for (const CodeHighlighter::TokenRange &token : CodeHighlighter::tokens(code, *found)) {
        // A token that began before the cursor would write text twice. tokens() returns them in
        // order and without overlap, so this is only a guard.
        if (token.range.location < cursor)
            continue;
        out += escapeHTML(code.mid(cursor, token.range.location - cursor));
        out += QLatin1String("<span class=\"tok-") + CodeHighlighter::className(token.token) + QLatin1String("\">");
        out += escapeHTML(token.range.of(code));
        out += QLatin1String("</span>");
        cursor = token.range.end();
    }
    // The text behind the last token, or the whole code when there was none.
    out += escapeHTML(code.mid(cursor));
    return out;
}

// Judges by the suffix after the last dot, in any letter case, without opening the file:
// "photo.PNG" counts, a name with no dot does not.
bool MarkdownHTMLRenderer::looksLikeImage(const QString &target)
{
    static const QSet<QString> extensions{"png", "jpg", "jpeg", "gif", "svg", "webp", "heic", "bmp", "tiff", "avif"};
    return extensions.contains(QFileInfo(target).suffix().toLower());
}

QString MarkdownHTMLRenderer::html(const QString &markdown)
{
    // Made for this call alone, so settings on another renderer have no effect here.
    const MarkdownHTMLRenderer renderer(false, false, false);
    return renderer.render(MarkdownParser::parse(markdown, MarkdownParser::gfmExtensions(), true));
}

// Begins with the node's children, not the node itself, so it suits the document root: given a
// paragraph, it would write the text without the p tags.
QString MarkdownHTMLRenderer::render(const MarkdownNode &node) const
{
    QString out;
    renderChildren(node, out, false, false);
    return out;
}

// Passes both flags on unchanged, so the caller decides here what the children inherit.
void MarkdownHTMLRenderer::renderChildren(const MarkdownNode &node, QString &out, bool tight, bool insideStrong) const
{
    for (const MarkdownNode &child : node.children)
        render(child, out, tight, insideStrong);
}

// `tight` makes a paragraph write no tags of its own, and `insideStrong` says that the node sits
// directly in a strong. The pointers from as<>() are used without a null check where the case
// label has already settled the payload.
void MarkdownHTMLRenderer::render(const MarkdownNode &node, QString &out, bool tight, bool insideStrong) const
{
    // The allow list takes precedence, and the tag filter is used only without it. With neither
    // set, raw HTML goes out unchanged.
    const auto raw = [&](const QString &html) {
        if (allowListsRawHtml)
            return RawHtmlAllowList::sanitised(html);
        return filtersUnsafeTags ? filterUnsafeTags(html) : html;
    };
    switch (node.type()) {
    case Type::document: renderChildren(node, out, tight, insideStrong); return;
    case Type::blockQuote:
        blockStart(out);
        out += QLatin1String("<blockquote>\n");
        // `tight` is dropped, so the paragraphs of a quote inside a tight list keep their tags.
        renderChildren(node, out, false, false);
        blockStart(out);
        out += QLatin1String("</blockquote>\n");
        return;
    case Type::list: {
        const auto *list = node.kind.as<MarkdownNode::List>();
        blockStart(out);
        // 1 is the HTML default and needs no attribute; a list that begins at 5 gets start="5".
        if (list->ordered && list->start == 1)
            out += QLatin1String("<ol>\n");
        else if (list->ordered)
            out += QStringLiteral("<ol start=\"%1\">\n").arg(list->start);
        else
            out += QLatin1String("<ul>\n");
        // The list's own tightness replaces that of a list around it.
        renderChildren(node, out, list->tight, false);
        blockStart(out);
        out += list->ordered ? QLatin1String("</ol>\n") : QLatin1String("</ul>\n");
        return;
    }
    case Type::item:
    case Type::taskItem:
        blockStart(out);
        out += QLatin1String("<li>");
        // For a plain item as<>() yields null, and no checkbox is written.
        if (const auto *task = node.kind.as<MarkdownNode::TaskItem>())
            out += task->checked ? QLatin1String("<input checked=\"\" disabled=\"\" type=\"checkbox\"> ")
                                 : QLatin1String("<input disabled=\"\" type=\"checkbox\"> ");
        renderChildren(node, out, tight, false);
        out += QLatin1String("</li>\n");
        return;
    case Type::paragraph:
        // No tags and no new line, so the text follows the li tag directly. In a loose list
        // blockStart() below puts the p tag on a line of its own.
        if (tight) {
            renderChildren(node, out, true, false);
            return;
        }
        blockStart(out);
        out += QLatin1String("<p>");
        renderChildren(node, out, false, false);
        out += QLatin1String("</p>\n");
        return;
    case Type::heading: {
        // HTML has headings 1 to 6: level 5 with an offset of 2 would be 7 and is written as 6.
        const int level = std::clamp(node.kind.as<MarkdownNode::Heading>()->level + headingLevelOffset, 1, 6);
        blockStart(out);
        out += QStringLiteral("<h%1>").arg(level);
        renderChildren(node, out, false, false);
        out += QStringLiteral("</h%1>\n").arg(level);
        return;
    }
    case Type::codeBlock: {
        blockStart(out);
        // An info string such as "swift title" leaves only "swift" for the class and the
        // highlighter.
        const QString language = firstWord(node.kind.as<MarkdownNode::CodeBlock>()->info);
        if (language.isEmpty())
            out += QLatin1String("<pre><code>");
        else
            out += QLatin1String("<pre><code class=\"language-") + escapeHTML(language) + QLatin1String("\">");
        out += highlightsCode ? highlighted(node.literal, language) : escapeHTML(node.literal);
        out += QLatin1String("</code></pre>\n");
        return;
    }
    // A query is shown as its own source and is not highlighted, whatever highlightsCode says.
    case Type::query:
        blockStart(out);
        out += QLatin1String("<pre><code class=\"language-tovel\">") + escapeHTML(node.kind.as<MarkdownNode::Query>()->source)
            + QLatin1String("</code></pre>\n");
        return;
    case Type::htmlBlock:
        blockStart(out);
        // No line feed is added after the literal; the next blockStart() adds one if it is
        // missing.
        out += raw(node.literal);
        return;
    case Type::htmlInline: out += raw(node.literal); return;
    case Type::thematicBreak:
        blockStart(out);
        out += QLatin1String("<hr />\n");
        return;
    case Type::text: out += escapeHTML(node.literal); return;
    case Type::softBreak: out += QLatin1Char('\n'); return;
    case Type::lineBreak: out += QLatin1String("<br />\n"); return;
    case Type::code: out += QLatin1String("<code>") + escapeHTML(node.literal) + QLatin1String("</code>"); return;
    case Type::emphasis:
        out += QLatin1String("<em>");
        renderChildren(node, out, tight, false);
        out += QLatin1String("</em>");
        return;
    case Type::strong:
        // Only a strong directly inside a strong is folded into it: emphasis or a link between the
        // two resets the flag.
        if (insideStrong && collapsesNestedStrong) {
            renderChildren(node, out, tight, true);
            return;
        }
        out += QLatin1String("<strong>");
        renderChildren(node, out, tight, true);
        out += QLatin1String("</strong>");
        return;
    case Type::strikethrough:
        out += QLatin1String("<del>");
        renderChildren(node, out, tight, false);
        out += QLatin1String("</del>");
        return;
    case Type::highlight:
        out += QLatin1String("<mark>");
        renderChildren(node, out, tight, false);
        out += QLatin1String("</mark>");
        return;
    case Type::link: {
        const auto *link = node.kind.as<MarkdownNode::Link>();
        if (isScriptUrl(link->url, false)) {
            // Never a live link that runs script: the text stays, the link goes.
            renderChildren(node, out, tight, false);
            return;
        }
        out += QLatin1String("<a href=\"") + escapeHref(link->url) + QLatin1Char('"');
        if (!link->title.isEmpty())
            out += QLatin1String(" title=\"") + escapeHTML(link->title) + QLatin1Char('"');
        out += QLatin1Char('>');
        renderChildren(node, out, tight, false);
        out += QLatin1String("</a>");
        return;
    }
    case Type::image: {
        const auto *image = node.kind.as<MarkdownNode::Image>();
        // An attribute cannot hold markup, so the description is reduced to plain text.
        const QString alt = node.plainText();
        // A script address goes to renderImage() even when there is no policy, because that writes
        // the alternative text in its place. The title is not carried along this path.
        if (imagePolicy || isScriptUrl(image->url, true)) {
            renderImage(image->url, alt, out);
            return;
        }
        out += QLatin1String("<img src=\"") + escapeHref(image->url) + QLatin1String("\" alt=\"") + escapeHTML(alt)
            + QLatin1Char('"');
        if (!image->title.isEmpty())
            out += QLatin1String(" title=\"") + escapeHTML(image->title) + QLatin1Char('"');
        out += QLatin1String(" />");
        return;
    }
    case Type::wikilink: {
        const auto *link = node.kind.as<MarkdownNode::Wikilink>();
        // The target goes on as written, so a policy, if set, can turn it into a usable source. An
        // embed that is not an image is treated below like an ordinary wikilink.
        if (link->isEmbed && looksLikeImage(link->target)) {
            renderImage(link->target, link->display, out);
            return;
        }
        if (wikilinkHref) {
            // An empty result means there is no address for the target, and the display text is
            // written in the span further down.
            if (const auto href = wikilinkHref(link->target, link->heading)) {
                out += QLatin1String("<a class=\"wikilink\" href=\"") + escapeHref(*href) + QLatin1String("\">")
                    + escapeHTML(link->display) + QLatin1String("</a>");
                return;
            }
        }
        out += QLatin1String("<span class=\"wikilink\">") + escapeHTML(link->display) + QLatin1String("</span>");
        return;
    }
    case Type::tag:
        // The "#" is written here, ahead of the name.
        out += QLatin1String("<span class=\"tag\">#") + escapeHTML(node.kind.as<MarkdownNode::Tag>()->name)
            + QLatin1String("</span>");
        return;
    case Type::callout: renderCallout(node, out); return;
    case Type::table: renderTable(node, out); return;
    case Type::definitionList:
        blockStart(out);
        out += QLatin1String("<dl>\n");
        renderChildren(node, out, true, false);
        blockStart(out);
        out += QLatin1String("</dl>\n");
        return;
    case Type::definitionTerm:
        out += QLatin1String("<dt>");
        // Tight, so that a paragraph inside the term adds no p tags; the description below does
        // the same.
        renderChildren(node, out, true, false);
        out += QLatin1String("</dt>\n");
        return;
    case Type::definitionDescription:
        out += QLatin1String("<dd>");
        renderChildren(node, out, true, false);
        out += QLatin1String("</dd>\n");
        return;
    // Only the children are written, with no tags round them. The rows and cells of a table do not
    // come this way, since renderTable() and renderRow() walk them.
    case Type::tableRow:
    case Type::tableCell:
    case Type::footnoteDefinition:
    case Type::footnoteReference:
    case Type::customBlock:
    case Type::customInline:
    case Type::unknown: renderChildren(node, out, tight, false); return;
    }
}

void MarkdownHTMLRenderer::renderCallout(const MarkdownNode &node, QString &out) const
{
    const auto *callout = node.kind.as<MarkdownNode::Callout>();
    blockStart(out);
    QString boxStyle;
    QString titleStyle;
    // Without a tint the callout gets no style attributes, and the dark colour is not even asked
    // for.
    if (const auto tint = calloutTint ? calloutTint(callout->kind) : std::nullopt) {
        const auto dark = calloutTintDark ? calloutTintDark(callout->kind) : std::nullopt;
        // This only sets a custom property, which has no effect until a style rule reads it.
        const QString darkPart = dark ? QLatin1String(";--callout-dark:") + *dark : QString();
        // The two digits appended are an alpha value of about 12 percent, so the tint has to come
        // in the form #RRGGBB: "#FF0000" gives the background "#FF00001F".
        boxStyle = QLatin1String(" style=\"border-left-color:") + *tint + QLatin1String(";background:") + *tint
            + QLatin1String("1F") + darkPart + QLatin1Char('"');
        titleStyle = QLatin1String(" style=\"color:") + *tint + darkPart + QLatin1Char('"');
    }
    out += QLatin1String("<div class=\"callout ") + escapeHTML(callout->kind) + QLatin1Char('"') + boxStyle
        + QLatin1String(">\n");
    out += QLatin1String("<span class=\"callout-title\"") + titleStyle + QLatin1Char('>') + escapeHTML(callout->title)
        + QLatin1String("</span>\n");
    // A callout starts afresh: its paragraphs keep their tags even inside a tight list.
    renderChildren(node, out, false, false);
    blockStart(out);
    out += QLatin1String("</div>\n");
}

void MarkdownHTMLRenderer::renderTable(const MarkdownNode &node, QString &out) const
{
    const QList<MarkdownNode::TableAlignment> alignments = node.kind.as<MarkdownNode::Table>()->alignments;
    blockStart(out);
    out += QLatin1String("<table>\n");
    // The tbody is opened by the first body row and closed only if it was opened, so a table with
    // nothing but a header has none.
    bool bodyStarted = false;
    for (const MarkdownNode &row : node.children) {
        // Null for a child that is not a row, which is then skipped.
        const auto *payload = row.kind.as<MarkdownNode::TableRow>();
        if (!payload)
            continue;
        if (payload->isHeader) {
            out += QLatin1String("<thead>\n");
            renderRow(row, out, QStringLiteral("th"), alignments);
            out += QLatin1String("</thead>\n");
        } else {
            if (!bodyStarted)
                out += QLatin1String("<tbody>\n");
            bodyStarted = true;
            renderRow(row, out, QStringLiteral("td"), alignments);
        }
    }
    if (bodyStarted)
        out += QLatin1String("</tbody>\n");
    out += QLatin1String("</table>\n");
}

void MarkdownHTMLRenderer::renderRow(const MarkdownNode &row, QString &out, const QString &cellTag,
                                     const QList<MarkdownNode::TableAlignment> &alignments) const
{
    out += QLatin1String("<tr>\n");
    for (qsizetype i = 0; i < row.children.size(); ++i) {
        out += QLatin1Char('<') + cellTag;
        // Columns are matched by position, and value() supplies `none` for a cell beyond the end
        // of the list. The opening tag is still unfinished at this point, so each case has to
        // write its ">".
        switch (alignments.value(i, MarkdownNode::TableAlignment::none)) {
        case MarkdownNode::TableAlignment::left: out += QLatin1String(" align=\"left\">"); break;
        case MarkdownNode::TableAlignment::center: out += QLatin1String(" align=\"center\">"); break;
        case MarkdownNode::TableAlignment::right: out += QLatin1String(" align=\"right\">"); break;
        case MarkdownNode::TableAlignment::none: out += QLatin1Char('>'); break;
        }
        renderChildren(row.children[i], out, true, false);
        out += QLatin1String("</") + cellTag + QLatin1String(">\n");
    }
    out += QLatin1String("</tr>\n");
}

void MarkdownHTMLRenderer::renderImage(const QString &url, const QString &alt, QString &out) const
{
    // A policy may replace the source, give a size or ask for the alternative text alone; without
    // one the address is used as it is.
    ImageOutput output = imagePolicy ? imagePolicy(url, alt) : ImageOutput::fromSource(url);
    // The check is made on the policy's result and not on `url`, since the two can differ.
    if (output.altTextOnly || isScriptUrl(output.source, true)) {
        out += QLatin1String("<em>") + escapeHTML(alt) + QLatin1String("</em>");
        return;
    }
    out += QLatin1String("<img src=\"") + escapeHref(output.source) + QLatin1String("\" alt=\"") + escapeHTML(alt)
        + QLatin1Char('"');
    // A size that is not a finite number is left out rather than written as garbage.
    if (output.width && std::isfinite(*output.width))
        out += QStringLiteral(" width=\"%1\"").arg(qint64(std::trunc(*output.width)));
    // Width and height are written independently of each other, and fractions are cut off: 320.9
    // becomes 320.
    if (output.height && std::isfinite(*output.height))
        out += QStringLiteral(" height=\"%1\"").arg(qint64(std::trunc(*output.height)));
    out += QLatin1String(" />");
}
