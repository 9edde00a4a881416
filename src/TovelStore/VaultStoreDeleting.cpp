#include "TovelStore/VaultStore.h"

#include "TovelCore/Vault/FileAccess.h"
#include "TovelCore/Vault/FileName.h"

#include <QFile>
#include <QFileInfo>

void VaultStore::deleteNote(const TovelNote &note)
{
    // Writes still queued in the background go first: this reads or writes the same files.
    finishBackgroundWrites();
    const QString id = note.id();
    const QString title = FileName::baseName(note.fileUrl);

    // Read in the note's own encoding: a UTF-16 note keeps its version and its undo like any other.
    std::optional<TextFileEncoding::Decoded> kept;
    if (!note.isDocument()) {
        try {
            kept = TextFileEncoding::read(note.fileUrl);
        } catch (const TovelError &) {
        }
    }
    if (kept && m_snapshots)
        m_snapshots->snapshot(id, kept->text);

    try {
        FileAccess::moveToTrash(note.fileUrl);
    } catch (const TovelError &error) {
        setErrorMessage(QStringLiteral("Couldn't move ") + title + QStringLiteral(" to the Trash: ") + error.message());
        return;
    }

    if (m_openTabs.contains(id))
        closeTab(id);
    else if (m_selectedNoteID == id)
        setSelectedNoteID(std::nullopt);
    if (m_splitNoteID == id) {
        setSplitNoteID(std::nullopt);
        setIsSplit(false);
    }
    // After the panes moved on: leaving the note records it in the history once more.
    forgetInHistory(id);
    recordSelfWrite(note.fileUrl);

    if (m_stubNoteIDs.contains(id)) {
        QSet<QString> stubs = m_stubNoteIDs;
        stubs.remove(id);
        setStubNoteIDs(std::move(stubs));
    }
    // Taken out where it stands: copying and deriving the whole note set again holds the window
    // for a frame or more in a large vault.
    adoptNotes({id}, {}, true, false);

    if (kept) {
        setUndoableRename(std::nullopt);
        setUndoableDelete(DeleteUndo{id, note.fileUrl, title, kept->text, kept->encoding});
    }
}

void VaultStore::undoDelete()
{
    // Writes still queued in the background go first: this reads or writes the same files.
    finishBackgroundWrites();
    if (!m_undoableDelete)
        return;
    const DeleteUndo record = *m_undoableDelete;
    setUndoableDelete(std::nullopt);

    const QString exists = QStringLiteral("Can't undo: a note called \"") + record.title + QStringLiteral("\" exists again.");
    if (FileAccess::exists(record.fileURL)) {
        setErrorMessage(exists);
        return;
    }
    try {
        FileAccess::makeFolders(QFileInfo(record.fileURL).absolutePath());
        // Never over a file that appeared since the check above.
        if (!FileAccess::createExclusively(record.fileURL, record.encoding.encode(record.contents))) {
            setErrorMessage(exists);
            return;
        }
    } catch (const TovelError &error) {
        setErrorMessage(QStringLiteral("Couldn't bring ") + record.title + QStringLiteral(" back: ") + error.message());
        return;
    }

    recordSelfWrite(record.fileURL);
    // The one note put back where it belongs, its index built off the window's thread; a file
    // that can't be read back is found by a whole reload.
    if (adoptChangedFiles({}, {record.fileURL}, true, false))
        rebuildDerivedIndexesInBackground();
    else
        reloadNotes();
    if (m_notesByID.contains(record.noteID))
        setSelectedNoteID(record.noteID);
}

void VaultStore::restore(const SnapshotStore::Snapshot &version, const TovelNote &note)
{
    // Writes still queued in the background go first: this reads or writes the same files.
    finishBackgroundWrites();
    if (!m_snapshots)
        return;
    const std::optional<QString> text = m_snapshots->contents(version);
    if (!text)
        return;
    // A stub holds none of the note's text: keeping it as the version would lose what the file has.
    if (!hydrateStub(note.id()))
        return;
    const TovelNote current = m_notesByID.value(note.id(), note);
    // The version stays in the history: a file that leads out of the vault is simply not written.
    if (leadsOutOfVault(current.fileUrl)) {
        setErrorMessage(QStringLiteral("Couldn't restore that version: the note's file leads to a file outside the vault."));
        return;
    }
    // A board's text is not held in the store, and a note another program changed since it was
    // read holds that program's text: then what the write replaces is what the file holds.
    const std::optional<QString> replaced = current.isCanvas() || fileChangedSinceLoad(current)
        ? TextFileEncoding::text(current.fileUrl)
        : std::optional<QString>(current.fileContents());
    if (replaced)
        m_snapshots->snapshot(note.id(), *replaced);
    try {
        current.encoding.write(*text, current.fileUrl);
    } catch (const TovelError &error) {
        setErrorMessage(QStringLiteral("Couldn't restore that version: ") + error.message());
        return;
    }
    if (adoptChangedFiles({}, {current.fileUrl}, true, false))
        rebuildDerivedIndexesInBackground();
    else
        reloadNotes();
}
