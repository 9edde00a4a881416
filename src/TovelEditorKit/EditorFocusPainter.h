#pragma once

#include "TovelText/Color.h"

#include <QPointer>
#include <QString>
#include <optional>

#include "TovelText/TextView.h"

// Focus dimming of a text view: everything but the current sentence or paragraph fades. This
// plain form dims nothing; it only remembers whether dimming was asked for. The prose test that
// decides between sentence and paragraph focus is shared with the other editor views.
class EditorFocusPainter {
public:
    explicit EditorFocusPainter(TextView *textView = nullptr) : textView(textView) {}

    // Whether a paragraph's text is prose rather than a heading, list item, quotation, table row,
    // fence or indented code.
    static bool isProse(const QString &paragraph);

    QPointer<TextView> textView;
    Color dim;
    std::optional<Color> strongDim;
    Color ink;

    void apply(bool enabled, bool animated);
    bool isEnabled() const { return m_enabled; }

private:
    bool m_enabled = false;
};
