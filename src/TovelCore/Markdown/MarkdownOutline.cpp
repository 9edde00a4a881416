/*
 * Builds a flat heading list by parsing the text anew on each call and scanning only the
 * document's direct children.
 */
#include "TovelCore/Markdown/MarkdownOutline.h"

#include "TovelCore/Markdown/TovelMarkdown.h"

namespace MarkdownOutline {

QList<MarkdownOutlineItem> items(const QString &text, qsizetype sourceOffset)
{
    QList<MarkdownOutlineItem> items;
    const MarkdownNode document = TovelMarkdown::parse(text);
    for (const MarkdownNode &node : document.children) {
        const auto *heading = node.kind.as<MarkdownNode::Heading>();
        if (!heading)
            continue;
        // Trimmed before the empty check, so a heading of only whitespace gets the placeholder
        // too.
        QString title = node.plainText().trimmed();
        if (title.isEmpty())
            title = QStringLiteral("Untitled heading");
        // The size before appending is the id, so skipped blocks leave no gaps.
        items.append({int(items.size()), heading->level, title, node.range.shifted(sourceOffset)});
    }
    return items;
}

} // namespace MarkdownOutline
