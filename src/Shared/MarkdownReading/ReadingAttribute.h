#pragma once

#include <QString>

// Text attribute keys of reading text beyond the ones the text system defines.
namespace ReadingAttribute {
// How a run is presented inline: emphasised 1, strongly emphasised 2, both 3, code 4.
inline const QString inlineIntent = QStringLiteral("inlineIntent");
} // namespace ReadingAttribute
