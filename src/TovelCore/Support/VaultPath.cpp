/*
 * Joins, compares and resolves paths so that callers can tell whether one stays within a root
 * folder. Two kinds of check live here. The lexical ones work on cleaned strings alone, and both
 * isInside() and confinedFolder() lean on their neighbours for the actual test. The other kind
 * asks the file system: resolvesInside() puts the path and each folder through resolved() before
 * comparing them lexically.
 */
#include "TovelCore/Support/VaultPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>

namespace VaultPath {

std::optional<QString> confined(const QString &root, const QString &relative)
{
    if (relative.isEmpty() || relative.startsWith(QLatin1Char('/')) || relative.contains(QChar(u'\0')))
        return std::nullopt;
    const auto components = QStringView(relative).split(QLatin1Char('/'));
    for (QStringView component : components) {
        if (component.isEmpty() || component == u"." || component == u"..")
            return std::nullopt;
    }
    // Cleaning leaves a trailing slash only on "/", so the check below keeps that root from
    // becoming "//".
    QString base = QDir::cleanPath(root);
    if (!base.endsWith(QLatin1Char('/')))
        base.append(QLatin1Char('/'));
    return base + relative;
}

std::optional<QString> confinedFolder(const QString &root, const QString &relative)
{
    if (relative.isEmpty())
        return QDir::cleanPath(root);
    return confined(root, relative);
}

bool isInside(const QString &root, const QString &path)
{
    return relativePath(root, path).has_value();
}

std::optional<QString> relativePath(const QString &root, const QString &path)
{
    const QString base = QDir::cleanPath(root);
    const QString target = QDir::cleanPath(path);
    // The root itself gives an empty string, not an absent value, which is why isInside() counts
    // it as inside.
    if (target == base)
        return QString();
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    if (!target.startsWith(prefix))
        return std::nullopt;
    return target.mid(prefix.size());
}

std::optional<QString> resolved(const QString &path)
{
    if (path.isEmpty() || path.contains(QChar(u'\0')))
        return std::nullopt;
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Collects the trailing components that don't exist yet, in path order. With only "/v"
    // present, "/v/new/a.md" ends with "/v" in existing and "new", "a.md" in rest.
    QStringList rest;
    for (;;) {
        struct stat info {};
        // lstat() also finds a link whose target is gone; stat() would report it missing, and the
        // loop would climb past it as if it were a new name.
        if (::lstat(QFile::encodeName(existing).constData(), &info) == 0) {
            char *real = ::realpath(QFile::encodeName(existing).constData(), nullptr);
            if (!real)
                return std::nullopt; // a dangling link, or a folder we may not look into
            QString result = QFile::decodeName(real);
            ::free(real);
            for (const QString &component : std::as_const(rest))
                result += (result.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + component;
            return result;
        }
        if (existing == QLatin1String("/"))
            return std::nullopt;
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        rest.prepend(existing.mid(slash + 1));
        existing = slash == 0 ? QStringLiteral("/") : existing.left(slash);
    }
}

bool resolvesInside(const QString &root, const QString &path, const QStringList &granted)
{
    const std::optional<QString> target = resolved(path);
    if (!target)
        return false;
    const auto inside = [&](const QString &folder) {
        // A folder that can't be resolved contains nothing.
        const std::optional<QString> base = resolved(folder);
        return base && isInside(*base, *target);
    };
    return inside(root) || std::any_of(granted.begin(), granted.end(), inside);
}

} // namespace VaultPath
