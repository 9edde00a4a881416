#pragma once

#include "TovelStore/VaultWatchBatcher.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// Watches the open vault's folder and everything below it for changes made by other programs,
// and hands batches of the absolute paths that changed to its owner on the main thread. It knows
// nothing of notes. When events were lost (the kernel's queue overflowed, the volume went away,
// the vault folder was removed or moved, a folder could not be watched) the batch holds the
// rescan marker instead, which means that the whole vault must be looked at again.
//
// The kernel's events are read on a thread of the watcher's own; the batching and the handler
// run on the thread that created the watcher. Releasing the watcher stops everything: a
// delivery still waiting for quiet is dropped.
class VaultWatcher : public QObject {
    Q_OBJECT
public:
    using Handler = VaultWatchBatcher::Handler;

    VaultWatcher(Scheduler &scheduler, Handler onChange, QObject *parent = nullptr);
    ~VaultWatcher() override;

    // Starts watching `rootUrl`; a second call replaces the first watch and keeps what is pending.
    // Reports no failure: a folder that cannot be watched simply reports nothing.
    void start(const QString &rootUrl);

    // Stops watching and drops what is waiting for quiet; afterwards the watcher no longer uses
    // its scheduler, so the scheduler may go before it.
    void stop();

    static const QString &rescanMarker() { return VaultWatchBatcher::rescanMarker(); }

signals:
    // The watches of the last start are in place (or could not be made): changes from now on
    // are reported. Only tests and diagnostics need it.
    void watching(bool ok);

private:
    class Thread;
    void stopThread();

    VaultWatchBatcher m_batcher;
    std::unique_ptr<Thread> m_thread;
};
