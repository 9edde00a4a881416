#pragma once

#include "Shared/CanvasKit/CanvasDocument.h"

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QString>
#include <optional>

// The last few boards parsed for the canvas pane's first guess, one per file, keyed by the file's
// path, modification date and size: a board shown before whose file has not changed is drawn
// again without reading or parsing it.
class CanvasSeedCache {
public:
    // The process's one cache.
    static CanvasSeedCache &shared();

    std::optional<CanvasDocument> value(const QString &path, const QDateTime &mtime, qint64 size) const;
    // Replaces any entry of the path, as the newest; the oldest go beyond `limit`.
    void store(const CanvasDocument &document, const QString &path, const QDateTime &mtime, qint64 size);

    static constexpr qsizetype limit = 4;

private:
    struct Stamp {
        QString path;
        QDateTime mtime;
        qint64 size = 0;
        friend bool operator==(const Stamp &, const Stamp &) = default;
    };
    struct Entry {
        Stamp stamp;
        CanvasDocument document;
    };
    mutable QMutex m_lock;
    QList<Entry> m_entries; // oldest first
};
