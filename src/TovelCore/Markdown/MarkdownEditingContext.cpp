/*
 * Tells editing commands whether an offset is in code and which list surrounds it. isCodeBlock()
 * and enclosingListRange() parse the whole text on each call and then walk down the tree.
 * isInsideFence() instead scans lines from a known point and tracks the one fence that may be
 * open, which is cheaper but knows nothing of indented code.
 */
#include "TovelCore/Markdown/MarkdownEditingContext.h"

#include "TovelCore/Markdown/TovelMarkdown.h"

namespace MarkdownEditingContext {

bool containsCode(const QList<MarkdownNode> &nodes, qsizetype offset)
{
    for (const MarkdownNode &node : nodes) {
        // A subtree is skipped when its own range misses the offset, so the search relies on
        // parents covering their children.
        if (!node.range.touches(offset))
            continue;
        if (node.is(MarkdownNode::Type::codeBlock) || containsCode(node.children, offset))
            return true;
    }
    return false;
}

std::optional<MarkdownNode> find(const QList<MarkdownNode> &nodes, qsizetype offset)
{
    for (const MarkdownNode &node : nodes) {
        if (!node.range.contains(offset))
            continue;
        // The children are asked before the node itself, which is what makes the innermost list
        // win.
        if (auto inner = find(node.children, offset))
            return inner;
        if (node.is(MarkdownNode::Type::list))
            return node;
    }
    return std::nullopt;
}

bool isCodeBlock(const QString &text, qsizetype offset)
{
    return containsCode(TovelMarkdown::parse(text).children, offset);
}

std::optional<TextRange> enclosingListRange(const QString &text, qsizetype offset)
{
    if (auto list = find(TovelMarkdown::parse(text).children, offset))
        return list->range;
    return std::nullopt;
}

namespace {

struct Fence {
    QChar character;
    qsizetype run = 0;
};

std::optional<Fence> fenceOf(QStringView trimmed)
{
    if (trimmed.isEmpty() || (trimmed.front() != QLatin1Char('`') && trimmed.front() != QLatin1Char('~')))
        return std::nullopt;
    const QChar character = trimmed.front();
    qsizetype run = 0;
    while (run < trimmed.size() && trimmed[run] == character)
        ++run;
    if (run < 3)
        return std::nullopt;
    return Fence{character, run};
}

} // namespace

bool isInsideFence(const QString &text, qsizetype offset, qsizetype from)
{
    offset = std::clamp<qsizetype>(offset, 0, text.size());
    const qsizetype lineStart = offset == 0 ? 0 : text.lastIndexOf(QLatin1Char('\n'), offset - 1) + 1;
    // The first line has no earlier line that could have opened a fence.
    if (lineStart == 0)
        return false;
    std::optional<Fence> open;
    // `from` is used only if it directly follows a line break and is not past the caret's line;
    // any other value falls back to 0, which costs time but not correctness.
    qsizetype start = from > 0 && from <= lineStart && text.at(from - 1) == u'\n' ? from : 0;
    while (start < lineStart) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0 || end >= lineStart)
            end = lineStart - 1;
        const QStringView trimmed = QStringView(text).mid(start, end - start).trimmed();
        if (const auto fence = fenceOf(trimmed)) {
            // While a fence is open, a fence line either closes it or is content. To close, it
            // needs the same character, at least as long a run and nothing after it: "````" is
            // closed by "`````", but not by "```", "~~~~" or "```` cpp".
            if (!open)
                open = fence;
            else if (fence->character == open->character && fence->run >= open->run && fence->run == trimmed.size())
                open.reset();
        }
        start = end + 1;
    }
    return open.has_value();
}

} // namespace MarkdownEditingContext
