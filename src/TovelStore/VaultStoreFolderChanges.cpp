/*
 * Makes and deletes folders of the vault on disk and answers the questions the window asks about
 * folders: which note a folder opens, where a new note goes, and where things can be moved. Both
 * changes clean the path they are given, confine it to the vault root, touch the disk, and only
 * then bring the store's state into line, so a refused or failed change leaves the note set as it
 * was. Deleting also drops what hung on the folder's notes, such as tabs, selection and
 * appearance, and leaves the index to the delayed rebuild. The queries read the loaded notes and
 * folder paths, not the disk.
 */
#include "TovelStore/VaultStore.h"

#include "TovelCore/Search/TextCharacters.h"
#include "TovelCore/Support/LocalizedCompare.h"
#include "TovelCore/Support/TextRules.h"
#include "TovelCore/Support/VaultPath.h"
#include "TovelCore/Vault/FileAccess.h"
#include "TovelCore/Vault/VaultError.h"
#include "TovelStore/TovelNewNoteDestination.h"

void VaultStore::createFolder(const QString &name, const QString &parent)
{
    if (!m_vault)
        return;
    const QString folderName = TextRules::trimmedHorizontally(name);
    if (folderName.isEmpty() || folderName.contains(QLatin1Char('/'))) {
        setErrorMessage(QStringLiteral("Folder names can't be empty or contain slashes."));
        return;
    }
    // An empty result stands for the vault itself; " /Work/ " becomes "Work".
    const QString parentPath = trimmingCharacters(parent, u" /");
    const std::optional<QString> base = VaultPath::confinedFolder(m_vault->rootUrl(), parentPath);
    // Without a base there is no location either, so one test catches both failures, and the
    // message names whichever part was refused.
    const std::optional<QString> location = base ? VaultPath::confined(*base, folderName) : std::nullopt;
    if (!location) {
        setErrorMessage(VaultError::nameOutsideVault(base ? folderName : parentPath).message());
        return;
    }
    // The vault lists no hidden entries: such a folder would be made and never shown.
    if (folderName.startsWith(QLatin1Char('.'))) {
        setErrorMessage(QStringLiteral("Folder names can't start with a dot: such folders are hidden, so the vault would not show it."));
        return;
    }
    // A folder on the way that is a link out of the vault (and no granted linked folder).
    if (!writesInsideVault(*location)) {
        setErrorMessage(VaultError::nameOutsideVault(parentPath.isEmpty() ? folderName : parentPath).message());
        return;
    }
    if (FileAccess::exists(*location)) {
        setErrorMessage(QStringLiteral("A folder called \"") + folderName + QStringLiteral("\" already exists in ")
                        + (parentPath.isEmpty() ? QStringLiteral("the vault") : QLatin1Char('"') + parentPath + QLatin1Char('"'))
                        + QLatin1Char('.'));
        return;
    }
    try {
        FileAccess::makeFolders(*location);
    } catch (const FileError &error) {
        setErrorMessage(QStringLiteral("Couldn't create the folder: ") + error.message());
        return;
    }
    refreshFolderPaths();
}

void VaultStore::deleteFolder(const QString &path)
{
    // Writes still queued in the background go first: this reads or writes the same files.
    finishBackgroundWrites();
    if (!m_vault)
        return;
    const QString folder = trimmingCharacters(path, u" /");
    // A path of only spaces and slashes ends here; going on would aim the deletion at the vault
    // root.
    if (folder.isEmpty())
        return;
    const std::optional<QString> location = VaultPath::confined(m_vault->rootUrl(), folder);
    if (!location) {
        setErrorMessage(VaultError::nameOutsideVault(folder).message());
        return;
    }
    // Taken before the move: the snapshots need the files still in place, and the clean-up below
    // needs the ids once they are gone.
    const QList<TovelNote> inside = notes(folder);
    if (m_snapshots) {
        for (const TovelNote &note : inside) {
            try {
                m_snapshots->snapshot(note.id(), TextFileEncoding::read(note.fileUrl).text);
            } catch (const FileError &) {
                // Not text, or already gone: nothing to keep.
            }
        }
    }
    try {
        FileAccess::moveToTrash(*location);
    } catch (const FileError &error) {
        setErrorMessage(QStringLiteral("Couldn't move \"") + folder + QStringLiteral("\" to the Trash: ") + error.message());
        return;
    }
    recordSelfWrite(*location);
    QSet<QString> removed;
    for (const TovelNote &note : inside)
        removed.insert(note.id());
    for (const TovelNote &note : inside) {
        if (m_openTabs.contains(note.id()))
            closeTab(note.id());
    }
    // Tested after the tabs are closed, on the selection as it then stands.
    if (m_selectedNoteID && removed.contains(*m_selectedNoteID))
        setSelectedNoteID(std::nullopt);
    if (m_splitNoteID && removed.contains(*m_splitNoteID)) {
        setSplitNoteID(std::nullopt);
        setIsSplit(false);
    }
    FolderAppearanceMap appearance = m_folderAppearance;
    // The slash keeps siblings apart: deleting "Work" drops the entries "Work" and "Work/2024" but
    // leaves "Workshop".
    const QString below = folder + QLatin1Char('/');
    appearance.removeIf([&](const auto &entry) { return entry.key() == folder || entry.key().startsWith(below); });
    assignAlways(m_folderAppearance, std::move(appearance), Prop::folderAppearance);
    persistFolderAppearance();
    QList<TovelNote> remaining = m_notes;
    remaining.removeIf([&](const TovelNote &note) { return removed.contains(note.id()); });
    setNotes(sorted(remaining), false);
    refreshFolderPaths();
    // Each call restarts the quiet period, so several deletions in quick succession lead to one
    // index build.
    scheduleDerivedRebuild();
}

void VaultStore::folderClicked(const QString &path)
{
    setSelectedFolderPath(path);
    const std::optional<QString> id = folderNoteID(path);
    // A folder without a note of its own leaves the selected note as it is.
    if (!id || m_selectedNoteID == id)
        return;
    setSelectedNoteID(id);
}

std::optional<QString> VaultStore::folderNoteID(const QString &forFolder) const
{
    // Whether the note exists is judged by the loaded note set.
    return FolderNote::id(forFolder, [&](const QString &id) { return m_notesByID.contains(id); });
}

QString VaultStore::newNoteFolder() const
{
    // A selected id that no longer names a loaded note is left out of the choice.
    std::optional<QString> selectedNotePath;
    if (m_selectedNoteID && m_notesByID.contains(*m_selectedNoteID))
        selectedNotePath = m_selectedNoteID;
    return TovelNewNoteDestination::folder(defaults().string(QStringLiteral("TovelInboxFolder")), m_selectedFolderPath,
                                           selectedNotePath);
}

QStringList VaultStore::allMoveTargets()
{
    // The list is built again only when the note generation differs from the one it was built for.
    if (m_moveTargetsCacheGeneration != m_notesGeneration) {
        QStringList targets{QString()};
        for (const QString &path : m_vaultFolderPaths)
            targets.append(trimmingCharacters(path, u" /"));
        std::stable_sort(targets.begin(), targets.end(), [](const QString &a, const QString &b) {
            // The empty path goes first. Two empty paths must compare as neither less, or the
            // ordering would be invalid for the sort.
            if (a.isEmpty() || b.isEmpty())
                return a.isEmpty() && !b.isEmpty();
            return LocalizedCompare::standardLess(a, b);
        });
        m_moveTargetsCache = targets;
        m_moveTargetsCacheGeneration = m_notesGeneration;
    }
    return m_moveTargetsCache;
}
