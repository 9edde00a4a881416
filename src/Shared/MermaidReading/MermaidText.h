#pragma once

#include "TovelText/Font.h"

#include <QFontMetricsF>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

// The one text measure of every diagram layout and painter. One scene point is one
// device-independent pixel; fonts are measured against a 96-dpi image, so the screen's resolution
// never enters and fractional sizes survive.
namespace MermaidText {

// The system font at `size` scene points, semibold when `bold`.
Font systemFont(qreal size, bool bold = false);

// A 1 × 1 image at 96 dpi: the device every diagram font is measured and drawn against.
QImage referenceDevice();
// The font's metrics on the reference device.
QFontMetricsF metrics(const Font &font);
// `font` resolved for the reference device into font data of its own. Qt resolves a font for a
// device of the same resolution into the caller's shared data, which other threads may be measuring
// or drawing with; passing through 72 dpi on the way to 96 makes a copy whatever the font was made for.
QFont privateReferenceFont(const QFont &font);
// ceil(ascent + descent + leading) + 2: the distance between the tops of two label lines.
qreal pitch(const QFontMetricsF &metrics);
qreal pitch(const Font &font);

// The widest line rounded up to a whole point, and the number of lines (at least one) times the
// pitch. Lines are separated by "\n".
QSizeF size(const QString &text, const Font &font);

// A text's lines, the width of each, and its size as `size` gives it: for a painter that measures
// once and then places every line.
struct Measured {
    QStringList lines;
    QList<qreal> widths;
    QSizeF size;
};
Measured measure(const QString &text, const QFontMetricsF &metrics);
// The same from widths remembered for the life of the process: each distinct line is measured once
// per font, whichever thread asks. `size` measures this way.
Measured measure(const QString &text, const Font &font);

// Greedy word wrap, paragraph by paragraph: words split at spaces only, a word wider than `width`
// stands alone on its line, an empty paragraph stays an empty line.
QString wrap(const QString &text, const Font &font, qreal width);

} // namespace MermaidText
