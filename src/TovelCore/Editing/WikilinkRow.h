#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class NoteIndex;

// One row of the wikilink completion popup: a note title, or the title of a note that does not
// exist yet (linking to it creates nothing).
struct WikilinkRow {
    QString title;
    bool isCreate = false;

    // A create row's id is prefixed, so that it never collides with the title row of that name.
    QString id() const { return isCreate ? QStringLiteral("new:") + title : title; }
    friend bool operator==(const WikilinkRow &, const WikilinkRow &) = default;

    // At most this many titles come from the index.
    static constexpr int titleLimit = 20;

    // The titles as ranked, then a create row for the trimmed partial unless it is empty or one of
    // the ranked titles equals it up to case.
    static QList<WikilinkRow> rows(const QString &partial, const QStringList &rankedTitles);
    // The same with the titles the index ranks for the partial as typed.
    static QList<WikilinkRow> rows(const QString &partial, const NoteIndex &index);
};

// The rows of one partial against one index, ranked once: a keystroke asks for them several
// times (count, rows, key handling) and ranking every title each time would cost a frame.
class WikilinkRowCache {
public:
    // `generation` names the index: a new index must come with a new generation.
    const QList<WikilinkRow> &rows(const QString &partial, const NoteIndex &index, qint64 generation);
    void clear() { m_key.reset(); }

private:
    struct Key {
        QString partial;
        const NoteIndex *index;
        qint64 generation;
        friend bool operator==(const Key &, const Key &) = default;
    };
    std::optional<Key> m_key;
    QList<WikilinkRow> m_rows;
};
