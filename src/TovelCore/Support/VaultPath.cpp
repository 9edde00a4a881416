#include "TovelCore/Support/VaultPath.h"

#include <QDir>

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
    if (target == base)
        return QString();
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    if (!target.startsWith(prefix))
        return std::nullopt;
    return target.mid(prefix.size());
}

} // namespace VaultPath
