/*
 * Turns a batch of URLs into one action each and picks the folder to open as the vault. actions()
 * classifies the local URLs, by default with kind() and its stat call, and marks at most one of
 * them openVault; vaultFolder() then finds that one in the result. isSameFolder() stands apart and
 * compares two folders by resolved path. No state is kept between calls.
 */
#include "TovelCore/Url/OpenRequestRouter.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace OpenRequestRouter {

namespace {

// The path with symbolic links resolved as far as the path exists, then cleaned.
QString resolvedPath(const QUrl &url)
{
    const QString path = QDir::cleanPath(url.toLocalFile());
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist, so such a folder is compared by
    // its cleaned text.
    return canonical.isEmpty() ? path : canonical;
}

} // namespace

Kind kind(const QUrl &url)
{
    if (!url.isLocalFile())
        return Kind::missing;
    const QByteArray path = QFile::encodeName(url.toLocalFile());
    struct stat info {};
    if (path.isEmpty() || ::stat(path.constData(), &info) != 0)
        return Kind::missing;
    return S_ISDIR(info.st_mode) ? Kind::folder : Kind::file;
}

QList<Action> actions(const QList<QUrl> &urls, const std::function<Kind(const QUrl &)> &classify)
{
    QList<Action> result;
    result.reserve(urls.size());
    bool folderTaken = false;
    for (const QUrl &url : urls) {
        if (!url.isLocalFile()) {
            result.append(Action::ignore(url));
            continue;
        }
        // classify() stands first so that it still runs once a folder is taken; a second folder is
        // then ignored like a file.
        if (classify(url) == Kind::folder && !folderTaken) {
            folderTaken = true;
            result.append(Action::openVault(url));
        } else {
            result.append(Action::ignore(url));
        }
    }
    return result;
}

std::optional<QUrl> vaultFolder(const QList<Action> &actions)
{
    for (const Action &action : actions) {
        if (action.type == Action::Type::openVault)
            return action.url;
    }
    return std::nullopt;
}

bool isSameFolder(const QUrl &folder, const std::optional<QUrl> &openVault)
{
    if (!openVault)
        return false;
    return resolvedPath(folder) == resolvedPath(*openVault);
}

} // namespace OpenRequestRouter
