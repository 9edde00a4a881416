/*
 * Shows Markdown table source as an aligned grid by setting attributes alone; the characters stay
 * as they are. apply() splits each line with row(), measures the cells as visibleText() leaves
 * them, sizes the columns, and then hides the marks and widens single characters to push each cell
 * to its column. Every check that can refuse the table comes before the first write, so a false
 * result leaves the storage untouched. Positions found in the source are used directly in the
 * storage, so the two must have the same offsets.
 */
#include "TovelEditorKit/TableGrid.h"
#include "TovelEditorKit/EditorAttributes.h"
#include "TovelEditorKit/TableRowGeometry.h"

#include "TovelCore/Support/Regex.h"
#include "TovelCore/Support/TextLines.h"
#include "TovelText/ParagraphStyle.h"
#include "TovelText/TextStorage.h"

#include <cmath>

namespace TableGrid {

namespace {

bool isSpaceOrTab(QChar c) { return c == u' ' || c == u'\t'; }

// The line around `position` (U+2028 breaks too), with where its contents end.
TextRange lineContents(const QString &source, qsizetype position, qsizetype *lineEnd)
{
    const TextRange line = TextLines::lineRange(source, position);
    qsizetype contentsEnd = line.end();
    while (contentsEnd > line.location && TextLines::isLineSeparator(source.at(contentsEnd - 1)))
        --contentsEnd;
    *lineEnd = line.end();
    return TextRange::fromBounds(line.location, contentsEnd);
}

// The font stored at the index (clamped to the last character), else the body font.
Font storedFont(const TextStorage &storage, qsizetype index, const Font &bodyFont)
{
    // An empty storage has no last character to clamp to.
    if (storage.length() == 0)
        return bodyFont;
    return storage.attribute(TextAttribute::font, std::clamp<qsizetype>(index, 0, storage.length() - 1)).font().value_or(bodyFont);
}

qreal measure(const QString &source, TextRange cell, const Font &font)
{
    // One font measures the whole cell, on the text without its marks, since these take up no room
    // in the grid.
    return cell.length == 0 ? 0 : font.width(visibleText(source.mid(cell.location, cell.length)));
}

// Holds references, so it must not outlive the apply() call that builds it.
struct Layout {
    TextStorage &storage;
    const QString &source;
    QList<qreal> widths;
    int columns = 0;
};

// Hides each gap around the cells and gives one character of it the width that brings the next
// cell to its column's left edge.
void layGaps(const Layout &layout, const Row &row, const QList<qreal> &measured)
{
    const qsizetype n = row.cells.size();
    QList<TextRange> gaps;
    if (n == 0) {
        gaps.append(row.line);
    } else {
        // There is one gap more than there are cells, and gap k comes just before cell k. An empty
        // cell's range sits right before its closing pipe, so the gaps around it still hold a pipe
        // each.
        gaps.append(TextRange::fromBounds(row.line.location, row.cells.first().location));
        for (qsizetype k = 1; k < n; ++k)
            gaps.append(TextRange::fromBounds(row.cells[k - 1].end(), row.cells[k].location));
        gaps.append(TextRange::fromBounds(row.cells.last().end(), row.line.end()));
    }
    // The room a cell leaves in its column; never negative.
    auto slack = [&](qsizetype cell) { return std::max<qreal>(layout.widths[cell] - measured.value(cell), 0); };
    for (qsizetype k = 0; k < gaps.size(); ++k) {
        const TextRange gap = gaps[k];
        // Without a trailing pipe nothing may follow the last cell, and then no character is there
        // to carry a width.
        if (gap.length <= 0)
            continue;
        layout.storage.addAttribute(EditorAttribute::tovelHiddenMarker, true, gap);
        qreal pad = 0;
        if (k == 0 && n > 0) {
            pad = row.hasLeadingPipe ? outerMargin : 0; // otherwise the head indent stands in
        } else if (k < n) {
            // With a column 50 wide, a cell measuring 30 and a gap of 20, the pad is 20 + 20 = 40,
            // and the next cell starts at its column's edge.
            pad = slack(k - 1) + columnGap;
        } else if (n > 0) {
            // A row with fewer cells than columns makes up the missing ones here, so that it ends
            // at the same right edge as the others.
            pad = slack(n - 1) + outerMargin;
            for (int column = int(n); column < layout.columns; ++column)
                pad += layout.widths[column] + columnGap;
        }
        if (pad <= 0)
            continue;
        qsizetype at = gap.location;
        // The pad goes on the gap's pipe if it has one, else on its first character. Only one
        // character may carry it, or the width would count more than once.
        for (qsizetype pipe : row.pipes) {
            if (pipe >= gap.location && pipe < gap.end()) {
                at = pipe;
                break;
            }
        }
        layout.storage.addAttribute(EditorAttribute::tovelTableCellPad, pad, {at, 1});
    }
}

// A backslash before a pipe is hidden: the pipe shows as cell text.
void hideEscapes(const Layout &layout, TextRange line)
{
    for (qsizetype i = line.location; i + 1 < line.end(); ++i) {
        if (layout.source.at(i) == u'\\' && layout.source.at(i + 1) == u'|') {
            layout.storage.addAttribute(EditorAttribute::tovelHiddenMarker, true, {i, 1});
            ++i;
        }
    }
}

} // namespace

Row row(TextRange line, const QString &source)
{
    // In "| a | b |" the pipes are at 0, 4 and 8, the spans 1–4 and 5–8, and the cells 2–3 and
    // 6–7. A line without pipes is one cell.
    Row row;
    row.line = line;
    bool inCode = false;
    for (qsizetype i = line.location; i < line.end(); ++i) {
        const QChar c = source.at(i);
        // Skipping the next character keeps an escaped pipe as cell text. Backslashes pair up from
        // the left, so after two of them a pipe divides again.
        if (c == u'\\')
            ++i;
        else if (c == u'`')
            inCode = !inCode;
        else if (c == u'|' && !inCode)
            row.pipes.append(i);
    }
    qsizetype first = line.location;
    while (first < line.end() && source.at(first) == u' ')
        ++first;
    qsizetype contentEnd = line.end();
    while (contentEnd > line.location && source.at(contentEnd - 1) == u' ')
        --contentEnd;
    if (!row.pipes.isEmpty()) {
        row.hasLeadingPipe = row.pipes.first() == first;
        // A line holding a single pipe and nothing else would pass both tests; it counts as
        // leading only.
        row.hasTrailingPipe = !(row.pipes.size() == 1 && row.hasLeadingPipe) && row.pipes.last() == contentEnd - 1;
    }

    QList<TextRange> spans;
    qsizetype spanStart = row.hasLeadingPipe ? row.pipes.first() + 1 : line.location;
    for (qsizetype p = 0; p < row.pipes.size(); ++p) {
        if ((p == 0 && row.hasLeadingPipe) || (p == row.pipes.size() - 1 && row.hasTrailingPipe))
            continue;
        spans.append(TextRange::fromBounds(spanStart, row.pipes[p]));
        spanStart = row.pipes[p] + 1;
    }
    spans.append(TextRange::fromBounds(spanStart, row.hasTrailingPipe ? row.pipes.last() : line.end()));
    for (const TextRange span : std::as_const(spans)) {
        qsizetype from = span.location;
        qsizetype to = span.end();
        while (from < to && isSpaceOrTab(source.at(from)))
            ++from;
        while (to > from && isSpaceOrTab(source.at(to - 1)))
            --to;
        // An empty cell is kept with length 0, so that a cell's index remains its column's index.
        row.cells.append(from < to ? TextRange::fromBounds(from, to) : TextRange{span.end(), 0});
    }
    return row;
}

// Links give way to their text, then marks go, then escapes: "**a** [b](c)" becomes "**a** b" and
// then "a b". In the marks pattern the doubled forms stand before the single ones, so that they
// are taken whole.
QString visibleText(const QString &text)
{
    static const Regex links(QStringLiteral(R"(!?\[([^\]]*)\]\([^)]*\))"));
    static const Regex wikilinks(QStringLiteral(R"(\[\[(?:[^\]|]*\|)?([^\]]*)\]\])"));
    static const Regex marks(QStringLiteral(R"((\*\*|__|~~|==|\*|_|`|</?u>))"));
    static const Regex escapes(QStringLiteral(R"(\\(.))"));
    // The grid measures every cell on every keystroke in a table: most cells hold none of the
    // characters a replacement needs, and skip the searches.
    QString shown = text;
    if (shown.contains(u'['))
        shown = links.replace(shown, QStringLiteral("$1"));
    if (shown.contains(QStringLiteral("[[")))
        shown = wikilinks.replace(shown, QStringLiteral("$1"));
    if (std::any_of(shown.begin(), shown.end(), [](QChar c) { return c == u'*' || c == u'_' || c == u'~' || c == u'=' || c == u'`' || c == u'<'; }))
        shown = marks.replace(shown, QString());
    if (shown.contains(u'\\'))
        shown = escapes.replace(shown, QStringLiteral("$1"));
    return shown;
}

bool apply(TextRange range, int columns, TextStorage &storage, const QString &source, const Font &bodyFont, const Color &rule,
           const Color &lines, std::optional<qreal> widthLimit)
{
    const qsizetype end = std::min<qsizetype>(source.size(), range.location + range.length);
    QList<Row> rows;
    for (qsizetype position = std::max<qsizetype>(range.location, 0); position < end;) {
        qsizetype lineEnd = 0;
        const TextRange contents = lineContents(source, position, &lineEnd);
        rows.append(row(TextRange::fromBounds(contents.location, std::max(contents.location, std::min(contents.end(), end))), source));
        // Moves on by at least one character, so the loop ends whatever the line range.
        position = std::max(position + 1, lineEnd);
    }
    if (rows.size() < 2 || columns < 1)
        return false;
    const Font headerFont = storedFont(storage, rows[0].line.location, bodyFont).withWeight(QFont::Bold);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        // Also keeps the column index within `widths` in the measuring loop below. The delimiter
        // line's cells are never laid out, so their number doesn't matter.
        if (r != 1 && rows[r].cells.size() > columns)
            return false;
    }

    // Measure, then size the columns.
    QList<QList<qreal>> measured(rows.size());
    Layout layout{storage, source, QList<qreal>(columns, 0), columns};
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (r == 1)
            continue;
        for (const TextRange cell : std::as_const(rows[r].cells)) {
            // Header cells are measured in the bold font they get later, as the storage doesn't
            // hold it yet.
            const Font font = r == 0 ? headerFont : storedFont(storage, cell.location, bodyFont);
            const qreal width = measure(source, cell, font);
            const qsizetype column = measured[r].size();
            measured[r].append(width);
            layout.widths[column] = std::max(layout.widths[column], std::ceil(width) + extraWidth);
        }
    }
    qreal tableWidth = 2 * outerMargin + (columns - 1) * columnGap;
    for (qreal &width : layout.widths) {
        width = std::max(width, minimumColumnWidth);
        tableWidth += width;
    }
    // A limit at or below smallestHonouredLimit counts as none.
    if (widthLimit && *widthLimit > smallestHonouredLimit && *widthLimit < tableWidth)
        return false;
    QList<qreal> dividers;
    qreal x = outerMargin;
    for (int j = 0; j + 1 < columns; ++j) {
        // x becomes the next column's left edge, and the divider stands half a gap before it. With
        // a margin of 10, a gap of 20 and a first column of 50, x is 80 and the divider 70.
        x += layout.widths[j] + columnGap;
        dividers.append(x - columnGap / 2);
    }

    ParagraphStyle base;
    base.lineSpacing = base.paragraphSpacing = base.paragraphSpacingBefore = 0;
    const bool hasBody = rows.size() > 2;
    auto layRow = [&](qsizetype r, bool header, bool last) {
        const Row &row = rows[r];
        // An empty line has no character to hold an attribute.
        if (row.line.length == 0)
            return;
        ParagraphStyle style = base;
        style.paragraphSpacingBefore = style.paragraphSpacing = rowSpacing;
        // No pipe is there to carry the left margin, so the indent gives it; layGaps() then adds
        // no pad at the start.
        if (!row.hasLeadingPipe)
            style.firstLineHeadIndent = style.headIndent = outerMargin;
        storage.addAttribute(TextAttribute::paragraphStyle, style, row.line);
        if (header)
            storage.addAttribute(TextAttribute::font, headerFont, row.line);
        hideEscapes(layout, row.line);
        storage.addAttribute(EditorAttribute::tovelTableRow, std::make_shared<TableRowGeometry>(dividers, tableWidth, header, last, header, lines),
                             row.line);
        layGaps(layout, row, measured[r]);
    };
    // Without body rows the header is also the table's last row.
    layRow(0, true, !hasBody);
    for (qsizetype r = 2; r < rows.size(); ++r)
        layRow(r, false, r == rows.size() - 1);

    const TextRange delimiter = rows[1].line;
    if (delimiter.length > 0) {
        storage.addAttribute(EditorAttribute::tovelHiddenMarker, true, delimiter);
        storage.addAttributes({{EditorAttribute::tovelEmptyBlockAnchor, true}, {EditorAttribute::tovelTableHeaderRule, rule}},
                              {delimiter.end() - 1, 1});
        ParagraphStyle style = base;
        style.minimumLineHeight = style.maximumLineHeight = 1;
        storage.addAttributes({{TextAttribute::paragraphStyle, style},
                               {TextAttribute::font, Font::systemFont(1)},
                               {EditorAttribute::tovelTableRow, std::make_shared<TableRowGeometry>(dividers, tableWidth, false, false, false, lines)}},
                              delimiter);
    }
    return true;
}

} // namespace TableGrid
