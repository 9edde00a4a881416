#include "Tovel/Window/Prompts/TypingGrace.h"

#include "TovelText/TextView.h"

#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>

#include <memory>

namespace {

// A key that writes into the text, as opposed to a command (which may be what opened an alert).
bool writesText(const QKeyEvent &key)
{
    if (key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier))
        return false;
    // Escape carries a control character as its text but writes nothing: pressed again and again
    // it would hold the alert open for good, never reaching it.
    if (key.key() == Qt::Key_Escape)
        return false;
    return !key.text().isEmpty();
}

} // namespace

TypingGrace::TypingGrace()
{
    QCoreApplication::instance()->installEventFilter(this);
}

void TypingGrace::holdKeysFor(QDialog *alert)
{
    m_alert = alert;
}

bool TypingGrace::typingGoesOn() const
{
    return m_typedIn && m_sinceLastKey.isValid() && m_sinceLastKey.elapsed() < grace.count();
}

void TypingGrace::noteTyping(QObject *receiver, const QKeyEvent &key)
{
    auto *view = qobject_cast<TextView *>(receiver);
    if (!view || !writesText(key))
        return;
    m_typedIn = view;
    m_sinceLastKey.start();
}

bool TypingGrace::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        // A click on the alert is the user turning to it: it has the keys from now on.
        const auto *widget = qobject_cast<QWidget *>(watched);
        if (m_alert && widget && widget->window() == m_alert)
            m_alert = nullptr;
        return false;
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    const auto &key = static_cast<const QKeyEvent &>(*event);
    if (event->type() == QEvent::KeyPress)
        noteTyping(watched, key);

    auto *widget = qobject_cast<QWidget *>(watched);
    if (!m_alert || !widget || widget->window() != m_alert || !m_alert->isVisible())
        return false;
    if (!typingGoesOn()) {
        // Seen: from now on the alert has the keys.
        m_alert = nullptr;
        return false;
    }
    const std::unique_ptr<QEvent> passedOn(key.clone());
    QCoreApplication::sendEvent(m_typedIn, passedOn.get());
    return true;
}
