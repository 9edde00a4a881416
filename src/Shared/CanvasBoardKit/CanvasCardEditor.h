#pragma once

#include "TovelText/TextView.h"

#include <functional>

// The plain-text view laid over a card, a group's label tab, a picture's caption or an edge's
// label while it is edited in place. It keeps its own typing undo while it has the focus; the
// board's edit steps are on the window's manager.
class CanvasCardEditor : public TextView {
    Q_OBJECT
public:
    explicit CanvasCardEditor(QWidget *parent = nullptr);

    // Escape. Unset, the key is swallowed.
    std::function<void()> onCancel;
    // The editor lost the keyboard to another widget of its window (not to a popup, and not
    // because the window went to the background): the edit is over.
    std::function<void()> onEndEditing;

    void cancelOperation() override;

protected:
    void focusOutEvent(QFocusEvent *event) override;
};
