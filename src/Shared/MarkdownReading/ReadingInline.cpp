#include "ReadingInline.h"

#include "ReadingAttribute.h"

#include "TovelText/TextAttributes.h"

#include <QUrl>

namespace MarkdownRenderer {

namespace {
struct InlineStyle {
    bool emphasis = false;
    bool strong = false;
    bool strikethrough = false;
    std::optional<QUrl> link;
    bool allowsRelativeLinks = false;
};

QUrl internalUrl(const QString &prefix, const QString &name)
{
    return QUrl(prefix + QString::fromLatin1(QUrl::toPercentEncoding(name, "/")), QUrl::StrictMode);
}

std::optional<QUrl> linkUrl(const QString &destination, bool allowsRelativeLinks)
{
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
    if (code)
        attributes.insert(ReadingAttribute::inlineIntent, 4);
    else if (style.emphasis || style.strong)
        attributes.insert(ReadingAttribute::inlineIntent, (style.emphasis ? 1 : 0) + (style.strong ? 2 : 0));
    if (style.strikethrough && !code)
        attributes.insert(TextAttribute::strikethroughStyle, 1);
    if (style.link)
        attributes.insert(TextAttribute::link, *style.link);
    out.append(AttributedString(text, attributes));
}

void render(AttributedString &out, const QList<MarkdownNode> &nodes, const InlineStyle &style)
{
    for (const MarkdownNode &node : nodes) {
        InlineStyle inner = style;
        switch (node.type()) {
        case MarkdownNode::Type::text:
        case MarkdownNode::Type::htmlInline:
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
        case MarkdownNode::Type::link:
            if (const auto *link = node.kind.as<MarkdownNode::Link>())
                inner.link = linkUrl(link->url, style.allowsRelativeLinks);
            render(out, node.children, inner);
            break;
        case MarkdownNode::Type::image:
            appendText(out, node.plainText(), style);
            break;
        case MarkdownNode::Type::wikilink:
            if (const auto *wikilink = node.kind.as<MarkdownNode::Wikilink>()) {
                inner.link = internalUrl(QStringLiteral("tovel://note/"), wikilink->target);
                appendText(out, wikilink->display.isEmpty() ? wikilink->target : wikilink->display, inner);
            }
            break;
        case MarkdownNode::Type::tag:
            if (const auto *tag = node.kind.as<MarkdownNode::Tag>()) {
                inner.link = internalUrl(QStringLiteral("tovel://tag/"), tag->name);
                appendText(out, u'#' + tag->name, inner);
            }
            break;
        default:
            render(out, node.children, style);
            break;
        }
    }
}

QString plainBlockText(const Block &block)
{
    return std::visit(
        [](const auto &payload) -> QString {
            using T = std::decay_t<decltype(payload)>;
            if constexpr (requires { payload.text; })
                return payload.text.string();
            else if constexpr (std::is_same_v<T, Blocks::CodeBlock>)
                return payload.code;
            else if constexpr (std::is_same_v<T, Callout>)
                return payload.title;
            else if constexpr (std::is_same_v<T, Blocks::Quote> || std::is_same_v<T, Blocks::Indented>)
                return blockText(payload.blocks).string();
            else if constexpr (std::is_same_v<T, Details>)
                return payload.summary.string();
            else if constexpr (std::is_same_v<T, Blocks::Image>)
                return payload.alt;
            else
                return QString();
        },
        block.value);
}
} // namespace

AttributedString inlineText(const QList<MarkdownNode> &nodes, bool allowsRelativeLinks)
{
    AttributedString out;
    InlineStyle style;
    style.allowsRelativeLinks = allowsRelativeLinks;
    render(out, nodes, style);
    return out;
}

AttributedString blockText(const std::vector<Block> &blocks)
{
    QStringList lines;
    for (const Block &block : blocks)
        lines.append(plainBlockText(block));
    return AttributedString(lines.join(u'\n'));
}

} // namespace MarkdownRenderer
