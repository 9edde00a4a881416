#pragma once

#include "TovelCore/Markdown/MarkdownNode.h"
#include "common/QtPrinters.h"

#include <QString>

// Helpers shared by the Markdown tests.
namespace MarkdownTestSupport {

inline QString u(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// The first node of the given type, depth first; a default `document` node when there is none.
inline MarkdownNode first(const MarkdownNode &tree, MarkdownNode::Type type)
{
    std::optional<MarkdownNode> found;
    tree.forEachNode([&](const MarkdownNode &node) {
        if (!found && node.is(type))
            found = node;
    });
    return found.value_or(MarkdownNode());
}

inline QList<MarkdownNode> all(const MarkdownNode &tree, MarkdownNode::Type type)
{
    QList<MarkdownNode> nodes;
    tree.forEachNode([&](const MarkdownNode &node) {
        if (node.is(type))
            nodes.append(node);
    });
    return nodes;
}

// The source text under a node's range.
inline QString sourceOf(const MarkdownNode &node, const QString &text)
{
    return node.range.of(text);
}

} // namespace MarkdownTestSupport
