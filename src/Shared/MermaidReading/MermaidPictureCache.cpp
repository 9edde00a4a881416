#include "Shared/MermaidReading/MermaidPictureCache.h"

#include "Shared/MermaidReading/MermaidTiles.h"

#include <QMutexLocker>

MermaidPictureCache::MermaidPictureCache(qsizetype pixelLimit) : m_cache(pixelLimit) {}

std::optional<MermaidPicture> MermaidPictureCache::picture(const QString &key)
{
    const QMutexLocker locker(&m_mutex);
    if (const MermaidPicture *found = m_cache.object(key))
        return *found;
    return std::nullopt;
}

bool MermaidPictureCache::insert(const QString &key, const MermaidPicture &picture)
{
    if (!picture.isDrawn())
        return false;
    const QMutexLocker locker(&m_mutex);
    // QCache refuses (and deletes) an object dearer than the whole limit, so the caller keeps its copy.
    return m_cache.insert(key, new MermaidPicture(picture), cost(picture));
}

bool MermaidPictureCache::contains(const QString &key) const
{
    const QMutexLocker locker(&m_mutex);
    return m_cache.contains(key);
}

qsizetype MermaidPictureCache::count() const
{
    const QMutexLocker locker(&m_mutex);
    return m_cache.count();
}

qsizetype MermaidPictureCache::pixels() const
{
    const QMutexLocker locker(&m_mutex);
    return m_cache.totalCost();
}

qsizetype MermaidPictureCache::pixelLimit() const
{
    const QMutexLocker locker(&m_mutex);
    return m_cache.maxCost();
}

void MermaidPictureCache::setPixelLimit(qsizetype pixels)
{
    const QMutexLocker locker(&m_mutex);
    m_cache.setMaxCost(pixels);
}

qsizetype MermaidPictureCache::cost(const MermaidPicture &picture)
{
    // Tiles are costed at the most they keep.
    if (picture.tiles)
        return MermaidTiles::pixelLimit;
    return qsizetype(picture.bitmap.width()) * picture.bitmap.height();
}
