#pragma once

#include <QString>
#include <QStringList>

// Where the math fonts' resource bundle ("TovelMath.rcc") is looked for. The typesetter registers
// the first one found; `MarkdownMath` asks once whether there is one at all.
namespace MathBundle {

inline constexpr auto fileName = "TovelMath.rcc";

// The environment variable that, when set, names the only folder searched (an installation that
// keeps the bundle elsewhere, or a check of the missing-bundle path).
inline constexpr auto folderVariable = "TOVEL_MATH_BUNDLE_DIR";

// The candidate files in search order: beside the executable, then in each of the application's
// data folders.
QStringList candidates();

// The first candidate that exists, or empty.
QString path();

} // namespace MathBundle
