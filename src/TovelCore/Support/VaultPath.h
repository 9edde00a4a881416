#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Paths built from anything a user, a note, a board, a URL or a preference supplies go through
// here, so that they can never name a file outside the folder they belong to.
namespace VaultPath {

// The absolute path of `relative` inside `root`, or nothing when `relative` is empty, absolute,
// contains a NUL, or has an empty, "." or ".." component. A trailing "/" is not allowed either
// (it would be an empty component). The result is built lexically: no file is touched.
std::optional<QString> confined(const QString &root, const QString &relative);

// Like confined(), but an empty `relative` means the root itself (an empty folder path).
std::optional<QString> confinedFolder(const QString &root, const QString &relative);

// True when `path` is `root` or lies below it, compared component by component after cleaning
// (so "/vault-other" is not inside "/vault").
bool isInside(const QString &root, const QString &path);

// `path` relative to `root` with "/" separators, or nothing when it is not inside.
std::optional<QString> relativePath(const QString &root, const QString &path);

// Where a write to `path` would land: the part of it that exists with its symbolic links
// resolved (realpath), the rest appended as written. Nothing when a component is a link that
// leads nowhere (a write would create its target, wherever that is). A relative path is taken
// from the working folder.
std::optional<QString> resolved(const QString &path);

// True when a write to `path` lands inside `root` or inside one of the `granted` folders (each
// resolved the same way), compared component by component. The lexical tests above don't see
// a symbolic link inside the root that leads out of it; this one does.
bool resolvesInside(const QString &root, const QString &path, const QStringList &granted = {});

} // namespace VaultPath
