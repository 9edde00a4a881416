#include "TovelStore/VaultWatchBatcher.h"

VaultWatchBatcher::VaultWatchBatcher(Scheduler &scheduler, Handler onChange)
    : m_scheduler(scheduler), m_onChange(std::move(onChange))
{
}

VaultWatchBatcher::~VaultWatchBatcher()
{
    // Nothing waiting, nothing to cancel: after dropPending() the scheduler is not touched, so
    // it may already be gone.
    if (m_debounceTask)
        m_scheduler.cancel(m_debounceTask);
}

void VaultWatchBatcher::dropPending()
{
    if (m_debounceTask)
        m_scheduler.cancel(m_debounceTask);
    m_debounceTask = 0;
    m_pending.clear();
    m_burstStarted.reset();
}

const QString &VaultWatchBatcher::rescanMarker()
{
    static const QString marker = QChar(u'\0') + QStringLiteral("tovel-rescan-everything");
    return marker;
}

void VaultWatchBatcher::scheduleReload(const QStringList &paths)
{
    const qint64 now = m_scheduler.clock().monotonicMs();
    for (const QString &path : paths)
        m_pending.insert(path);
    if (!m_burstStarted)
        m_burstStarted = now;
    const qint64 age = std::max<qint64>(0, now - *m_burstStarted);
    if (age < burstMs) {
        restartWait();
        return;
    }
    // The burst is old enough: deliver what was gathered now. The list is taken here, so the
    // delivery no longer depends on this object and is never cancelled.
    m_burstStarted.reset();
    m_scheduler.cancel(m_debounceTask);
    m_debounceTask = 0;
    const QStringList list(m_pending.begin(), m_pending.end());
    m_pending.clear();
    m_scheduler.schedule(0, [handler = m_onChange, list] { handler(list); });
}

void VaultWatchBatcher::reportDroppedEvents()
{
    m_pending.insert(rescanMarker());
    if (!m_burstStarted)
        m_burstStarted = m_scheduler.clock().monotonicMs();
    restartWait();
}

void VaultWatchBatcher::restartWait()
{
    m_scheduler.cancel(m_debounceTask);
    m_debounceTask = m_scheduler.schedule(quietMs, [this] {
        m_debounceTask = 0;
        deliverPending();
    });
}

void VaultWatchBatcher::deliverPending()
{
    m_burstStarted.reset();
    const QStringList list(m_pending.begin(), m_pending.end());
    m_pending.clear();
    m_onChange(list);
}
