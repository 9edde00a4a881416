/*
 * Builds the notes that queries run over from loaded notes, and derives a note's folder from its
 * path. The relative path serves as id, as path and as the key for looking up tags, so the tag
 * table has to be keyed by it.
 */
#include "TovelCore/Query/QueryNote.h"

#include "TovelCore/Vault/TovelNote.h"

// The parameters hide the members of the same name here, so each std::move() takes from the
// parameter.
QueryNote::QueryNote(QString id, QString title, QString path, QStringList tags, QHash<QString, QString> properties,
                     std::optional<QDateTime> modified)
    : id(std::move(id)), title(std::move(title)), path(std::move(path)), tags(std::move(tags)),
      properties(std::move(properties)), modified(std::move(modified))
{
}

QueryNote::QueryNote(const TovelNote &note, QStringList tags)
    : QueryNote(note.relativePath, note.title(), note.relativePath, std::move(tags), note.frontmatter,
                note.loadedModificationDate)
{
}

QString QueryNote::folder() const
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

QList<QueryNote> QueryNote::fromNotes(const QList<TovelNote> &notes, const QHash<QString, QStringList> &tagsByNoteId)
{
    QList<QueryNote> result;
    result.reserve(notes.size());
    for (const TovelNote &note : notes) {
        if (!note.isCanvas())
            result.append(QueryNote(note, tagsByNoteId.value(note.relativePath)));
    }
    return result;
}
