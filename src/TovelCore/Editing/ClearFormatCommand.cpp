/*
 * Builds one replacement that takes inline marks and block prefixes off a selection. The selection
 * is clamped, widened over hidden marks if asked, and then used twice: once against the parsed
 * Markdown nodes and once against the lines it touches. Both passes give ranges in UTF-16 offsets
 * of the untouched text, and nothing is cut until the ranges are sorted and joined. That join has
 * to come first, because both the cutting and the shift of the new selection count each deleted
 * unit once.
 */
#include "TovelCore/Editing/ClearFormatCommand.h"

#include "TovelCore/Editing/BlockFormatCommand.h"
#include "TovelCore/Editing/TovelInlineHTML.h"
#include "TovelCore/Markdown/TovelMarkdown.h"
#include "TovelCore/Support/TextLines.h"

#include <algorithm>

namespace ClearFormatCommand {

namespace {

bool isMarkRun(const MarkdownNode &node)
{
    return node.is(MarkdownNode::Type::strong) || node.is(MarkdownNode::Type::emphasis)
           || node.is(MarkdownNode::Type::strikethrough) || node.is(MarkdownNode::Type::highlight);
}

// The two mark ranges of a run: before its content and after it.
QList<TextRange> markerRanges(const MarkdownNode &node)
{
    // first() and last() need at least one child, so callers check for an empty run beforehand.
    // For "**ab**" at offset 0 the content is 2 to 4, which gives the marks 0 to 2 and 4 to 6.
    const qsizetype innerStart = node.children.first().range.location;
    const qsizetype innerEnd = node.children.last().range.end();
    QList<TextRange> marks;
    if (node.range.location < innerStart)
        marks.append(TextRange::fromBounds(node.range.location, innerStart));
    if (innerEnd < node.range.end())
        marks.append(TextRange::fromBounds(innerEnd, node.range.end()));
    return marks;
}

// Widens the selection to the marks of every run whose content it covers, one level per walk.
TextRange widened(const QString &text, TextRange selection)
{
    // One parse serves every pass, since only the selection grows and the text stays as it is.
    const QList<MarkdownNode> nodes = TovelMarkdown::parse(text).flattened();
    // Repeats until a pass changes nothing, so nested runs are reached in whatever order the nodes
    // come. In "**~~ab~~**" with 4 to 6 selected, the strikethrough widens it to 2 to 8, which
    // then covers the bold content and widens it to 0 to 10.
    for (;;) {
        bool changed = false;
        for (const MarkdownNode &node : nodes) {
            if (!isMarkRun(node) || node.children.isEmpty())
                continue;
            const qsizetype innerStart = node.children.first().range.location;
            const qsizetype innerEnd = node.children.last().range.end();
            if (selection.location <= innerStart && selection.end() >= innerEnd) {
                const TextRange united = selection.united(node.range);
                // A run already inside the selection leaves it unchanged, and that is what lets
                // the loop end.
                if (united != selection) {
                    selection = united;
                    changed = true;
                }
            }
        }
        if (!changed)
            return selection;
    }
}

QList<TextRange> inlineDeletions(const QString &text, TextRange selection)
{
    // A bare caret clears nothing: it stops here, and in blockPrefixDeletions it cannot span a
    // line's content.
    if (selection.isEmpty())
        return {};
    QList<TextRange> deletions;
    for (const MarkdownNode &node : TovelMarkdown::parse(text).flattened()) {
        // The marks have to be selected along with the content. A run that is only partly selected
        // keeps both of its marks, so no single mark is left without its partner.
        if (!selection.contains(node.range))
            continue;
        if (isMarkRun(node)) {
            if (!node.children.isEmpty())
                deletions.append(markerRanges(node));
        } else if (node.is(MarkdownNode::Type::code)) {
            // A code span's range holds its backtick runs.
            qsizetype open = node.range.location;
            while (open < node.range.end() && text.at(open) == u'`')
                ++open;
            // Stopping at `open` keeps the two scans from crossing when the range holds nothing
            // but backticks. For "``a``" they end at 2 and 3, giving the deletions 0 to 2 and 3 to
            // 5.
            qsizetype close = node.range.end();
            while (close > open && text.at(close - 1) == u'`')
                --close;
            if (open > node.range.location && close < node.range.end()) {
                deletions.append(TextRange::fromBounds(node.range.location, open));
                deletions.append(TextRange::fromBounds(close, node.range.end()));
            }
        } else if (node.is(MarkdownNode::Type::htmlInline) && TovelInlineHTML::underlineTag(node.literal)) {
            deletions.append(node.range);
        }
    }
    return deletions;
}

bool isNewline(QChar c)
{
    // Line feed, vertical tab, form feed and carriage return, then next line, line separator and
    // paragraph separator.
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// The block prefixes of the lines of `span` whose whole content lies in the selection.
QList<TextRange> blockPrefixDeletions(const QString &text, TextRange span, TextRange selection)
{
    QList<TextRange> deletions;
    qsizetype start = span.location;
    while (start < span.end()) {
        const TextRange line = TextLines::lineRange(text, TextRange(start, 0));
        // An empty line range would leave `start` where it is and loop forever.
        if (line.length == 0)
            break;
        // The line break is not content, so the selection need not reach over it, and both units
        // of a "\r\n" are skipped.
        qsizetype contentEnd = line.end();
        while (contentEnd > line.location && isNewline(text.at(contentEnd - 1)))
            --contentEnd;
        const qsizetype prefix = BlockFormatCommand::prefixLength(text.mid(line.location, contentEnd - line.location));
        const qsizetype contentStart = line.location + prefix;
        // The prefix itself need not be selected: in a six-unit line with a prefix of 2, selecting
        // 2 to 6 is enough. The deletion can therefore begin before the selection. A line that
        // holds only a prefix keeps it.
        if (prefix > 0 && contentStart < contentEnd && contentStart >= selection.location && selection.end() >= contentEnd)
            deletions.append(TextRange(line.location, prefix));
        start = line.end();
    }
    return deletions;
}

// Deletions sorted, empty ones dropped, overlapping or touching ones joined.
QList<TextRange> merged(QList<TextRange> deletions)
{
    deletions.removeIf([](const TextRange &range) { return range.length <= 0; });
    std::sort(deletions.begin(), deletions.end(), [](TextRange a, TextRange b) { return a.location < b.location; });
    QList<TextRange> result;
    for (const TextRange &range : deletions) {
        // The larger end is kept because a range may lie wholly inside the one before: 0 to 6 and
        // 2 to 3 stay 0 to 6, while 0 to 2 and 1 to 4 become 0 to 4.
        if (!result.isEmpty() && result.last().end() >= range.location)
            result.last() = TextRange::fromBounds(result.last().location, std::max(result.last().end(), range.end()));
        else
            result.append(range);
    }
    return result;
}

// Counts the deleted units in front of an offset; a deletion that straddles it counts only up to
// it. With deletions 0 to 2 and 4 to 6, offset 5 gives 2 + 1 = 3.
qsizetype deletedLength(qsizetype before, const QList<TextRange> &deletions)
{
    qsizetype length = 0;
    for (const TextRange &range : deletions) {
        if (range.end() <= before)
            length += range.length;
        else if (range.location < before)
            length += before - range.location;
    }
    return length;
}

} // namespace

std::optional<InlineWrapCommand::Result> apply(const QString &text, TextRange selection, bool renderedSelection)
{
    const qsizetype length = text.size();
    if (length == 0)
        return std::nullopt;
    const qsizetype s = std::clamp<qsizetype>(selection.location, 0, length);
    // Comparing with the room left after `s` avoids adding location and length, and a negative
    // length becomes an empty selection.
    TextRange range(s, std::max<qsizetype>(std::min(length - s, selection.length), 0));
    if (renderedSelection && range.length > 0)
        range = widened(text, range);

    // Taken after the widening, so that marks added to the selection also lie inside the replaced
    // lines.
    const TextRange span = TextLines::lineRange(text, range);
    QList<TextRange> deletions = inlineDeletions(text, range);
    deletions += blockPrefixDeletions(text, span, range);
    deletions = merged(deletions);
    if (deletions.isEmpty())
        return std::nullopt;

    QString replacement = span.of(text);
    // Going backwards keeps the offsets of the earlier deletions valid. They count from the start
    // of the text, hence the subtraction of the span's start.
    for (auto it = deletions.crbegin(); it != deletions.crend(); ++it)
        replacement.remove(it->location - span.location, it->length);
    // Each end moves left by what was deleted before it. With all of "**ab**" selected, the end
    // goes from 6 to 6 - 4 = 2, so "ab" stays selected.
    const qsizetype start = range.location - deletedLength(range.location, deletions);
    const qsizetype end = range.end() - deletedLength(range.end(), deletions);
    return InlineWrapCommand::Result{replacement, span, TextRange(start, std::max<qsizetype>(end - start, 0))};
}

} // namespace ClearFormatCommand
