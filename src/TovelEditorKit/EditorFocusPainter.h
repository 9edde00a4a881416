#pragma once

#include "TovelText/Color.h"

#include <QPointer>
#include <optional>

#include "TovelText/TextView.h"

// Focus dimming of a text view: everything but the current sentence or paragraph fades. This
// plain form dims nothing; it only remembers whether dimming was asked for.
class EditorFocusPainter {
public:
    explicit EditorFocusPainter(TextView *textView = nullptr) : textView(textView) {}

    QPointer<TextView> textView;
    Color dim;
    std::optional<Color> strongDim;
    Color ink;

    void apply(bool enabled, bool animated);
    bool isEnabled() const { return m_enabled; }

private:
    bool m_enabled = false;
};
