#include "TovelStore/VaultWatcher.h"

#include "TovelStore/InotifyTree.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <atomic>

// Owns the inotify descriptor for one start: lists and watches the tree, then waits for the
// descriptor to become readable and hands each read's batch to the watcher's thread.
class VaultWatcher::Thread final : public QThread {
public:
    Thread(VaultWatcher *watcher, QString root) : m_watcher(watcher), m_root(std::move(root)) {}

    void stop()
    {
        m_stop = true;
        quit();
        wait();
    }

protected:
    void run() override
    {
        InotifyTree tree(m_root, &m_stop);
        const bool ok = tree.watchAll();
        post([ok](VaultWatcher *watcher) { emit watcher->watching(ok); });
        if (!ok)
            return;
        QSocketNotifier notifier(tree.fd(), QSocketNotifier::Read);
        QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
            InotifyTree::Batch batch = tree.readAvailable();
            if (batch.isEmpty())
                return;
            post([batch = std::move(batch)](VaultWatcher *watcher) {
                if (batch.eventsLost)
                    watcher->m_batcher.reportDroppedEvents();
                else
                    watcher->m_batcher.scheduleReload(batch.paths);
            });
        });
        exec();
    }

private:
    // The watcher stops this thread before it goes away, so the pointer is valid whenever a post
    // is made; a post still queued when it goes is discarded with it.
    template <typename F> void post(F work)
    {
        VaultWatcher *watcher = m_watcher;
        QMetaObject::invokeMethod(watcher, [watcher, work = std::move(work)] { work(watcher); }, Qt::QueuedConnection);
    }

    VaultWatcher *m_watcher;
    QString m_root;
    std::atomic_bool m_stop = false;
};

VaultWatcher::VaultWatcher(Scheduler &scheduler, Handler onChange, QObject *parent)
    : QObject(parent), m_batcher(scheduler, std::move(onChange))
{
}

VaultWatcher::~VaultWatcher()
{
    stopThread();
}

void VaultWatcher::start(const QString &rootUrl)
{
    stopThread();
    m_thread = std::make_unique<Thread>(this, rootUrl);
    m_thread->setObjectName(QStringLiteral("VaultWatcher"));
    m_thread->start(QThread::LowPriority);
}

void VaultWatcher::stop()
{
    stopThread();
    m_batcher.dropPending();
}

void VaultWatcher::stopThread()
{
    if (m_thread) {
        m_thread->stop();
        m_thread.reset();
    }
}
