#pragma once

#include <QString>
#include <QStringList>

// Menus built from a vault's folders or notes: a real vault has thousands, and a menu of
// thousands of items fills the screen with columns while most of them cannot be reached. Above a
// few dozen entries such a menu lists only the entries the user most likely wants, and its last
// item opens a list that can be searched.
namespace ShortMenuChoices {

// Menus of up to this many entries list them all.
inline constexpr qsizetype longMenu = 30;
// How many entries a cut-short menu lists.
inline constexpr qsizetype shortMenu = 15;

// Whether a menu of `count` entries is cut short.
inline bool isCutShort(qsizetype count)
{
    return count > longMenu;
}

// The entries a menu lists: all of `all` when they are few; otherwise those of `preferred` that
// are among `all`, in the order of `preferred`, without repeats, at most `shortMenu` of them.
QStringList listed(const QStringList &all, const QStringList &preferred);

// The folders of `all` near `here` (a vault-relative folder, "" for the top): its parent, its
// sub-folders and the folders beside it, in the order of `all`.
QStringList nearbyFolders(const QStringList &all, const QString &here);

// The folder part of a vault-relative path ("" at the top).
QString folderOf(const QString &path);

} // namespace ShortMenuChoices
