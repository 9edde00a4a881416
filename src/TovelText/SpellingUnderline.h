#pragma once

#include <QString>

// The spell checker's squiggle, in temporary attributes only: keys of its own, so that another
// painter of temporary underlines (the writing aids) neither hides nor wipes it.
namespace TextAttribute {
inline const QString spellingUnderlineStyle = QStringLiteral("tovel.spellingUnderlineStyle");
inline const QString spellingUnderlineColor = QStringLiteral("tovel.spellingUnderlineColor");
} // namespace TextAttribute
