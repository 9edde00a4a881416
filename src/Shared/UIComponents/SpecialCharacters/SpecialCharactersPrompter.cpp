/*
 * Asks the questions with Qt dialogs, each built for one question and then deleted. Given a
 * parent, a dialog is opened window-modally and the call returns at once, the answer coming from
 * its finished signal. Without one, exec() blocks and the answer is delivered before the call
 * returns. The shared prompter keeps no state between questions.
 */
#include "Shared/UIComponents/SpecialCharacters/SpecialCharactersPrompter.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

class DialogPrompter : public SpecialCharactersPrompter {
public:
    void askForName(const NameQuestion &question, QWidget *sheetParent,
                    std::function<void(std::optional<QString>)> answer) override
    {
        auto *dialog = new QDialog(sheetParent);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowTitle(question.title);
        auto *layout = new QVBoxLayout(dialog);
        auto *title = new QLabel(question.title, dialog);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        layout->addWidget(title);
        if (question.message) {
            auto *message = new QLabel(*question.message, dialog);
            message->setWordWrap(true);
            // The message can contain the entry being renamed, so characters such as "<" must not
            // be read as markup.
            message->setTextFormat(Qt::PlainText);
            layout->addWidget(message);
        }
        auto *field = new QLineEdit(question.initial, dialog);
        field->setFixedSize(220, 24);
        if (question.placeholder)
            field->setPlaceholderText(*question.placeholder);
        layout->addWidget(field);
        auto *buttons = new QDialogButtonBox(dialog);
        QPushButton *confirm = buttons->addButton(question.button, QDialogButtonBox::AcceptRole);
        buttons->addButton(question.cancel, QDialogButtonBox::RejectRole);
        confirm->setDefault(true);
        layout->addWidget(buttons);
        QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
        field->setFocus();
        // The field is read through a plain pointer, so this has to run while the dialog still
        // exists. Escape and closing the window count as a rejection and answer with nothing.
        auto finish = [dialog, field, answer](int result) {
            if (result == QDialog::Accepted)
                answer(field->text());
            else
                answer(std::nullopt);
        };
        if (sheetParent) {
            dialog->setWindowModality(Qt::WindowModal);
            QObject::connect(dialog, &QDialog::finished, dialog, finish);
            dialog->open();
        } else {
            dialog->setWindowModality(Qt::ApplicationModal);
            // With the attribute left on, exec() would delete the dialog on return, before
            // finish() could read the field. It is therefore deleted by hand after the answer.
            dialog->setAttribute(Qt::WA_DeleteOnClose, false);
            finish(dialog->exec());
            delete dialog;
        }
    }

    void confirm(const Confirmation &confirmation, QWidget *sheetParent, std::function<void(bool)> answer) override
    {
        auto *box = new QMessageBox(sheetParent);
        box->setIcon(QMessageBox::Warning);
        // The text includes a set name typed by the user, which is to appear exactly as typed.
        box->setTextFormat(Qt::PlainText);
        box->setText(confirmation.message);
        box->setInformativeText(confirmation.informative);
        QPushButton *destroy = box->addButton(confirmation.destructiveButton, QMessageBox::DestructiveRole);
        box->addButton(confirmation.cancel, QMessageBox::RejectRole);
        box->setDefaultButton(destroy);
        if (sheetParent) {
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->setWindowModality(Qt::WindowModal);
            // The result code is ignored because it does not identify custom buttons reliably; the
            // clicked button is compared instead.
            QObject::connect(box, &QMessageBox::finished, box,
                             [box, destroy, answer](int) { answer(box->clickedButton() == destroy); });
            box->open();
        } else {
            box->setWindowModality(Qt::ApplicationModal);
            box->exec();
            // The button belongs to the box, so the comparison is made before the box is deleted.
            const bool confirmed = box->clickedButton() == destroy;
            delete box;
            answer(confirmed);
        }
    }
};

} // namespace

SpecialCharactersPrompter &SpecialCharactersPrompter::dialogs()
{
    // Created at the first call and kept until the program ends, so callers may hold its address.
    static DialogPrompter prompter;
    return prompter;
}
