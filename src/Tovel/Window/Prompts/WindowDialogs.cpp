#include "Tovel/Window/Prompts/WindowDialogs.h"

#include "TovelText/Font.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <qpa/qwindowsysteminterface.h>

namespace {

// Set on a dialog that `dismiss()` closes, so that its closing answers nothing.
constexpr const char *dismissedKey = "tovelDismissed";

// The button Return presses: the first plain action, else the only way out when that is the
// cancel button. A destructive button is never pressed by Return.
int defaultIndex(const AlertRequest &alert)
{
    for (int i = 0; i < alert.buttons.size(); ++i) {
        if (alert.buttons.at(i).role == DialogButton::Role::action)
            return i;
    }
    const bool destructive = std::any_of(alert.buttons.begin(), alert.buttons.end(),
                                         [](const DialogButton &b) { return b.role == DialogButton::Role::destructive; });
    return destructive ? -1 : alert.cancelIndex();
}

// How many turns of the event loop a dialog waits at most for the keys queued before it.
constexpr int queuedInputTurns = 10;

// Keys the user typed before the dialog was asked for may still wait in the queue for the window
// behind it; opened now, the dialog would block that window and those keys would go nowhere. So
// it opens once the queue has reached the window (a few turns at most), and then takes the keys
// itself, also where no window manager hands new windows the focus.
void openAfterQueuedInput(QDialog *dialog, QWidget *focus, int turnsLeft = queuedInputTurns)
{
    if (turnsLeft > 0 && QWindowSystemInterface::windowSystemEventsQueued() > 0) {
        QPointer<QWidget> guardedFocus(focus);
        QTimer::singleShot(0, dialog, [dialog, guardedFocus, turnsLeft] {
            if (!dialog->property(dismissedKey).toBool())
                openAfterQueuedInput(dialog, guardedFocus, turnsLeft - 1);
        });
        return;
    }
    dialog->open();
    dialog->activateWindow();
    if (focus)
        focus->setFocus();
}

} // namespace

WindowDialogs::WindowDialogs(QWidget *anchor) : m_anchor(anchor) {}

WindowDialogs::~WindowDialogs()
{
    dismiss();
}

QDialog *WindowDialogs::makeDialog()
{
    auto *dialog = new QDialog(m_anchor ? m_anchor->window() : nullptr);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setObjectName(QStringLiteral("tovelPromptDialog"));
    return dialog;
}

void WindowDialogs::presentAlert(const AlertRequest &alert, Answer answer)
{
    dismiss();
    QDialog *dialog = makeDialog();
    dialog->setWindowTitle(alert.title);
    dialog->setMinimumWidth(alertMinimumWidth);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(10);

    auto *title = new QLabel(alert.title, dialog);
    title->setObjectName(QStringLiteral("alertTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(Font::systemFont(13, QFont::Bold).qfont());
    layout->addWidget(title);
    if (alert.message) {
        auto *message = new QLabel(*alert.message, dialog);
        message->setObjectName(QStringLiteral("alertMessage"));
        // Error texts and paths come from outside: never read them as markup.
        message->setTextFormat(Qt::PlainText);
        message->setWordWrap(true);
        message->setFont(Font::systemFont(11).qfont());
        layout->addWidget(message);
    }
    QLineEdit *field = nullptr;
    if (alert.field) {
        field = new QLineEdit(alert.field->text, dialog);
        field->setPlaceholderText(alert.field->placeholder);
        field->selectAll();
        layout->addWidget(field);
    }

    auto chosen = std::make_shared<int>(-1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    const int preferred = defaultIndex(alert);
    for (int i = 0; i < alert.buttons.size(); ++i) {
        auto *button = new QPushButton(alert.buttons.at(i).label, dialog);
        button->setAutoDefault(false);
        button->setDefault(i == preferred);
        QObject::connect(button, &QPushButton::clicked, dialog, [dialog, chosen, i] {
            *chosen = i;
            dialog->done(QDialog::Accepted);
        });
        row->addWidget(button);
    }
    layout->addLayout(row);

    const int cancel = alert.cancelIndex();
    QObject::connect(dialog, &QDialog::finished, dialog, [this, dialog, chosen, cancel, field, answer = std::move(answer)] {
        if (dialog->property(dismissedKey).toBool())
            return;
        if (m_current == dialog)
            m_current = nullptr;
        const QString text = field ? field->text() : QString();
        dialog->deleteLater();
        answer(*chosen >= 0 ? *chosen : cancel, text);
    });
    m_current = dialog;
    if (alert.unasked)
        m_typingGrace.holdKeysFor(dialog);
    openAfterQueuedInput(dialog, field);
}

void WindowDialogs::presentSheet(QWidget *content, std::function<void()> dismissed)
{
    dismiss();
    QDialog *dialog = makeDialog();
    dialog->setWindowTitle(content->windowTitle());
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    content->setParent(dialog);
    layout->addWidget(content);
    QObject::connect(dialog, &QDialog::finished, dialog, [this, dialog, dismissed = std::move(dismissed)] {
        if (dialog->property(dismissedKey).toBool())
            return;
        if (m_current == dialog)
            m_current = nullptr;
        dialog->deleteLater();
        if (dismissed)
            dismissed();
    });
    m_current = dialog;
    openAfterQueuedInput(dialog, nullptr);
}

void WindowDialogs::dismiss()
{
    QDialog *dialog = m_current;
    if (!dialog)
        return;
    m_current = nullptr;
    dialog->setProperty(dismissedKey, true);
    dialog->done(QDialog::Rejected);
    dialog->deleteLater();
}
