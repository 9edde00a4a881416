/*
 * Turns Markdown into attributed text for reading: inline runs, table cells and plain-looking
 * summaries of blocks. Source text is parsed into nodes, and a recursive walk carries the current
 * style down the tree, writing a run wherever it reaches something to show. A lone paragraph takes
 * the inline path directly, while other documents go block by block with line feeds between the
 * pieces. Table cells lose their bar escapes before parsing, so that step has to stay first.
 * Summaries start from already built blocks instead and join their text, descending into the
 * nested ones.
 */
#include "ReadingInline.h"

#include "ReadingAttribute.h"

#include "Shared/Themes/ZanthTheme.h"
#include "TovelCore/Editing/TovelInlineHTML.h"
#include "TovelCore/Markdown/TovelMarkdown.h"
#include "TovelCore/Support/Regex.h"
#include "TovelText/TextAttributes.h"

#include <QUrl>

namespace MarkdownRenderer {

namespace {
// The style in force at one point of the walk. It is passed by value, so what a nested node
// switches on ends with that node, and nested styles add up: strong inside emphasis has both flags
// set. The relative link permission travels along unchanged.
struct InlineStyle {
    bool emphasis = false;
    bool strong = false;
    bool strikethrough = false;
    bool highlighted = false;
    bool underlined = false;
    bool accent = false;
    std::optional<QUrl> link;
    bool allowsRelativeLinks = false;
};

QUrl internalUrl(const QString &prefix, const QString &name)
{
    // Percent-encoding keeps characters such as # and ? in the name from starting a fragment or
    // query, while slashes stay as path separators: "a b/c#d" becomes "a%20b/c%23d". The encoded
    // bytes are ASCII, so reading them as Latin-1 loses nothing.
    return QUrl(prefix + QString::fromLatin1(QUrl::toPercentEncoding(name, "/")), QUrl::StrictMode);
}

// Decides whether a written destination may become a link. It passes with a scheme, as a fragment
// such as "#top", or when relative links are allowed; "notes.md" otherwise yields nothing, as does
// an empty or invalid destination.
std::optional<QUrl> linkUrl(const QString &written, bool allowsRelativeLinks)
{
    const QString destination = trimmedBlanks(written);
    const QUrl url(destination, QUrl::StrictMode);
    if (!url.isValid() || destination.isEmpty())
        return std::nullopt;
    if (!url.scheme().isEmpty() || destination.startsWith(u'#') || allowsRelativeLinks)
        return url;
    return std::nullopt;
}

void appendText(AttributedString &out, const QString &text, const InlineStyle &style, bool code = false)
{
    if (text.isEmpty())
        return;
    TextAttributes attributes;
    // Code takes its own font and background and ignores the surrounding emphasis, highlight and
    // colours; only the link below still applies to it.
    if (code) {
        attributes.insert(TextAttribute::font, Font::monospacedFont(13));
        attributes.insert(ReadingAttribute::inlineIntent, 4);
        attributes.insert(TextAttribute::backgroundColor, Color(QColor(Qt::gray)).withAlpha(0.15));
    } else {
        // Strong is tested first because its branch also covers the combination: strong with
        // emphasis gives a demibold italic font and intent 3. Text with neither gets no font
        // attribute here.
        if (style.strong) {
            attributes.insert(TextAttribute::font,
                              ZanthTheme::readingBodyFont().withWeight(QFont::DemiBold).withItalic(style.emphasis));
            attributes.insert(ReadingAttribute::inlineIntent, style.emphasis ? 3 : 2);
        } else if (style.emphasis) {
            attributes.insert(TextAttribute::font, ZanthTheme::readingBodyFont().withItalic(true));
            attributes.insert(ReadingAttribute::inlineIntent, 1);
        }
        if (style.strikethrough) {
            attributes.insert(TextAttribute::strikethroughStyle, 1);
            attributes.insert(TextAttribute::foregroundColor, ZanthTheme::textSecondary());
        }
        if (style.underlined)
            attributes.insert(TextAttribute::underlineStyle, 1);
        if (style.highlighted)
            attributes.insert(TextAttribute::backgroundColor, ZanthTheme::tovelAccent().withAlpha(0.22));
        // Uses the same key as the strikethrough colour above, so the order of the two inserts
        // matters for a struck-out link.
        if (style.accent)
            attributes.insert(TextAttribute::foregroundColor, ZanthTheme::tovelAccent());
    }
    if (style.link)
        attributes.insert(TextAttribute::link, *style.link);
    out.append(AttributedString(text, attributes));
}

// An anchor tag with exactly one attribute, id or name. Group 1 is the attribute's name; the value
// lands in group 2 when double-quoted, 3 when single-quoted and 4 when unquoted. Code reading the
// match relies on this numbering.
const QString anchorAttribute = QStringLiteral(
    "<a\\s+(id|name)\\s*=\\s*(?:\"([^\"<>]*)\"|'([^'<>]*)'|([^\\s\"'=<>`]+))\\s*>");

const Regex &emptyAnchorPattern()
{
    static const Regex pattern(anchorAttribute + QStringLiteral("\\s*</a\\s*>"), Regex::CaseInsensitive);
    return pattern;
}
const Regex &openingAnchorPattern()
{
    static const Regex pattern(anchorAttribute, Regex::CaseInsensitive);
    return pattern;
}

bool isLineBreakTag(const QString &html)
{
    static const Regex pattern(QStringLiteral("^<br\\s*/?>$"), Regex::CaseInsensitive);
    return pattern.firstMatch(html).has_value();
}

// Appends the nodes to the output in order, recursing into containers. Changes to the style
// parameter itself reach the later siblings at this level, but not the caller.
void render(AttributedString &out, const QList<MarkdownNode> &nodes, InlineStyle style)
{
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const MarkdownNode &node = nodes[i];
        if (node.is(MarkdownNode::Type::htmlInline)) {
            // An anchor split into an opening and a directly following closing node marks a place
            // and shows nothing. The extra increment skips the closing node too. An opening tag
            // followed by anything else is not dropped here.
            if (openingAnchorTarget(node.literal, false) && i + 1 < nodes.size()
                && nodes[i + 1].is(MarkdownNode::Type::htmlInline) && isClosingAnchor(nodes[i + 1].literal)) {
                ++i;
                continue;
            }
            // Underline tags are siblings of the text they affect, not its parents, so they switch
            // the running style: in "a <u>b</u> c" only "b" is underlined. The copy for nested
            // nodes is taken after this, so it sees the change.
            if (const auto on = TovelInlineHTML::underlineTag(node.literal)) {
                style.underlined = *on;
                continue;
            }
        }
        InlineStyle inner = style;
        switch (node.type()) {
        case MarkdownNode::Type::htmlInline:
            // A break tag becomes a line feed and a complete empty anchor vanishes; other tags are
            // shown as written.
            if (isLineBreakTag(node.literal))
                appendText(out, QStringLiteral("\n"), style);
            else if (!openingAnchorTarget(node.literal, true))
                appendText(out, node.literal, style);
            break;
        case MarkdownNode::Type::text:
        case MarkdownNode::Type::customInline:
        case MarkdownNode::Type::unknown:
            appendText(out, node.literal, style);
            break;
        case MarkdownNode::Type::softBreak:
            appendText(out, QStringLiteral(" "), style);
            break;
        case MarkdownNode::Type::lineBreak:
            appendText(out, QStringLiteral("\n"), style);
            break;
        case MarkdownNode::Type::code:
            appendText(out, node.literal, style, true);
            break;
        case MarkdownNode::Type::emphasis:
            inner.emphasis = true;
            render(out, node.children, inner);
            break;
        case MarkdownNode::Type::strong:
            inner.strong = true;
            render(out, node.children, inner);
            break;
        case MarkdownNode::Type::strikethrough:
            inner.strikethrough = true;
            render(out, node.children, inner);
            break;
        case MarkdownNode::Type::highlight:
            inner.highlighted = true;
            render(out, node.children, inner);
            break;
        case MarkdownNode::Type::link:
            // The accent is set before the destination is judged, so a link whose destination is
            // refused still looks like one but carries no link attribute.
            inner.accent = true;
            if (const auto *link = node.kind.as<MarkdownNode::Link>()) {
                if (auto url = linkUrl(link->url, style.allowsRelativeLinks))
                    inner.link = url;
            }
            render(out, node.children, inner);
            break;
        case MarkdownNode::Type::image:
            appendText(out, node.plainText(), style);
            break;
        case MarkdownNode::Type::wikilink:
            if (const auto *wikilink = node.kind.as<MarkdownNode::Wikilink>()) {
                // The display text is optional: without it the target is shown, and the address is
                // built from the target either way.
                inner.accent = true;
                inner.link = internalUrl(QStringLiteral("tovel://note/"), wikilink->target);
                appendText(out, wikilink->display.isEmpty() ? wikilink->target : wikilink->display, inner);
            }
            break;
        case MarkdownNode::Type::tag:
            if (const auto *tag = node.kind.as<MarkdownNode::Tag>()) {
                inner.accent = true;
                inner.link = internalUrl(QStringLiteral("tovel://tag/"), tag->name);
                appendText(out, u'#' + tag->name, inner);
            }
            break;
        default: {
            // Other node types are tried as containers first. If their children added nothing, the
            // length is unchanged and the node's own literal is shown instead.
            const qsizetype before = out.length();
            render(out, node.children, style);
            if (out.length() == before)
                appendText(out, node.literal, style);
            break;
        }
        }
    }
}

// Picks a block's summary text by its payload type, at compile time. A payload with a text member
// is caught first, so the later branches only see those without one. Quotes and indented blocks
// recurse through the summary of their children; types not handled give an empty piece, which the
// caller skips.
AttributedString summaryPiece(const Block &block)
{
    return std::visit(
        [](const auto &payload) -> AttributedString {
            using T = std::decay_t<decltype(payload)>;
            if constexpr (requires { payload.text; })
                return payload.text;
            else if constexpr (std::is_same_v<T, Blocks::CodeBlock>)
                return AttributedString(payload.code);
            else if constexpr (std::is_same_v<T, Callout>)
                return payload.body;
            else if constexpr (std::is_same_v<T, Blocks::Quote> || std::is_same_v<T, Blocks::Indented>)
                return summary(payload.blocks);
            else if constexpr (std::is_same_v<T, Details>) {
                AttributedString piece = payload.summary;
                const AttributedString children = summary(payload.children);
                // The line feed goes in only between two non-empty parts, so a missing summary or
                // empty body leaves no blank line.
                if (children.length() > 0) {
                    if (piece.length() > 0)
                        piece.append(AttributedString(QStringLiteral("\n")));
                    piece.append(children);
                }
                return piece;
            } else
                return {};
        },
        block.value);
}
} // namespace

// Strips spaces and tabs only, leaving line feeds in place. For blank-only text the first loop
// moves the start up to the end, and the result is empty.
QString trimmedBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(start, end - start);
}

bool isClosingAnchor(const QString &html)
{
    static const Regex pattern(QStringLiteral("^</a\\s*>$"), Regex::CaseInsensitive);
    return pattern.firstMatch(html.trimmed()).has_value();
}

// Reads the target from an anchor tag, either the opening tag alone or, with emptyElement, the
// whole element with its closing tag. For "<a NAME='top'>" it returns "top" with the flag for a
// name attribute set.
std::optional<AnchorTarget> openingAnchorTarget(const QString &html, bool emptyElement)
{
    const QString tag = html.trimmed();
    const Regex &pattern = emptyElement ? emptyAnchorPattern() : openingAnchorPattern();
    const auto match = pattern.firstMatch(tag);
    // The pattern is not tied to the ends of the text, so the match must be checked to span the
    // whole tag; "<a id=x>more" is refused.
    if (!match || match->range().location != 0 || match->range().end() != tag.size())
        return std::nullopt;
    QString value;
    for (int group : {2, 3, 4}) {
        if (match->range(group)) {
            value = match->captured(tag, group);
            break;
        }
    }
    // Character references are not decoded here, so a value holding an ampersand is refused along
    // with an empty one.
    if (value.isEmpty() || value.contains(u'&'))
        return std::nullopt;
    return AnchorTarget{value, match->captured(tag, 1).toLower() == u"name"};
}

AttributedString inlineText(const QList<MarkdownNode> &nodes, bool allowsRelativeLinks)
{
    AttributedString out;
    InlineStyle style;
    style.allowsRelativeLinks = allowsRelativeLinks;
    render(out, nodes, style);
    return out;
}

// Flattens block nodes into one text. List items are led by a bullet, and the inline children of
// an item's blocks are gathered into a single run of nodes: a lone list of a and b reads "• a",
// then "• b" on the next line.
AttributedString blockText(const QList<MarkdownNode> &nodes, bool allowsRelativeLinks)
{
    const AttributedString lineFeed(QStringLiteral("\n"));
    AttributedString out;
    for (const MarkdownNode &node : nodes) {
        if (out.length() > 0)
            out.append(lineFeed);
        if (node.is(MarkdownNode::Type::list)) {
            for (const MarkdownNode &item : node.children) {
                if (out.length() > 0)
                    out.append(lineFeed);
                out.append(AttributedString(QStringLiteral("\u2022 ")));
                QList<MarkdownNode> inner;
                for (const MarkdownNode &child : item.children)
                    inner += child.children;
                out.append(inlineText(inner, allowsRelativeLinks));
            }
        } else if (node.is(MarkdownNode::Type::codeBlock)) {
            // One final line feed is dropped, since the separator before the next block supplies
            // its own. The code is appended without attributes, unlike inline code.
            out.append(AttributedString(node.literal.endsWith(u'\n') ? node.literal.chopped(1) : node.literal));
        } else if (node.is(MarkdownNode::Type::heading) || node.is(MarkdownNode::Type::paragraph)) {
            out.append(inlineText(node.children, allowsRelativeLinks));
        } else {
            // Wrapping the node in a list of its own lets the inline walk handle it, including its
            // fallback to the literal.
            out.append(inlineText(QList<MarkdownNode>{node}, allowsRelativeLinks));
        }
    }
    return out;
}

AttributedString inlineText(const QString &markdown, bool allowsRelativeLinks)
{
    const MarkdownNode document = TovelMarkdown::parse(markdown);
    if (document.children.size() == 1 && document.children.first().is(MarkdownNode::Type::paragraph))
        return inlineText(document.children.first().children, allowsRelativeLinks);
    return blockText(document.children, allowsRelativeLinks);
}

QString unescapingPipes(const QString &text)
{
    if (!text.contains(QStringLiteral("\\|")))
        return text;
    QString copy = text;
    return copy.replace(QStringLiteral("\\|"), QStringLiteral("|"));
}

// The bar escapes belong to the table syntax, so they go before the inline parse. Inside a code
// span Markdown would keep the backslash, and "x\|y" would show it.
AttributedString tableCell(const QString &cell, bool allowsRelativeLinks)
{
    return inlineText(unescapingPipes(cell), allowsRelativeLinks);
}

// Looks at the link attribute and not the accent colour, so a cell whose only link was refused
// does not count as holding one.
bool containsLink(const AttributedString &text)
{
    for (qsizetype run = 0; run < text.runCount(); ++run) {
        if (text.runAttributes(run).value(TextAttribute::link).isValid())
            return true;
    }
    return false;
}

// Joins the blocks' pieces with single line feeds. Empty pieces are passed over before the
// separator is added, so blocks without text leave no gap.
AttributedString summary(const std::vector<Block> &blocks)
{
    AttributedString out;
    for (const Block &block : blocks) {
        const AttributedString piece = summaryPiece(block);
        if (piece.length() == 0)
            continue;
        if (out.length() > 0)
            out.append(AttributedString(QStringLiteral("\n")));
        out.append(piece);
    }
    return out;
}

} // namespace MarkdownRenderer
