#pragma once

#include "MarkdownRenderer.h"

#include "TovelCore/Markdown/MarkdownNode.h"

namespace MarkdownRenderer {

// The running output of one node-to-block pass: each block with the source offset it came from.
struct Emitter {
    std::vector<Block> blocks;
    QList<qsizetype> locations;
    qsizetype location = 0;

    void at(const MarkdownNode &node)
    {
        if (node.range.location >= 0)
            location = node.range.location;
    }
    void add(Block block)
    {
        blocks.push_back(std::move(block));
        locations.append(location);
    }
};

struct RenderedBlock {
    Block block;
    QList<AnchorTarget> anchors;
    qsizetype location = 0;
};

// The blocks of one ordinary node (no HTML containers), at a list indent.
void appendBlocks(const MarkdownNode &node, Emitter &emitter, int indent, const QString &source, bool allowsRelativeLinks);
// The blocks of sibling nodes with HTML details, indented divs and anchors recognised.
QList<RenderedBlock> renderedBlocks(QList<MarkdownNode>::const_iterator first, QList<MarkdownNode>::const_iterator last,
                                    const QString &source, bool allowsRelativeLinks);

} // namespace MarkdownRenderer
