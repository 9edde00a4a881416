/*
 * Turns reported paths into plain records and finds one note among them. Each path is normalised,
 * checked on disk and placed against the vault root; a note is loaded only for an existing note
 * file inside the vault. The lookup afterwards works on the records alone.
 */
#include "TovelStore/OutsideChangeFacts.h"

#include "TovelStore/VaultStore.h"

#include <QFileInfo>

namespace OutsideChangeFacts {

bool isHiddenBelowRoot(QStringView relative)
{
    // Only a leading dot counts: "a/.b/c.md" is hidden by its middle part, "a/b.c" is not.
    for (const QStringView component : relative.tokenize(u'/', Qt::SkipEmptyParts)) {
        if (component.startsWith(u'.'))
            return true;
    }
    return false;
}

QList<OutsidePathFacts> gather(const QStringList &paths, const QString &vaultRoot)
{
    // The closing slash keeps out siblings: "/v/Notes2/a.md" must not pass as lying below
    // "/v/Notes".
    const QString prefix = VaultStore::normalisedPath(vaultRoot) + QLatin1Char('/');
    QList<OutsidePathFacts> gathered;
    gathered.reserve(paths.size());
    for (const QString &reported : paths) {
        OutsidePathFacts facts;
        facts.path = VaultStore::normalisedPath(reported);
        const QFileInfo info(facts.path);
        facts.exists = info.exists();
        if (facts.exists) {
            facts.isFolder = info.isDir();
            facts.size = info.size();
            facts.modified = info.lastModified().toUTC();
        }
        facts.inVault = facts.path.startsWith(prefix) && !isHiddenBelowRoot(QStringView(facts.path).mid(prefix.size()));
        if (facts.inVault) {
            facts.isNoteKind = VaultStore::isNoteFileKind(facts.path);
            facts.id = TovelNote::relativePathOf(facts.path, vaultRoot);
            if (facts.isNoteKind && facts.exists && !facts.isFolder) {
                const QString url = vaultRoot + QLatin1Char('/') + facts.id;
                facts.identity = FileIdentity::of(url);
                facts.note = Vault::loadNote(url, vaultRoot);
            }
        }
        gathered.append(std::move(facts));
    }
    return gathered;
}

// The pointer leads into `facts`, so it holds only while that list lives unchanged.
const OutsidePathFacts *noteFile(const QList<OutsidePathFacts> &facts, const QString &id)
{
    for (const OutsidePathFacts &path : facts) {
        if (path.inVault && path.isNoteKind && path.exists && !path.isFolder && path.id == id)
            return &path;
    }
    return nullptr;
}

} // namespace OutsideChangeFacts
