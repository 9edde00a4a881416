/*
 * Shortens a menu's entries to a few preferred ones, and finds the folders around a given one by
 * comparing path text alone.
 */
#include "TovelCore/Navigation/ShortMenuChoices.h"

#include <QSet>

namespace ShortMenuChoices {

QStringList listed(const QStringList &all, const QStringList &preferred)
{
    if (!isCutShort(all.size()))
        return all;
    const QSet<QString> present(all.cbegin(), all.cend());
    QSet<QString> taken;
    QStringList shown;
    for (const QString &entry : preferred) {
        if (shown.size() == shortMenu)
            break;
        // The result follows the order of the preferred list and may hold fewer than shortMenu
        // entries, even none, when few of them are in the full list.
        if (present.contains(entry) && !taken.contains(entry)) {
            taken.insert(entry);
            shown.append(entry);
        }
    }
    return shown;
}

QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

QStringList nearbyFolders(const QStringList &all, const QString &here)
{
    const QString parent = folderOf(here);
    QStringList near;
    for (const QString &folder : all) {
        const QString above = folderOf(folder);
        // For "a/b", "a" is the parent, "a/b/c" a child and "a/d" beside it; an empty path keeps
        // only the top-level folders.
        const bool isParent = !here.isEmpty() && folder == parent;
        const bool isChild = !folder.isEmpty() && above == here && folder != here;
        const bool isBeside = !here.isEmpty() && !folder.isEmpty() && above == parent && folder != here;
        if (isParent || isChild || isBeside)
            near.append(folder);
    }
    return near;
}

} // namespace ShortMenuChoices
