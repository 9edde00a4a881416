#pragma once

#include "Shared/MathReading/MathImage.h"

#include <QColor>
#include <QString>

#include <variant>

enum class MathStyle { display, text };

// Why a formula could not be typeset, in a few words (for tests and logs); the caller leaves the
// formula as its source.
struct MathError
{
    QString reason;
    bool operator==(const MathError &) const = default;
};

using MathTypesetResult = std::variant<MathImage, MathError>;

// Our TeX math typesetter: a bounded subset of TeX laid out on Latin Modern Math by the rules of its
// OpenType MATH table and drawn with Qt. Pure: safe to call from any thread at once.
namespace MathTypesetter {

// The largest side of a typeset formula, in points.
inline constexpr double maxBoxSide = 16384;

// Whether the math fonts' bundle was found and loaded (checked once per process).
bool fontsAvailable();

MathTypesetResult typeset(const QString &latex, qreal fontSize, const QColor &colour, MathStyle style);

} // namespace MathTypesetter
