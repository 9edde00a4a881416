/*
 * Keeps parsed boards in a list under one mutex, finding them by full stamp and evicting from the
 * front.
 */
#include "Tovel/Canvas/CanvasSeedCache.h"

#include <QMutexLocker>

CanvasSeedCache &CanvasSeedCache::shared()
{
    static CanvasSeedCache cache;
    return cache;
}

std::optional<CanvasDocument> CanvasSeedCache::value(const QString &path, const QDateTime &mtime, qint64 size) const
{
    const QMutexLocker locker(&m_lock);
    const Stamp wanted{path, mtime, size};
    for (const Entry &entry : m_entries)
        if (entry.stamp == wanted)
            return entry.document;
    return std::nullopt;
}

void CanvasSeedCache::store(const CanvasDocument &document, const QString &path, const QDateTime &mtime, qint64 size)
{
    const QMutexLocker locker(&m_lock);
    // Matched by path alone, so a changed date or size replaces the old entry.
    m_entries.removeIf([&path](const Entry &entry) { return entry.stamp.path == path; });
    m_entries.append(Entry{Stamp{path, mtime, size}, document});
    // A lookup does not renew an entry's age.
    while (m_entries.size() > limit)
        m_entries.removeFirst();
}
