#pragma once

#include "TovelCore/Daily/TemplateTokens.h"

#include <QString>

// A captured piece of text as one line of a note, written with a user-chosen line format, and the
// appending of such a line to the end of a note.
namespace QuickCapture {

// "TovelCaptureFormat" falls back to this: a list item that starts with the time of capture.
inline const QString defaultFormat = QStringLiteral("- {{time}} {{text}}");
inline const QString formatKey = QStringLiteral("TovelCaptureFormat");

// The rendered line: `format` with its template tokens expanded from `context` and "{{text}}"
// replaced by the trimmed text. With `keepingLinesInItem` and a bullet format, later lines of a
// multi-line text are indented to stay inside the list item. Empty when the text is blank.
QString line(const QString &text, const QString &format, const TemplateTokens::Context &context,
             bool keepingLinesInItem = false);

// `noteText` with `line` added at its end after exactly one line feed, and a line feed after it.
QString appended(const QString &line, const QString &noteText);

} // namespace QuickCapture
