#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

// The palette's questions: a name asked for in a small field, and the confirmation of a deletion.
// With a `sheetParent` the dialog is window-modal on it and answers later; without one it is
// application-modal and answers before returning. Tests put a fake in place of the dialogs.
class SpecialCharactersPrompter {
public:
    struct NameQuestion {
        QString title;
        std::optional<QString> message;
        QString initial;
        std::optional<QString> placeholder;
        QString button;
        QString cancel;
    };
    struct Confirmation {
        QString message;
        QString informative;
        QString destructiveButton;
        QString cancel;
    };

    virtual ~SpecialCharactersPrompter() = default;

    // `answer` gets the field's text when the first button was chosen, nothing on Cancel.
    virtual void askForName(const NameQuestion &question, QWidget *sheetParent,
                            std::function<void(std::optional<QString>)> answer) = 0;
    // `answer` gets true when the destructive button was chosen.
    virtual void confirm(const Confirmation &confirmation, QWidget *sheetParent, std::function<void(bool)> answer) = 0;

    // The dialogs of the desktop.
    static SpecialCharactersPrompter &dialogs();
};
