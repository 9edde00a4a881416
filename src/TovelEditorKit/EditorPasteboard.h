#pragma once

#include <QString>

class Pasteboard;

// The pasteboard the editor's paste primitives read when they are given none: the system
// clipboard unless another is put in its place (tests put a memory pasteboard here).
namespace EditorPasteboard {

Pasteboard &current();
// Null puts the system clipboard back.
void setCurrent(Pasteboard *pasteboard);

// The private type under which the rich-projection writing view copies the Markdown source of
// rendered text; the editor leaves that content to the view's own paste.
inline const QString renderedSourcePasteboardType = QStringLiteral("application/x-tovel-rendered-source");

} // namespace EditorPasteboard
