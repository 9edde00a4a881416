#pragma once

#include "MarkdownRenderer.h"

#include "TovelCore/Markdown/MarkdownNode.h"

namespace MarkdownRenderer {

// Line numbers of source offsets. A note's blocks are placed in source order, so each offset is
// counted on from the one asked before instead of from the start of the note.
class SourceLines {
public:
    explicit SourceLines(const QString &source) : m_source(source) {}
    int lineOf(qsizetype offset);

private:
    const QString &m_source;
    qsizetype m_offset = 0;
    int m_line = 0;
};

// The running output of one node-to-block pass: each block with the source offset it came from.
struct Emitter {
    std::vector<Block> blocks;
    QList<qsizetype> locations;
    qsizetype location = 0;
    SourceLines *lines = nullptr;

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
                                    const QString &source, bool allowsRelativeLinks, SourceLines &lines);

} // namespace MarkdownRenderer
