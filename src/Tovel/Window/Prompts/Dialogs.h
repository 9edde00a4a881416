#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

// A button of an alert. Escape and every other way of closing an alert without a button run the
// button with the cancel role.
struct DialogButton {
    enum class Role { action, cancel, destructive };
    QString label;
    Role role = Role::action;
    friend bool operator==(const DialogButton &, const DialogButton &) = default;
};

// The one text field an alert may carry.
struct DialogField {
    QString placeholder;
    QString text; // what the field holds when the alert opens
    friend bool operator==(const DialogField &, const DialogField &) = default;
};

// An alert as the window presents it: title, optional message and field, buttons left to right.
struct AlertRequest {
    QString title;
    std::optional<QString> message;
    std::optional<DialogField> field;
    QList<DialogButton> buttons;
    // Opens without the user asking for it (a failure or a conflict found by a save), so it may
    // open in the middle of typing meant for the note.
    bool unasked = false;

    // The index of the button with the cancel role; -1 when there is none.
    int cancelIndex() const;
    friend bool operator==(const AlertRequest &, const AlertRequest &) = default;
};

// Presents the window's modal questions, one at a time. The window's own implementation opens
// window-modal dialogs; tests hand in one that records what was asked and answers it.
class Dialogs {
public:
    // The button that closed the alert (an index into its buttons) and the field's final text.
    using Answer = std::function<void(int button, const QString &text)>;

    virtual ~Dialogs() = default;

    // Shows the alert; `answer` runs once, when it closes.
    virtual void presentAlert(const AlertRequest &alert, Answer answer) = 0;
    // Shows `content` as a sheet and takes it over. `dismissed` runs when something other than
    // `dismiss()` closes the sheet (the window manager, or Escape when the content leaves it).
    virtual void presentSheet(QWidget *content, std::function<void()> dismissed) = 0;
    // Closes whatever is shown without answering it.
    virtual void dismiss() = 0;
};
