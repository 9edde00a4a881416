/*
 * Pairs vanished paths with appeared ones that carry the same file identity. pair() first groups
 * the appeared paths by their present identity, then looks up each vanished id's recorded identity
 * in those groups. An id without a recorded identity or a single clear match is left out of the
 * result.
 */
#include "TovelCore/Vault/RenameDetection.h"

#include "TovelCore/Vault/FileName.h"

#include <QSet>
#include <algorithm>

namespace RenameDetection {

QList<Rename> pair(const QStringList &vanished, const QStringList &appeared,
                   const QHash<QString, FileIdentity> &identities,
                   const std::function<std::optional<FileIdentity>(const QString &)> &identityNow)
{
    if (vanished.isEmpty() || appeared.isEmpty())
        return {};
    QHash<FileIdentity, QStringList> appearedByIdentity;
    for (const QString &path : appeared) {
        // Paths whose identity cannot be obtained take no part in the matching.
        if (const auto identity = identityNow(path))
            appearedByIdentity[*identity].append(path);
    }
    if (appearedByIdentity.isEmpty())
        return {};

    QStringList oldIds = vanished;
    // Sorting also decides who wins when two old ids recorded the same identity: the first takes
    // the new path and the later one is skipped.
    std::sort(oldIds.begin(), oldIds.end());
    QList<Rename> renames;
    QSet<QString> taken;
    for (const QString &oldId : std::as_const(oldIds)) {
        const auto recorded = identities.constFind(oldId);
        if (recorded == identities.cend())
            continue;
        const auto candidates = appearedByIdentity.constFind(*recorded);
        if (candidates == appearedByIdentity.cend() || candidates->size() != 1)
            continue;
        const QString &newId = candidates->first();
        if (taken.contains(newId))
            continue;
        taken.insert(newId);
        // "a/x.md" to "b/x.md" is a move only; "a/x.md" to "b/y.md" is not.
        renames.append(Rename{oldId, newId, filename(oldId) == filename(newId)});
    }
    return renames;
}

QString filename(const QString &path)
{
    return FileName::lastComponent(path);
}

QString title(const QString &path)
{
    return FileName::baseName(path);
}

} // namespace RenameDetection
