#pragma once

#include <QSize>
#include <QString>
#include <functional>
#include <optional>

class QDialog;
class QLineEdit;
class QWidget;

// A modal question answered with one line of text: a title, a sentence under it, a field and two
// buttons, the first of them the default.
namespace TextPrompt {

struct Request {
    QString title;
    QString informativeText;
    QString acceptButton;
    QString cancelButton = QStringLiteral("Cancel");
    QString text;
    QString placeholder;
    QSize fieldSize;
};

// The field's text when the first button answers; nothing for any other answer.
using Presenter = std::function<std::optional<QString>(const Request &request)>;

// The dialog for a request, not yet shown; its field has the focus when it is.
QDialog *makeDialog(const Request &request, QWidget *parent);
QLineEdit *field(const QDialog &dialog);
// Shows the dialog modally over `parent`.
std::optional<QString> ask(const Request &request, QWidget *parent);

} // namespace TextPrompt
