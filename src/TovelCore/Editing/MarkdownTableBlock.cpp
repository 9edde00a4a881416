/*
 * Finds the table around a line by growing a run of pipe lines both ways, then checking its second
 * line and its surroundings.
 */
#include "TovelCore/Editing/MarkdownTable.h"

#include "TovelCore/Markdown/MarkdownEditingContext.h"

namespace MarkdownTableBlock {

std::optional<LineRange> range(qsizetype line, const QStringList &lines)
{
    if (line < 0 || line >= lines.size() || !MarkdownTable::isTableRow(lines.at(line)))
        return std::nullopt;
    qsizetype start = line;
    while (start > 0 && MarkdownTable::isTableRow(lines.at(start - 1)))
        --start;
    qsizetype end = line + 1;
    while (end < lines.size() && MarkdownTable::isTableRow(lines.at(end)))
        ++end;
    // A run of one line has no room for a delimiter row.
    if (start + 1 >= end || !MarkdownTable::isDelimiterRow(lines.at(start + 1)))
        return std::nullopt;

    // Each line adds one for the line feed lost in splitting, so the offset fits the rejoined text
    // below; it ends on the table's first non-blank character.
    qsizetype offset = 0;
    for (qsizetype i = 0; i < start; ++i)
        offset += lines.at(i).size() + 1;
    const QString &first = lines.at(start);
    for (qsizetype i = 0; i < first.size() && (first.at(i) == u' ' || first.at(i) == u'\t'); ++i)
        ++offset;
    if (MarkdownEditingContext::isCodeBlock(lines.join(QLatin1Char('\n')), offset))
        return std::nullopt;
    return LineRange{start, end};
}

} // namespace MarkdownTableBlock
