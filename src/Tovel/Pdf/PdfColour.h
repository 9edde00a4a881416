#pragma once

#include <QColor>
#include <QString>
#include <optional>

namespace PdfColour {

// Six hexadecimal digits RRGGBB, after at most one "#", in either case; none for anything else.
std::optional<QColor> fromTovelHex(const QString &hex);
// What a mark draws in: its colour, or yellow when that does not read.
QColor markColour(const QString &hex);

} // namespace PdfColour
