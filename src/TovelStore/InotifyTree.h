#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <atomic>

// Inotify watches over a folder and every folder below it: one watch per folder, added as
// folders appear and dropped as they go. Folders whose names begin with "." below the root are
// not entered (nothing inside them is a note), nor are symbolic links. Not thread-safe: one
// thread creates it, watches and reads.
class InotifyTree {
public:
    // What one read of the kernel's queue gave.
    struct Batch {
        QStringList paths;       // absolute paths of changed files and folders, in event order
        bool eventsLost = false; // overflow, unmount, the root gone, or a folder that could not be watched
        bool isEmpty() const { return paths.isEmpty() && !eventsLost; }
    };

    // `stop`, when given, is polled while whole trees are walked, so that a shutdown need not
    // wait for a large vault to be listed.
    explicit InotifyTree(QString rootPath, const std::atomic_bool *stop = nullptr);
    ~InotifyTree();
    InotifyTree(const InotifyTree &) = delete;
    InotifyTree &operator=(const InotifyTree &) = delete;

    // The descriptor to wait on for readability; -1 when inotify is unavailable.
    int fd() const { return m_fd; }
    // Watches the root and everything below it. False when the root itself cannot be watched
    // (then nothing is reported, ever). A folder below it that cannot be watched (the per-user
    // watch limit) is reported as lost events by the next read.
    bool watchAll();
    // Reads whatever the kernel has queued, without blocking.
    Batch readAvailable();
    qsizetype watchCount() const { return m_pathByWatch.size(); }

private:
    void watchTree(const QString &folder, QStringList *found);
    void forgetTree(const QString &folder);
    void handle(int wd, quint32 mask, const QString &name, Batch &batch);

    QString m_root;
    const std::atomic_bool *m_stop;
    int m_fd = -1;
    int m_rootWatch = -1;
    bool m_watchFailed = false;
    QHash<int, QString> m_pathByWatch;
    QHash<QString, int> m_watchByPath;
};
