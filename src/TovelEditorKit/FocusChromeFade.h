#pragma once

#include "TovelCore/Support/Scheduler.h"

#include <QObject>

// Whether the focus chrome is faded: a keystroke starts a countdown to faded, and the pointer
// brings the chrome back. Only a keystroke starts the countdown again; a pointer move never does.
class FocusChromeFade : public QObject {
    Q_OBJECT
public:
    explicit FocusChromeFade(Scheduler &scheduler, QObject *parent = nullptr);
    ~FocusChromeFade() override;

    bool isFaded() const { return m_isFaded; }
    bool isCountingDown() const { return m_task != 0; }

    // Fades the chrome once typing has paused for the fade delay.
    void typed();
    // Cancels the countdown and shows faded chrome again.
    void pointerMoved();
    void show();

signals:
    void isFadedChanged(bool faded);

private:
    void cancel();
    void setFaded(bool faded);

    Scheduler &m_scheduler;
    Scheduler::TaskId m_task = 0;
    bool m_isFaded = false;
};
