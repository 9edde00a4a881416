#pragma once

#include <QMutex>
#include <QString>

#include <optional>

// The "3 cards · 2 edges · 1 groups" line of a board file, read again only when the file changed.
// The status bar and the window title both show it and refresh often; a large board would
// otherwise be read and parsed twice on every refresh.
class CanvasSummaryCache {
public:
    // The summary of the board at `path`, or none when it can't be read or isn't a board.
    std::optional<QString> summary(const QString &path);

    // Takes `summary` for the board at `path` as the file stands now: the writer of the file
    // knows what it wrote, and the next reader need not parse it again.
    void remember(const QString &path, const QString &summary);

    // The cache the window's views share.
    static CanvasSummaryCache &shared();

private:
    struct Stamp {
        QString path;
        qint64 size = -1;
        qint64 inode = 0;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        bool operator==(const Stamp &) const = default;
    };

    static Stamp stampOf(const QString &path);

    QMutex m_lock;
    std::optional<Stamp> m_stamp;
    std::optional<QString> m_summary;
};
