/*
 * Hands out the pasteboard in use, falling back to the system clipboard.
 */
#include "TovelEditorKit/EditorPasteboard.h"

#include "TovelText/Pasteboard.h"

namespace EditorPasteboard {

namespace {
// Not owned: it must outlive its stay here.
Pasteboard *replacement = nullptr;
} // namespace

Pasteboard &current()
{
    return replacement ? *replacement : Pasteboard::general();
}

void setCurrent(Pasteboard *pasteboard)
{
    replacement = pasteboard;
}

} // namespace EditorPasteboard
