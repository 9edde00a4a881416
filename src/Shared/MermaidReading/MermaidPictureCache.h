#pragma once

#include "Shared/MermaidReading/MermaidPicture.h"

#include <QCache>
#include <QMutex>
#include <QString>

#include <optional>

// Diagram pictures by key, costed by their bitmaps' pixels: the least recently used go first once
// the total passes the limit. Guarded by a mutex, so any thread may ask.
class MermaidPictureCache {
public:
    // 32 million pixels: 128 MB of 32-bit bitmaps.
    static constexpr qsizetype defaultPixelLimit = 32'000'000;

    explicit MermaidPictureCache(qsizetype pixelLimit = defaultPixelLimit);

    std::optional<MermaidPicture> picture(const QString &key);
    // Keeps the picture unless it is not drawn or alone passes the limit; says whether it was kept.
    bool insert(const QString &key, const MermaidPicture &picture);
    bool contains(const QString &key) const;
    qsizetype count() const;
    qsizetype pixels() const;
    qsizetype pixelLimit() const;
    // Lowering the limit evicts at once.
    void setPixelLimit(qsizetype pixels);

    // What a picture costs: the pixels of its bitmap.
    static qsizetype cost(const MermaidPicture &picture);

private:
    mutable QMutex m_mutex;
    QCache<QString, MermaidPicture> m_cache;
};
