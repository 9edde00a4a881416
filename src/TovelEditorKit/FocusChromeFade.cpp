/*
 * Turns keystrokes and pointer moves into one faded flag by way of a single delayed task. Each
 * keystroke replaces the pending task, so the fade comes only after a full pause.
 */
#include "TovelEditorKit/FocusChromeFade.h"

#include "TovelEditorKit/FocusViewMetrics.h"

#include <QPointer>

#include <cmath>

FocusChromeFade::FocusChromeFade(Scheduler &scheduler, QObject *parent) : QObject(parent), m_scheduler(scheduler) {}

FocusChromeFade::~FocusChromeFade()
{
    cancel();
}

void FocusChromeFade::typed()
{
    cancel();
    QPointer<FocusChromeFade> self(this);
    m_task = m_scheduler.schedule(qint64(std::lround(FocusViewMetrics::fadeDelay * 1000)), [self] {
        if (!self)
            return;
        // Cleared before the signal goes out, so observers already see isCountingDown() as false.
        self->m_task = 0;
        self->setFaded(true);
    });
}

void FocusChromeFade::pointerMoved()
{
    cancel();
    setFaded(false);
}

void FocusChromeFade::show()
{
    cancel();
    setFaded(false);
}

void FocusChromeFade::cancel()
{
    // Zeroes the id as it is handed over, so no finished or cancelled task still counts as
    // running.
    m_scheduler.cancel(std::exchange(m_task, 0));
}

void FocusChromeFade::setFaded(bool faded)
{
    // Observers hear only real changes.
    if (faded == m_isFaded)
        return;
    m_isFaded = faded;
    emit isFadedChanged(faded);
}
