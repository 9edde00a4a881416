/*
 * Mirrors a folder tree as inotify watches and turns the kernel's events into batches of changed
 * paths. watchAll registers the root and walks down from it; readAvailable then drains the
 * descriptor and passes each event to handle, which looks up the folder by watch number and
 * appends the entry's path. Folders that appear or go make handle call watchTree or forgetTree, so
 * the two hashes, inverse to each other, must change together. Whatever cannot be expressed as
 * paths sets eventsLost instead.
 */
#include "TovelStore/InotifyTree.h"

#include <QDir>

#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

constexpr quint32 folderMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVED_FROM
    | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;

bool isHidden(const QString &name)
{
    return name.startsWith(QLatin1Char('.'));
}

} // namespace

// cleanPath drops a trailing slash, so joining names with "/" gives one separator. The flag behind
// `stop` is not owned and must outlive this object.
InotifyTree::InotifyTree(QString rootPath, const std::atomic_bool *stop)
    : m_root(QDir::cleanPath(std::move(rootPath))), m_stop(stop)
{
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
}

InotifyTree::~InotifyTree()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool InotifyTree::watchAll()
{
    if (m_fd < 0)
        return false;
    // The root may be reached through a symbolic link; folders below it are not followed.
    m_rootWatch = inotify_add_watch(m_fd, QFile::encodeName(m_root).constData(), folderMask);
    if (m_rootWatch < 0)
        return false;
    m_pathByWatch.insert(m_rootWatch, m_root);
    m_watchByPath.insert(m_root, m_rootWatch);
    watchTree(m_root, nullptr);
    return true;
}

// Walks with an explicit stack rather than recursion. With `found` null only folders are listed,
// to place watches; with a list given, files, links and hidden entries are appended to it too.
void InotifyTree::watchTree(const QString &folder, QStringList *found)
{
    QStringList pending{folder};
    while (!pending.isEmpty()) {
        if (m_stop && m_stop->load())
            return;
        const QString current = pending.takeLast();
        if (!m_watchByPath.contains(current)) {
            // If the folder was swapped for a link since it was listed, not following it together
            // with IN_ONLYDIR fails with ENOTDIR, which counts as harmless below.
            const int wd = inotify_add_watch(m_fd, QFile::encodeName(current).constData(), folderMask | IN_DONT_FOLLOW);
            if (wd < 0) {
                // Gone meanwhile is harmless; anything else (the watch limit) means changes will be missed.
                if (errno != ENOENT && errno != ENOTDIR)
                    m_watchFailed = true;
                continue;
            }
            m_pathByWatch.insert(wd, current);
            m_watchByPath.insert(current, wd);
        }
        // Listed only after its watch exists: an entry made in between then shows up as an event,
        // in the listing or in both, so a path may be reported twice but is not missed.
        const QDir dir(current);
        const QStringList entries = dir.entryList(found ? QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System
                                                        : QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                                                  QDir::NoSort);
        for (const QString &name : entries) {
            const QString path = current + QLatin1Char('/') + name;
            if (found)
                found->append(path);
            if (isHidden(name))
                continue;
            const QFileInfo info(path);
            if (info.isDir() && !info.isSymLink())
                pending.append(path);
        }
    }
}

void InotifyTree::forgetTree(const QString &folder)
{
    // The slash keeps siblings apart: forgetting "a/b" drops "a/b/c" but leaves "a/bc".
    const QString prefix = folder + QLatin1Char('/');
    for (auto it = m_watchByPath.begin(); it != m_watchByPath.end();) {
        if (it.key() == folder || it.key().startsWith(prefix)) {
            inotify_rm_watch(m_fd, it.value());
            m_pathByWatch.remove(it.value());
            it = m_watchByPath.erase(it);
        } else {
            ++it;
        }
    }
}

InotifyTree::Batch InotifyTree::readAvailable()
{
    Batch batch;
    if (m_fd < 0)
        return batch;
    // Aligned because the bytes are read in place as inotify_event records.
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        // The descriptor is non-blocking, so an empty queue gives -1 here and ends the loop.
        if (length <= 0)
            break;
        for (ssize_t offset = 0; offset < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
            const QString name = event->len ? QFile::decodeName(event->name) : QString();
            handle(event->wd, event->mask, name, batch);
            // Records vary in length: a 16-byte header with a name field of 16 bytes moves the
            // offset by 32.
            offset += ssize_t(sizeof(inotify_event)) + event->len;
        }
    }
    if (m_watchFailed) {
        batch.eventsLost = true;
        m_watchFailed = false;
    }
    return batch;
}

void InotifyTree::handle(int wd, quint32 mask, const QString &name, Batch &batch)
{
    if (mask & (IN_Q_OVERFLOW | IN_UNMOUNT)) {
        batch.eventsLost = true;
        return;
    }
    if (wd == m_rootWatch && (mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED))) {
        // The vault folder itself went away or moved: every path we know is wrong now.
        batch.eventsLost = true;
        // After a move the root's watch still exists; only IN_IGNORED says that the kernel has
        // dropped it.
        if (mask & IN_IGNORED) {
            m_pathByWatch.remove(wd);
            m_watchByPath.remove(m_root);
            m_rootWatch = -1;
        }
        return;
    }
    const auto folder = m_pathByWatch.constFind(wd);
    if (folder == m_pathByWatch.constEnd())
        return; // a watch dropped already
    if (mask & IN_IGNORED) {
        m_watchByPath.remove(folder.value());
        m_pathByWatch.erase(folder);
        return;
    }
    if (name.isEmpty())
        return; // a watched folder's own event; its parent reports the entry
    // Built before forgetTree and watchTree change the hash that `folder` points into.
    const QString path = folder.value() + QLatin1Char('/') + name;
    batch.paths.append(path);
    if (!(mask & IN_ISDIR) || isHidden(name))
        return;
    if (mask & (IN_MOVED_FROM | IN_DELETE))
        forgetTree(path);
    if (mask & (IN_CREATE | IN_MOVED_TO)) {
        // A folder that appears may already hold files (moved in, or filled before the watch
        // was added): report them too.
        forgetTree(path);
        // Without the forgetTree before it, a stale entry for this path would make watchTree skip
        // adding the new folder's watch.
        watchTree(path, &batch.paths);
    }
}
