#pragma once

#include <QString>
#include <optional>

class Preferences;

// The width of the text column the user chose, in points at the standard size of 15.
namespace TovelTextWidth {

inline const QString key = QStringLiteral("TovelTextWidth");
constexpr qreal fallback = 640;

// The stored width, or infinity for an unlimited column: 640 when missing or not a number, the
// earlier scale's 600 and 700 as 560 and 640, zero or below unlimited.
qreal current(const Preferences &defaults);
// The column for an editor face name (an unknown one is sans), the stored custom family and a
// font size: the stored width scaled by size / 15 and by the typeface's width factor, rounded
// half away from zero; infinity when unlimited.
qreal measure(const QString &face, const std::optional<QString> &family, qreal size, const Preferences &defaults);

} // namespace TovelTextWidth
