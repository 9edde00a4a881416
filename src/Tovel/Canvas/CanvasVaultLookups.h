#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <utility>

class VaultStore;

// How the canvas pane answers the board's questions about the vault: opening what a file card
// names, turning dropped text into a note, listing and previewing notes. Main thread only.
namespace CanvasVaultLookups {

// (title, id) of a note; the title is the file name without its extension.
using NoteEntry = std::pair<QString, QString>;

// Every note by title; boards, whatever the case of their extension, are left out.
QList<NoteEntry> vaultNotes(VaultStore &store);
// The notes the tool capsule offers: the first of `vaultNotes`.
QList<NoteEntry> noteChoices(VaultStore &store);
inline constexpr int noteChoiceLimit = 60;

// The note the text names: its id, or the first note (never a board) whose file name without
// extension is the trimmed text exactly.
std::optional<QString> resolveDroppedNote(const VaultStore &store, const QString &text);

// The note's title and the excerpt its card shows ("Empty note" for a blank body).
std::optional<std::pair<QString, QString>> notePreview(const VaultStore &store, const QString &path);

// Opens what a card's path names: a picture or other file of the vault in its default
// application, a file outside the vault through the granted folders, a note beside the board, or
// the note its name still names elsewhere. Failures are told through the store's error message.
void openFileCard(VaultStore &store, const QString &path);

// Why a vault file may not be handed to its default application: a program, library, script or
// desktop entry, or an executable file that is not plainly a document. None when it may.
std::optional<QString> refusalToOpen(const QString &file);

QString goneMessage(const QString &title);
QString runnableMessage(const QString &fileName);

} // namespace CanvasVaultLookups
