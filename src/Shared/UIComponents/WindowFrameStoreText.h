#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>

// The text forms window frames are kept in the preferences: a frame as "{{x, y}, {width, height}}"
// and a size as "{width, height}". Whole numbers are written without a decimal point and fractions
// with the fewest digits that read back to the same double, so a frame survives a round trip.
namespace WindowFrameText {

QString fromRect(const QRectF &frame);
QString fromSize(const QSizeF &size);
// The frame written in `text`; the zero rectangle for a text of any other shape, and for numbers
// that are not finite, so such a text never reaches a window.
QRectF toRect(const QString &text);
// One number in the form above.
QString number(double value);
// Seconds the way a double prints in its shortest form, keeping ".0" on whole numbers ("2.0").
QString seconds(double value);

} // namespace WindowFrameText
