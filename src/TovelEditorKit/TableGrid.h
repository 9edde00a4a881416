#pragma once

#include "TovelCore/Support/TextRange.h"
#include "TovelText/Color.h"
#include "TovelText/Font.h"

#include <QList>
#include <QString>
#include <optional>

class TextStorage;

// A pipe table in live preview reads as an aligned grid while every character stays: the pipes,
// the spaces around cells and the delimiter row are hidden, one hidden character of each gap
// takes the width that brings the next cell to its column (a cell pad), the header turns bold,
// and every table line carries the row geometry the layout manager draws the grid from.
namespace TableGrid {

// One table line as split into cells.
struct Row {
    TextRange line;             // without its terminator
    QList<qsizetype> pipes;     // the separating pipes, in order (not escaped, not in code)
    QList<TextRange> cells;     // contents, spaces and tabs trimmed; empty at the span's end when blank
    bool hasLeadingPipe = false;
    bool hasTrailingPipe = false;
};

// Lays out the table at `range` (the parsed node's) with `columns` columns. False, with nothing
// written, when it has fewer than two lines, a row has more cells than columns, or it is wider
// than `widthLimit` (a limit of 120 or less is ignored).
bool apply(TextRange range, int columns, TextStorage &storage, const QString &source, const Font &bodyFont, const Color &rule,
           const Color &lines, std::optional<qreal> widthLimit);

Row row(TextRange line, const QString &source);

// What a cell shows in live preview, for measuring: links and wikilinks as their text, without
// emphasis, code and underline marks, escapes undone.
QString visibleText(const QString &text);

// The grid's constants, in points.
inline constexpr qreal extraWidth = 2;
inline constexpr qreal minimumColumnWidth = 24;
inline constexpr qreal columnGap = 18;
inline constexpr qreal outerMargin = 8;
inline constexpr qreal rowSpacing = 4;
inline constexpr qreal smallestHonouredLimit = 120;

} // namespace TableGrid
