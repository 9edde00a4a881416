/*
 * Hides one configured folder from the vault's folder list and keeps a symbol and colour for
 * folders. Changes to a folder's look go through writeFolderAppearance, which edits a copy of
 * m_folderAppearance, assigns it and then saves it. Loading goes the other way: the stored map is
 * pruned against knownFolderPaths and written back when entries were dropped. That pruning reads
 * m_vaultFolderPaths and m_notes, so both must be up to date before loadFolderAppearance runs.
 */
#include "TovelStore/VaultStore.h"

#include "TovelCore/Vault/FolderAppearance.h"

namespace TovelVaultFolders {

// Whitespace goes first, then the slashes at both ends; inner slashes stay. " /media/img/ " gives
// "media/img", while an unset value, blanks or a lone "/" give the fallback.
QString normalised(const std::optional<QString> &value, const QString &fallback)
{
    QString text = value.value_or(QString()).trimmed();
    while (text.startsWith(QLatin1Char('/')))
        text.remove(0, 1);
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text.isEmpty() ? fallback : text;
}

QString attachments(const Preferences &preferences)
{
    return normalised(preferences.string(QStringLiteral("TovelAttachmentsFolder")), QStringLiteral("attachments"));
}

} // namespace TovelVaultFolders

QString VaultStore::hiddenFolderPath() const
{
    // An empty path means "hide nothing" to visibleFolderPaths.
    if (defaults().boolean(QStringLiteral("TovelShowAttachmentsFolder")))
        return {};
    QString attachments = TovelVaultFolders::attachments(defaults());
    while (attachments.startsWith(QLatin1Char('/')))
        attachments.remove(0, 1);
    while (attachments.endsWith(QLatin1Char('/')))
        attachments.chop(1);
    return attachments;
}

QStringList VaultStore::visibleFolderPaths(const QStringList &paths) const
{
    return visibleFolderPaths(paths, hiddenFolderPath());
}

QStringList VaultStore::visibleFolderPaths(const QStringList &paths, const QString &hiddenFolder)
{
    if (hiddenFolder.isEmpty())
        return paths;
    // The slash ends the match at a folder boundary: with "attachments" hidden, "Attachments/img"
    // goes too, but "attachments-old" stays.
    const QString prefix = hiddenFolder.toLower() + QLatin1Char('/');
    QStringList visible;
    for (const QString &path : paths) {
        if (path.compare(hiddenFolder, Qt::CaseInsensitive) == 0 || path.toLower().startsWith(prefix))
            continue;
        visible.append(path);
    }
    return visible;
}

void VaultStore::refreshFolderPaths()
{
    if (!m_vault)
        return;
    // The new folders go in before the notes are set again, the same order reloadNotes keeps.
    setVaultFolderPaths(visibleFolderPaths(m_vault->listFolderPaths()));
    setNotes(m_notes, true);
}

// Joins the listed folders with the folders above each note: "a/b/c.md" adds "a/b" and "a".
QSet<QString> VaultStore::knownFolderPaths() const
{
    QSet<QString> known(m_vaultFolderPaths.begin(), m_vaultFolderPaths.end());
    // Kept apart from known: a folder known from the listing says nothing about its parents, while
    // one in walked has had its parents added too. Stopping at a merely known folder could leave
    // parents out.
    QSet<QString> walked;
    for (const TovelNote &note : m_notes) {
        const QString &id = note.id();
        if (id.startsWith(QLatin1Char('/')) || id.contains(QStringLiteral("//"))) {
            // Not a clean relative path: its empty components are skipped.
            const QStringList parts = id.split(QLatin1Char('/'), Qt::SkipEmptyParts);
            QString folder;
            // The last component is the note's own name and is left out: "/a//b/c.md" adds "a",
            // then "a/b".
            for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
                folder = i == 0 ? parts[i] : folder + QLatin1Char('/') + parts[i];
                known.insert(folder);
            }
            continue;
        }
        // Up from the note's folder, until a folder an earlier note already walked up from.
        for (qsizetype slash = id.lastIndexOf(QLatin1Char('/')); slash > 0;
             slash = id.lastIndexOf(QLatin1Char('/'), slash - 1)) {
            QString folder = id.left(slash);
            if (walked.contains(folder))
                break;
            // Must come before the next line, which moves the string away.
            known.insert(folder);
            walked.insert(std::move(folder));
        }
    }
    return known;
}

void VaultStore::setFolderSymbol(const std::optional<QString> &symbol, const QString &folder)
{
    // Starts from the stored entry, or an empty one, so that the colour survives a change of
    // symbol.
    FolderAppearance appearance = m_folderAppearance.value(folder);
    appearance.symbol = symbol;
    writeFolderAppearance(appearance, folder);
}

void VaultStore::setFolderColour(const std::optional<QString> &colour, const QString &folder)
{
    // As for the symbol: no colour clears just the colour, and the entry stays if it still has a
    // symbol.
    FolderAppearance appearance = m_folderAppearance.value(folder);
    appearance.colour = colour;
    writeFolderAppearance(appearance, folder);
}

void VaultStore::resetFolderAppearance(const QString &folder)
{
    writeFolderAppearance(FolderAppearance(), folder);
}

void VaultStore::writeFolderAppearance(const FolderAppearance &appearance, const QString &folder)
{
    FolderAppearanceMap map = m_folderAppearance;
    // An entry has a symbol, a colour or both; one with neither is removed, which is how a reset
    // works.
    if (!appearance.symbol && !appearance.colour)
        map.remove(folder);
    else
        map.insert(folder, appearance);
    // Assigned before saving, because persistFolderAppearance writes the member and takes no map
    // of its own.
    assignAlways(m_folderAppearance, std::move(map), Prop::folderAppearance);
    persistFolderAppearance();
}

void VaultStore::persistFolderAppearance()
{
    // Without a vault there is no place to save to, and the change stays in memory.
    if (!m_vault)
        return;
    FolderAppearanceStore::save(m_folderAppearance, m_vault->rootUrl());
    recordSelfWrite(m_vault->rootUrl() + QStringLiteral("/.tovel/folders.json"));
}

void VaultStore::loadFolderAppearance()
{
    if (!m_vault) {
        // With no vault open, the previous vault's entries must not linger.
        assign(m_folderAppearance, FolderAppearanceMap(), Prop::folderAppearance);
        return;
    }
    const FolderAppearanceMap stored = FolderAppearanceStore::load(m_vault->rootUrl());
    // Most vaults colour no folder: then there is nothing to prune, and no need to walk the notes.
    const FolderAppearanceMap pruned = stored.isEmpty() ? stored : FolderAppearanceStore::pruned(stored, knownFolderPaths());
    assign(m_folderAppearance, pruned, Prop::folderAppearance);
    // Comparing sizes avoids a write on every load: with ten entries stored and nine kept, the
    // nine just assigned are saved; with ten kept, the disk is left alone.
    if (pruned.size() != stored.size())
        persistFolderAppearance();
}
