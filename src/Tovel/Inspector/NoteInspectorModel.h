#pragma once

#include "TovelCore/Vault/TovelNote.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class NoteIndex;

// The lists the inspector shows, derived afresh from the index and the loaded notes each time the
// inspector is drawn. Plain functions over values, so the lists can be checked without a window.
namespace NoteInspectorModel {

// A canvas board (extension "canvas", any case) rather than a note.
bool isBoard(const TovelNote &note);

// The loaded notes linking to the note's title, in index order; ids without a loaded note are skipped.
QList<TovelNote> linkingNotes(const NoteIndex &index, const QHash<QString, TovelNote> &notesByID, const TovelNote &note);
// `linkingNotes` without the boards, and the boards alone.
QList<TovelNote> backlinkNotes(const QList<TovelNote> &linking);
QList<TovelNote> boardsPlacingNote(const QList<TovelNote> &linking);

// The note's link targets in order, each once regardless of case, as first written.
QStringList uniqueOutgoingTargets(const NoteIndex &index, const TovelNote &note);

// The note's tags as the index lists them.
QStringList tags(const NoteIndex &index, const TovelNote &note);
// "Only this note" or "<n> notes in this vault", from the vault-wide count (1 when the index has none).
QString tagCountText(const NoteIndex &index, const QString &tag);

// The first line of the notice for a title that several notes share.
QString sharedTitleText(qsizetype count);

// How an outline row of a heading level is set.
struct OutlineRowStyle {
    qreal pointSize = 13;
    QFont::Weight weight = QFont::Medium;
    qreal leadingIndent = 0;
    friend bool operator==(const OutlineRowStyle &, const OutlineRowStyle &) = default;
};
OutlineRowStyle outlineRowStyle(int level);

// The note's property keys in the order the inspector and the preview list them.
QStringList propertyKeys(const TovelNote &note);

} // namespace NoteInspectorModel
