#include "TovelStore/VaultStore.h"

#include "TovelCore/Support/VaultPath.h"
#include "TovelCore/Vault/FileAccess.h"
#include "TovelCore/Vault/VaultError.h"

#include <QFileInfo>

namespace {

QString folderOf(const QString &id)
{
    const qsizetype slash = id.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : id.left(slash);
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

QString VaultStore::MoveWarning::id() const
{
    return note.id() + QStringLiteral(" -> ") + destination;
}

QStringList VaultStore::moveDestinations(const TovelNote &note)
{
    QStringList destinations = allMoveTargets();
    destinations.removeAll(folderOf(note.id()));
    return destinations;
}

void VaultStore::moveNote(const TovelNote &note, const QString &destination, bool confirmed)
{
    // Writes still queued in the background go first: this reads or writes the same files.
    finishBackgroundWrites();
    if (!m_vault)
        return;
    const QString target = DailyNote::trimmedFolder(destination);
    const QString oldId = note.id();
    if (target == folderOf(oldId))
        return;
    const QString title = note.title();

    if (!confirmed && dailyNoteDate(note) && target != dailyNoteFolder() && !target.isEmpty()) {
        setMovePrompt(MoveWarning{note, target,
                                  quoted(title) + QStringLiteral(" is a journal entry. Filed under ") + quoted(target)
                                      + QStringLiteral(" it stays a note like any other, but the journal ")
                                      + QStringLiteral("arrows and Go to Date will no longer find it.")});
        return;
    }

    const QString root = m_vault->rootUrl();
    const QString taken = QStringLiteral("A note called ") + quoted(title) + QStringLiteral(" is already in ")
        + (target.isEmpty() ? QStringLiteral("the top of the vault") : quoted(target)) + QLatin1Char('.');
    // A destination such as "../elsewhere" names no folder of the vault.
    const std::optional<QString> folderUrl = VaultPath::confinedFolder(root, target);
    if (!folderUrl) {
        setErrorMessage(QStringLiteral("Couldn't move ") + title + QStringLiteral(": ")
                        + VaultError::nameOutsideVault(target).message());
        return;
    }
    const QString oldUrl = note.fileUrl;
    const QString newUrl = *folderUrl + QLatin1Char('/') + QFileInfo(oldUrl).fileName();
    if (!writesInsideVault(newUrl)) {
        setErrorMessage(QStringLiteral("Couldn't move ") + title + QStringLiteral(": ")
                        + VaultError::nameOutsideVault(target).message());
        return;
    }
    if (FileAccess::exists(newUrl)) {
        setErrorMessage(taken);
        return;
    }
    try {
        // Never over a file that appeared since the check above.
        if (!FileAccess::moveWithoutReplacing(oldUrl, newUrl)) {
            setErrorMessage(taken);
            return;
        }
    } catch (const TovelError &error) {
        setErrorMessage(QStringLiteral("Couldn't move ") + title + QStringLiteral(": ") + error.message());
        return;
    }
    recordSelfWrite(oldUrl);
    recordSelfWrite(newUrl);

    const QString newId = TovelNote::relativePathOf(newUrl, root);
    // The boards that show the note are read and rewritten on the file queue: a vault's boards
    // read on the window's thread would hold it as long as they are many.
    carryNoteToNewId(oldId, newId, true);

    const NoteShownAt shown = whereShown(oldId);
    // Observers see the moved note and its selection together, never the moment nothing is
    // selected: a pane showing the note follows it with its editor (typing, caret and undo) instead
    // of closing it and building another.
    const AnnouncementBatch batch(*this);
    // Letting go of the old id is no step the user took: the history, already rekeyed, records none.
    isNavigatingHistory = true;
    releaseNoteId(oldId);
    isNavigatingHistory = false;
    // The moved note is changed in place in the note set; the index that resolves links by path
    // is built again at once, but off the window's thread, as for a rename made by another program.
    if (adoptChangedFiles({oldId}, {newUrl}, true, false))
        rebuildDerivedIndexesInBackground();
    else
        reloadNotes();
    showAgainAt(shown, newId);
}
