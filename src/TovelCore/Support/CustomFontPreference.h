#pragma once

#include <QString>
#include <functional>
#include <optional>

// The rules for the custom font family the user may name in place of a built-in editor face. The
// editor and the reading view share one stored family.
namespace CustomFontPreference {

inline const QString familyKey = QStringLiteral("TovelEditorFontFamily");

// The stored name trimmed of whitespace and line breaks; nothing when that leaves nothing.
std::optional<QString> stored(const std::optional<QString> &raw);

// The trimmed name when there is one and `isInstalled` accepts it.
std::optional<QString> effective(const std::optional<QString> &raw,
                                 const std::function<bool(const QString &)> &isInstalled);

// The reading view's family: none when the reading view has a face of its own.
std::optional<QString> reading(const std::optional<QString> &family, bool readerFaceChosen);

} // namespace CustomFontPreference
