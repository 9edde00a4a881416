#pragma once

#include "TovelCore/Editing/EditorEdit.h"
#include "TovelCore/Support/TextRange.h"

#include <QString>
#include <optional>

// Word-processor behaviour for prose in a Markdown note. Paragraphs are separated by blank lines;
// a hard line break inside a paragraph is a backslash at the end of a line (two or more trailing
// spaces are recognised as one too). A line ending is LF or CR LF; a lone CR does not count.
//
// The key rules take the whole text and a UTF-16 selection and return the edit to apply, or
// nothing when the key should do its plain work. They never write inside fenced code, display
// math or the front matter, nor on list, quote or table lines.
namespace ParagraphEditing {

// The hard line-break marker.
inline const QString lineBreakMarker = QStringLiteral("\\");

enum class Rule {
    prose, // Return writes a paragraph break
    verse, // Return on a prose line writes a hard line break
};

struct LineContent {
    TextRange range; // the line's content, without its terminator
    QString text;
    friend bool operator==(const LineContent &, const LineContent &) = default;
};

struct EndingsBefore {
    qsizetype count = 0; // line endings that end exactly at the offset, counted backward
    qsizetype start = 0; // where that run begins (the offset itself without endings)
    friend bool operator==(const EndingsBefore &, const EndingsBefore &) = default;
};

struct EndingsAfter {
    qsizetype count = 0; // line endings that start exactly at the offset
    qsizetype end = 0;   // where that run ends
    friend bool operator==(const EndingsAfter &, const EndingsAfter &) = default;
};

// --- The line model -------------------------------------------------------------------------

// The content of the line at `offset` (clamped into the text).
LineContent lineContent(qsizetype offset, const QString &text);
EndingsBefore endingsBefore(qsizetype offset, const QString &text);
EndingsAfter endingsAfter(qsizetype offset, const QString &text);
// The break marker that ends exactly at `offset`: an unescaped backslash or two or more spaces.
std::optional<TextRange> breakMarker(qsizetype endingAt, const QString &text);
// True when the line at `offset` ends in a break marker and a non-blank line follows it.
bool endsInLineBreak(qsizetype lineAt, const QString &text);
// The text without its backslash markers (trailing-space markers stay).
QString withoutBreakMarkers(const QString &text);

bool isBlank(const QString &line);
// Ordinary paragraph text: not a list item, quote, heading, table row, fence, code, definition...
bool isProseLine(const QString &line);
bool isSceneBreak(const QString &line);
// True when the paragraph rules may write at `offset`. `freshStart`, as for the key rules below.
bool writesParagraphs(qsizetype at, const QString &text, qsizetype freshStart = 0);

// --- The key rules --------------------------------------------------------------------------

// `freshStart` is what the caller knows of the text's blocks: a line start where they start as at
// the start of the text (no code fence open there). The search for an open fence above a line
// starts there instead of at the top when it is at or before that line, so that a key reads the
// text near it rather than all the text above it; 0 when the caller knows nothing.
std::optional<EditorEdit> returnKey(const QString &text, TextRange selection, Rule rule = Rule::prose, qsizetype freshStart = 0);
std::optional<EditorEdit> lineBreak(const QString &text, TextRange selection, qsizetype freshStart = 0);
std::optional<EditorEdit> backspace(const QString &text, TextRange selection, qsizetype freshStart = 0);
std::optional<EditorEdit> deleteForward(const QString &text, TextRange selection, qsizetype freshStart = 0);
// Pasted plain text with one paragraph per line, with blank lines between them; absent when the
// text should be pasted as it is.
std::optional<QString> paragraphs(const QString &fromPlainText);

} // namespace ParagraphEditing
