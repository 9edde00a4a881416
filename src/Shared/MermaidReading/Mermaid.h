#pragma once

#include "Shared/MermaidReading/MermaidScene.h"
#include "Shared/MermaidReading/MermaidStyle.h"

#include <QString>
#include <QStringList>
#include <optional>

// The front door of the diagram module: from the body of a Mermaid code block to a scene.
namespace Mermaid {

// A diagram holds at most this many cleaned lines.
inline constexpr qsizetype maximumLines = 5000;

// The scene of a diagram, or absent when the text is empty, too long, of a kind that is not
// drawn, or refused by its parser. Depends on the text and the style's font size alone.
std::optional<MermaidScene> scene(const QString &source, const MermaidStyle &style);

// The word naming the diagram's kind as written (case and trailing colon kept), or "diagram".
QString kind(const QString &source);

// Whether a fenced block's info string marks a Mermaid diagram.
bool isMermaid(const QString &language);

// The lines every parser reads: comments, front matter and leading blank lines gone, tabs as four
// spaces, the header first and trimmed. Absent when nothing is left or the lines pass the limit.
std::optional<QStringList> cleanedLines(const QString &source);

// The header's first word, lower-cased, without one trailing ":".
QString kindWord(const QString &header);

// The source's lines, broken at LF, CR, CRLF (one break) and the other Unicode line and paragraph
// separators.
QStringList lines(const QString &source);

} // namespace Mermaid
