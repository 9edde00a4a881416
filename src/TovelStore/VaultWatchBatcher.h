#pragma once

#include "TovelCore/Support/Scheduler.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Turns the stream of changed paths into few deliveries: a path reported several times is
// delivered once; a delivery waits for 400 ms of quiet, but during sustained activity the first
// batch that arrives 2 seconds or more after the burst began is delivered at once with everything
// gathered. Lost events travel as the rescan marker and always wait the 400 ms.
//
// Runs on the thread of its scheduler (the main thread): the file-system thread hands its batches
// over there, so no lock is needed and the handler is always called on that thread.
class VaultWatchBatcher {
public:
    using Handler = std::function<void(const QStringList &)>;

    static constexpr qint64 quietMs = 400;
    static constexpr qint64 burstMs = 2000;

    VaultWatchBatcher(Scheduler &scheduler, Handler onChange);
    // A waiting delivery is dropped; a delivery already due (a flush) still reaches the handler.
    ~VaultWatchBatcher();
    VaultWatchBatcher(const VaultWatchBatcher &) = delete;
    VaultWatchBatcher &operator=(const VaultWatchBatcher &) = delete;

    // A batch of changed paths (it may be empty: it still restarts the wait).
    void scheduleReload(const QStringList &paths);
    // Events were lost: the marker joins the pending paths and the wait restarts, never flushing at once.
    void reportDroppedEvents();
    // Forgets the pending paths and cancels the waiting delivery.
    void dropPending();

    static const QString &rescanMarker();

    qsizetype pendingCount() const { return m_pending.size(); }

private:
    void restartWait();
    void deliverPending();

    Scheduler &m_scheduler;
    Handler m_onChange;
    QSet<QString> m_pending;
    std::optional<qint64> m_burstStarted;
    Scheduler::TaskId m_debounceTask = 0;
};
