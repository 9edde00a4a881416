#pragma once

#include "TovelEditorKit/EditorCaretStyle.h"
#include "TovelText/Color.h"

#include <QDateTime>

// Drives the drawn caret's blinking. This plain form keeps the standard blink: the text view's own
// on/off phase and the caret colour, whatever the style asks.
class EditorCaretBlinker {
public:
    EditorCaretBlinker() = default;

    struct Appearance {
        bool shows = true;
        Color colour;
    };
    Appearance appearance(EditorCaretStyle::Blink blink, bool turnedOn, const Color &colour, const QDateTime &now) const;
};
