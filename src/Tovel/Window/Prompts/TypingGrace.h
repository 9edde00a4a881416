#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <chrono>

class QDialog;
class QKeyEvent;
class QWidget;

// An alert that opens by itself (a save that failed or met another program's change) can open
// while the user is typing; its focused button would take the next Space or Return and close it
// unread, and the keys after would go nowhere. So keys aimed at such an alert go on to the text
// view the user was typing in, for as long as the typing goes on without a pause of `grace`; after
// that pause, or a click on the alert, it has been seen and takes the keys itself.
class TypingGrace final : public QObject {
public:
    static constexpr std::chrono::milliseconds grace{1000};

    TypingGrace();

    // Keys aimed at `alert` are passed on while the typing before it goes on.
    void holdKeysFor(QDialog *alert);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void noteTyping(QObject *receiver, const QKeyEvent &key);
    bool typingGoesOn() const;

    QPointer<QWidget> m_typedIn;
    QElapsedTimer m_sinceLastKey;
    QPointer<QDialog> m_alert;
};
