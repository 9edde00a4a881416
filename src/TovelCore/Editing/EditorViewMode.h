#pragma once

#include <QList>
#include <QString>
#include <optional>

// How the selected note is shown: live preview, the rendered reading view, or plain Markdown.
enum class EditorViewMode { write, read, source };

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
