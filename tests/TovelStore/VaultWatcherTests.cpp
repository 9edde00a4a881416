#include "TovelStore/InotifyTree.h"
#include "TovelStore/VaultWatcher.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

struct Delivery {
    qint64 atMs;
    QStringList paths;
};

struct BatcherHarness {
    VirtualClock clock;
    ManualScheduler scheduler{clock};
    QList<Delivery> deliveries;
    std::unique_ptr<VaultWatchBatcher> batcher = std::make_unique<VaultWatchBatcher>(
        scheduler, [this](const QStringList &paths) { deliveries.append({clock.monotonicMs(), paths}); });
};

QSet<QString> asSet(const QStringList &list)
{
    return QSet<QString>(list.begin(), list.end());
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

} // namespace

TEST(VaultWatchBatcher, DeliversAfterQuietOncePerPath)
{
    BatcherHarness h;
    h.batcher->scheduleReload({QStringLiteral("/v/a.md")});
    h.scheduler.advance(399);
    EXPECT_TRUE(h.deliveries.isEmpty());
    h.scheduler.advance(1);
    ASSERT_EQ(h.deliveries.size(), 1);
    EXPECT_EQ(h.deliveries[0].paths, QStringList{QStringLiteral("/v/a.md")});

    // Three reports 100 ms apart: one delivery, 400 ms after the last, holding the path once.
    h.deliveries.clear();
    const qint64 start = h.clock.monotonicMs();
    for (int i = 0; i < 3; ++i) {
        h.batcher->scheduleReload({QStringLiteral("/v/b.md")});
        h.scheduler.advance(100);
    }
    h.scheduler.advance(1000);
    ASSERT_EQ(h.deliveries.size(), 1);
    EXPECT_EQ(h.deliveries[0].atMs, start + 200 + 400);
    EXPECT_EQ(h.deliveries[0].paths, QStringList{QStringLiteral("/v/b.md")});

    // An empty batch still restarts the wait and is delivered as an empty list.
    h.deliveries.clear();
    h.batcher->scheduleReload({});
    h.scheduler.advance(400);
    ASSERT_EQ(h.deliveries.size(), 1);
    EXPECT_TRUE(h.deliveries[0].paths.isEmpty());
}

TEST(VaultWatchBatcher, SustainedActivityIsDeliveredEveryTwoSeconds)
{
    BatcherHarness h;
    QSet<QString> reported;
    for (qint64 t = 0; t < 10000; t += 300) {
        const QString path = QStringLiteral("/v/%1.md").arg(t);
        reported.insert(path);
        h.batcher->scheduleReload({path});
        h.scheduler.advance(300);
    }
    h.scheduler.advance(1000);
    QList<qint64> times;
    QSet<QString> delivered;
    for (const Delivery &d : h.deliveries) {
        times.append(d.atMs);
        delivered.unite(asSet(d.paths));
    }
    // Each burst flushes with the first batch 2 s or more after it began; the last waits for quiet.
    EXPECT_EQ(times, (QList<qint64>{2100, 4500, 6900, 9300, 10300}));
    EXPECT_EQ(delivered, reported);
}

TEST(VaultWatchBatcher, LostEventsAlwaysWaitForQuietAndKeepWhatWasGathered)
{
    BatcherHarness h;
    for (int i = 0; i < 7; ++i) { // 0 .. 1800 ms: no flush yet
        h.batcher->scheduleReload({QStringLiteral("/v/a.md")});
        h.scheduler.advance(300);
    }
    // At 2100 ms the burst is old, but a loss report does not flush at once.
    h.batcher->reportDroppedEvents();
    h.scheduler.advance(399);
    EXPECT_TRUE(h.deliveries.isEmpty());
    h.scheduler.advance(1);
    ASSERT_EQ(h.deliveries.size(), 1);
    EXPECT_EQ(asSet(h.deliveries[0].paths), (QSet<QString>{QStringLiteral("/v/a.md"), VaultWatcher::rescanMarker()}));
    EXPECT_EQ(VaultWatcher::rescanMarker().size(), 24);
    EXPECT_EQ(VaultWatcher::rescanMarker().front(), QChar(u'\0'));
}

TEST(VaultWatchBatcher, ReleasedWhileWaitingDeliversNothing)
{
    BatcherHarness h;
    h.batcher->scheduleReload({QStringLiteral("/v/a.md")});
    h.scheduler.advance(200);
    h.batcher.reset();
    h.scheduler.advance(1000);
    EXPECT_TRUE(h.deliveries.isEmpty());
}

// The kernel queues inotify events inside the system call that caused them, so each read below
// sees the changes made just before it.
TEST(InotifyTree, ReportsWritesRenamesAndNewFoldersBelowTheRoot)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    QDir(root).mkpath(QStringLiteral("sub/deeper"));
    QDir(root).mkpath(QStringLiteral(".hidden"));
    InotifyTree tree(root);
    ASSERT_TRUE(tree.watchAll());
    EXPECT_EQ(tree.watchCount(), 3); // root, sub, sub/deeper; not .hidden

    writeFile(root + QStringLiteral("/sub/deeper/a.md"), "one");
    EXPECT_TRUE(tree.readAvailable().paths.contains(root + QStringLiteral("/sub/deeper/a.md")));

    ASSERT_TRUE(QFile::rename(root + QStringLiteral("/sub/deeper/a.md"), root + QStringLiteral("/b.md")));
    const auto renamed = asSet(tree.readAvailable().paths);
    EXPECT_TRUE(renamed.contains(root + QStringLiteral("/sub/deeper/a.md")));
    EXPECT_TRUE(renamed.contains(root + QStringLiteral("/b.md")));

    // A folder made with content before its watch exists: its entries are reported, and later
    // changes inside it arrive.
    QDir(root).mkpath(QStringLiteral("new/inner"));
    const auto created = asSet(tree.readAvailable().paths);
    EXPECT_TRUE(created.contains(root + QStringLiteral("/new")));
    EXPECT_TRUE(created.contains(root + QStringLiteral("/new/inner")));
    writeFile(root + QStringLiteral("/new/inner/c.md"), "three");
    EXPECT_TRUE(tree.readAvailable().paths.contains(root + QStringLiteral("/new/inner/c.md")));

    // A folder renamed inside the vault is watched under its new name.
    ASSERT_TRUE(QDir(root).rename(QStringLiteral("new"), QStringLiteral("moved")));
    tree.readAvailable();
    writeFile(root + QStringLiteral("/moved/inner/d.md"), "four");
    EXPECT_EQ(tree.readAvailable().paths.first(), root + QStringLiteral("/moved/inner/d.md"));

    writeFile(root + QStringLiteral("/.hidden/e.md"), "hidden");
    EXPECT_TRUE(tree.readAvailable().isEmpty());
}

TEST(InotifyTree, OverflowAndARemovedRootMeanLostEvents)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("vault"));
    QDir().mkpath(root);
    const QByteArray a = QFile::encodeName(root + QStringLiteral("/a.md"));
    const QByteArray b = QFile::encodeName(root + QStringLiteral("/b.md"));
    writeFile(QString::fromUtf8(a), "a");
    writeFile(QString::fromUtf8(b), "b");
    InotifyTree tree(root);
    ASSERT_TRUE(tree.watchAll());

    // Alternating changes are not merged by the kernel: enough of them fill its queue.
    for (int i = 0; i < 20000; ++i)
        ::utimensat(AT_FDCWD, (i % 2 ? a : b).constData(), nullptr, 0);
    EXPECT_TRUE(tree.readAvailable().eventsLost);
    EXPECT_FALSE(tree.readAvailable().eventsLost);

    ASSERT_TRUE(QDir(root).removeRecursively());
    EXPECT_TRUE(tree.readAvailable().eventsLost);
}

TEST(VaultWatcher, DeliversOutsideChangesOnTheMainThread)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("vault"));
    QDir().mkpath(root);
    TimerScheduler scheduler;
    QList<QStringList> deliveries;
    auto watcher = std::make_unique<VaultWatcher>(scheduler, [&](const QStringList &paths) {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        deliveries.append(paths);
    });
    QSignalSpy watching(watcher.get(), &VaultWatcher::watching);
    watcher->start(root);
    ASSERT_TRUE(watching.wait(10000));
    EXPECT_TRUE(watching.first().first().toBool());

    const auto delivered = [&](const QString &path) {
        return QTest::qWaitFor([&] {
            return std::any_of(deliveries.begin(), deliveries.end(), [&](const QStringList &l) { return l.contains(path); });
        }, 10000);
    };
    writeFile(root + QStringLiteral("/a.md"), "text");
    EXPECT_TRUE(delivered(root + QStringLiteral("/a.md")));
    QDir(root).mkdir(QStringLiteral("folder"));
    EXPECT_TRUE(delivered(root + QStringLiteral("/folder")));

    // Watching again replaces the watch; the vault folder's removal then asks for a rescan.
    watcher->start(root);
    ASSERT_TRUE(watching.wait(10000));
    ASSERT_TRUE(QDir(root).removeRecursively());
    EXPECT_TRUE(delivered(VaultWatcher::rescanMarker()));
}
