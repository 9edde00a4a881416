#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct TovelNote;

// A note as queries see it: id, title, path, tags, flat frontmatter properties and modification date.
struct QueryNote {
    QString id;    // the vault-relative path with extension
    QString title; // the file name without extension
    QString path;  // the same text as id
    QStringList tags;
    QHash<QString, QString> properties;
    std::optional<QDateTime> modified;

    QueryNote() = default;
    QueryNote(QString id, QString title, QString path, QStringList tags, QHash<QString, QString> properties,
              std::optional<QDateTime> modified);
    QueryNote(const TovelNote &note, QStringList tags);

    // The path without its last component: "Projects/Plans" for "Projects/Plans/a.md", empty at the root.
    QString folder() const;

    // One query note per loaded note, boards left out; each note's tags come from `tagsByNoteId`
    // (no entry: no tags).
    static QList<QueryNote> fromNotes(const QList<TovelNote> &notes, const QHash<QString, QStringList> &tagsByNoteId);

    bool operator==(const QueryNote &) const = default;
};
