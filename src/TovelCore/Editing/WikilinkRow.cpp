/*
 * Turns ranked titles into completion rows, ending with a create row when no ranked title matches,
 * and keeps the last result so that a repeated request skips the ranking.
 */
#include "TovelCore/Editing/WikilinkRow.h"

#include "TovelCore/Index/NoteIndex.h"
#include "TovelCore/Support/TextRules.h"

QList<WikilinkRow> WikilinkRow::rows(const QString &partial, const QStringList &rankedTitles)
{
    QList<WikilinkRow> result;
    result.reserve(rankedTitles.size() + 1);
    for (const QString &title : rankedTitles)
        result.append({title, false});
    const QString trimmed = TextRules::trimmedHorizontally(partial);
    if (trimmed.isEmpty())
        return result;
    const QString wanted = trimmed.toLower();
    for (const QString &title : rankedTitles) {
        if (title.toLower() == wanted)
            return result;
    }
    result.append({trimmed, true});
    return result;
}

QList<WikilinkRow> WikilinkRow::rows(const QString &partial, const NoteIndex &index)
{
    return rows(partial, index.fuzzyMatch(partial, titleLimit));
}

const QList<WikilinkRow> &WikilinkRowCache::rows(const QString &partial, const NoteIndex &index, qint64 generation)
{
    // The index is compared by address, so a change inside the same index shows only through its
    // generation.
    const Key key{partial, &index, generation};
    if (m_key != key) {
        m_rows = WikilinkRow::rows(partial, index);
        m_key = key;
    }
    // The reference is to the cache's own list, which a later call with another key overwrites.
    return m_rows;
}
