#include "TovelEditorKit/EditorCaretBlinker.h"

EditorCaretBlinker::Appearance EditorCaretBlinker::appearance(EditorCaretStyle::Blink, bool turnedOn, const Color &colour,
                                                              const QDateTime &) const
{
    return {turnedOn, colour};
}
