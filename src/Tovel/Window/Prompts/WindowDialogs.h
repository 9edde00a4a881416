#pragma once

#include "Tovel/Window/Prompts/Dialogs.h"
#include "Tovel/Window/Prompts/TypingGrace.h"

#include <QPointer>

#include <QDialog>

// Opens each alert and sheet as a window-modal dialog on the anchor's window, shown with open() so
// that no event loop of its own runs inside the caller. Return presses the alert's first button
// that has no cancel role; Escape and the window manager's close run its cancel-role button. An
// alert that opens unasked lets the typing it interrupts go on into the note until a pause.
class WindowDialogs final : public Dialogs {
public:
    static constexpr int alertMinimumWidth = 300;

    explicit WindowDialogs(QWidget *anchor);
    ~WindowDialogs() override;

    void presentAlert(const AlertRequest &alert, Answer answer) override;
    void presentSheet(QWidget *content, std::function<void()> dismissed) override;
    void dismiss() override;

    // The dialog shown now, if any.
    QDialog *current() const { return m_current; }

private:
    QDialog *makeDialog();

    QPointer<QWidget> m_anchor;
    QPointer<QDialog> m_current;
    TypingGrace m_typingGrace;
};
