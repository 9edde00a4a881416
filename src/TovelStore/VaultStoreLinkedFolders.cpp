/*
 * Gets access to the folders linked from the vault and reads their notes. grantLinkedFolders uses
 * the store's services and records granted and refused folders in m_linkedFolders;
 * readLinkedFolders works just from the list it is handed, which lets a large load run it on a
 * worker.
 */
#include "TovelStore/VaultStore.h"

#include "TovelCore/Support/VaultPath.h"
#include "TovelCore/Vault/FileName.h"
#include "TovelCore/Vault/FrontmatterCodec.h"

#include <QDir>

QList<TovelNote> VaultStore::loadLinkedFolders(const Vault &vault)
{
    return readLinkedFolders(grantLinkedFolders(vault));
}

QList<VaultStore::LinkedFolder> VaultStore::grantLinkedFolders(const Vault &vault)
{
    QList<LinkedFolder> folders;
    QList<LinkedFolder> granted;
    for (const Vault::LinkedFolder &link : vault.listLinkedFolders()) {
        QString path = QDir::cleanPath(link.target);
        // cleanPath strips a trailing slash, so it is put back; the root "/" already has one and
        // must not become "//".
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        const QString name = FileName::lastComponent(link.link);
        const std::optional<QString> access = m_services.externalAccess->beginSessionAccess(path);
        if (!access) {
            // A refused folder stays listed under its link's target, which grantAccess needs to
            // ask for it later.
            folders.append(LinkedFolder{name, link.target, false});
            continue;
        }
        folders.append(LinkedFolder{name, *access, true});
        // Copied before the sort below, so the returned list keeps the vault's order.
        granted.append(folders.last());
    }
    // Plain code-point order (Zebra before apple), not the file browser's.
    std::stable_sort(folders.begin(), folders.end(), [](const LinkedFolder &a, const LinkedFolder &b) {
        return FrontmatterCodec::codePointLess(a.name, b.name);
    });
    assign(m_linkedFolders, std::move(folders), Prop::linkedFolders);
    return granted;
}

QList<TovelNote> VaultStore::readLinkedFolders(const QList<LinkedFolder> &granted)
{
    QList<TovelNote> notes;
    for (const LinkedFolder &folder : granted)
        notes.append(Vault::notesInLinkedFolder(folder.target, folder.name));
    return notes;
}

void VaultStore::grantAccess(const LinkedFolder &folder)
{
    // The reload runs grantLinkedFolders again, which brings isGranted up to date.
    if (m_services.externalAccess->grantFolder(folder.target, std::nullopt))
        reloadNotes();
}

QStringList VaultStore::grantedFolderPaths() const
{
    QStringList paths;
    for (const LinkedFolder &folder : m_linkedFolders) {
        if (folder.isGranted)
            paths.append(folder.target);
    }
    return paths;
}

bool VaultStore::writesInsideVault(const QString &path) const
{
    // Granted linked folders count as inside; without a vault the answer is false.
    return m_vault && VaultPath::resolvesInside(m_vault->rootUrl(), path, grantedFolderPaths());
}
