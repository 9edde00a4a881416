/*
 * Builds, runs and reads a dialog that asks for one line of text. makeDialog creates the widgets
 * and gives the field an object name, field finds it again by that name, and ask joins the two
 * around a blocking exec.
 */
#include "TovelEditorKit/TextPrompt.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace TextPrompt {

// The widgets are children of the dialog and go with it. The caller must delete the dialog unless
// a parent does so.
QDialog *makeDialog(const Request &request, QWidget *parent)
{
    auto *dialog = new QDialog(parent);
    dialog->setWindowTitle(request.title);
    dialog->setModal(true);
    auto *layout = new QVBoxLayout(dialog);
    auto *title = new QLabel(request.title, dialog);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    auto *informative = new QLabel(request.informativeText, dialog);
    informative->setWordWrap(true);
    // A note's own words in the field or a label must never be read as markup.
    informative->setTextFormat(Qt::PlainText);
    title->setTextFormat(Qt::PlainText);
    layout->addWidget(informative);
    auto *line = new QLineEdit(request.text, dialog);
    line->setObjectName(QStringLiteral("textPromptField"));
    line->setPlaceholderText(request.placeholder);
    // A default QSize is invalid, so a request that sets no size leaves the field to the layout.
    if (request.fieldSize.isValid())
        line->setFixedSize(request.fieldSize);
    layout->addWidget(line);
    // The buttons keep the request's order whatever the desktop's button-box convention is.
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *accept = new QPushButton(request.acceptButton, dialog);
    auto *cancel = new QPushButton(request.cancelButton, dialog);
    // As the default button, it is also pressed by Return in the field.
    accept->setDefault(true);
    buttons->addWidget(accept);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    QObject::connect(accept, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    line->setFocus(Qt::OtherFocusReason);
    return dialog;
}

// Null when the dialog has no line edit of that name, as with one not built by makeDialog.
QLineEdit *field(const QDialog &dialog)
{
    return dialog.findChild<QLineEdit *>(QStringLiteral("textPromptField"));
}

std::optional<QString> ask(const Request &request, QWidget *parent)
{
    QDialog *dialog = makeDialog(request, parent);
    const int answer = dialog->exec();
    // Read before the delete, which destroys the field too. An accepted empty field returns an
    // empty string, which differs from the nullopt of Cancel or Escape.
    const QString text = field(*dialog)->text();
    delete dialog;
    if (answer != QDialog::Accepted)
        return std::nullopt;
    return text;
}

} // namespace TextPrompt
