/*
 * Turns the index and the loaded notes into the lists, texts and row styles the inspector
 * displays. Incoming links start at linkingNotes, whose result backlinkNotes and boardsPlacingNote
 * split by isBoard, so a linking note lands in exactly one of the two. Nothing is kept between
 * calls.
 */
#include "Tovel/Inspector/NoteInspectorModel.h"

#include "TovelCore/Index/NoteIndex.h"
#include "TovelCore/Vault/FrontmatterCodec.h"

#include <QFileInfo>
#include <QSet>

namespace NoteInspectorModel {

bool isBoard(const TovelNote &note)
{
    return QFileInfo(note.relativePath).suffix().toLower() == QLatin1String("canvas");
}

QList<TovelNote> linkingNotes(const NoteIndex &index, const QHash<QString, TovelNote> &notesByID, const TovelNote &note)
{
    QList<TovelNote> notes;
    for (const QString &id : index.backlinkIds(note.title())) {
        // A plain value() lookup would turn an id that is not loaded into a default-made note and
        // so into a blank row.
        const auto found = notesByID.constFind(id);
        if (found != notesByID.constEnd())
            notes.append(*found);
    }
    return notes;
}

QList<TovelNote> backlinkNotes(const QList<TovelNote> &linking)
{
    QList<TovelNote> notes;
    for (const TovelNote &n : linking)
        if (!isBoard(n))
            notes.append(n);
    return notes;
}

QList<TovelNote> boardsPlacingNote(const QList<TovelNote> &linking)
{
    QList<TovelNote> boards;
    for (const TovelNote &n : linking)
        if (isBoard(n))
            boards.append(n);
    return boards;
}

QStringList uniqueOutgoingTargets(const NoteIndex &index, const TovelNote &note)
{
    QStringList targets;
    QSet<QString> seen;
    for (const TovelParser::LinkNode &link : index.outgoingLinks().value(note.relativePath)) {
        // Compared in lower case but kept as written: links to "Plan" and then "plan" yield just
        // "Plan".
        const QString key = link.target.toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        targets.append(link.target);
    }
    return targets;
}

QStringList tags(const NoteIndex &index, const TovelNote &note)
{
    return index.tagsByNoteId().value(note.relativePath);
}

QString tagCountText(const NoteIndex &index, const QString &tag)
{
    // The fallback is 1 because the note being shown carries the tag itself.
    const int count = index.tagCounts().value(tag.toLower(), 1);
    if (count == 1)
        return QStringLiteral("Only this note");
    return QString::number(count) + QStringLiteral(" notes in this vault");
}

QString sharedTitleText(qsizetype count)
{
    return QString::number(count) + QStringLiteral(" notes share this name");
}

OutlineRowStyle outlineRowStyle(int level)
{
    OutlineRowStyle style;
    // Level 1 gives 13 pt medium with no indent, level 2 gives 12 pt medium at 12, level 3 gives
    // 12 pt normal at 24.
    style.pointSize = level <= 1 ? 13 : 12;
    style.weight = level <= 2 ? QFont::Medium : QFont::Normal;
    style.leadingIndent = (level - 1) * 12;
    return style;
}

QStringList propertyKeys(const TovelNote &note)
{
    return FrontmatterCodec::displayOrder(note.frontmatter.keys(), note.frontmatterRaw);
}

} // namespace NoteInspectorModel
