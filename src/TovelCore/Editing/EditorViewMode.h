#pragma once

#include "TovelCore/Editing/FormatItem.h"

#include <QList>
#include <QString>
#include <optional>

namespace EditorViewModes {
// write, read, source.
const QList<EditorViewMode> &allCases();
QString rawValue(EditorViewMode mode);
// Exactly one of the three raw values ("write", "read", "source"); any other text gives nothing.
std::optional<EditorViewMode> fromRawValue(const QString &raw);
// The name users see: "Write", "Read", "Source".
QString label(EditorViewMode mode);
// The digit that selects the mode together with Ctrl.
QString menuKey(EditorViewMode mode);
inline bool isEditable(EditorViewMode mode) { return mode != EditorViewMode::read; }
inline bool rendersMarkdown(EditorViewMode mode) { return mode != EditorViewMode::source; }
inline bool isMonospaced(EditorViewMode mode) { return mode == EditorViewMode::source; }
inline bool showsLineNumbers(EditorViewMode mode) { return isMonospaced(mode); }
} // namespace EditorViewModes
