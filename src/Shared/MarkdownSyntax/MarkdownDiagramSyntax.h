#pragma once

#include <QString>

// Whether a fenced code block holds a diagram.
namespace MarkdownDiagramSyntax {

// True when the info string's first space-separated word, lower-cased, is "mermaid".
bool isMermaid(const QString &language);

} // namespace MarkdownDiagramSyntax
