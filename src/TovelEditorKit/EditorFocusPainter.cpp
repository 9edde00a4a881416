#include "TovelEditorKit/EditorFocusPainter.h"

void EditorFocusPainter::apply(bool enabled, bool)
{
    m_enabled = enabled;
}
