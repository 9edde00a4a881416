#pragma once

#include <QList>
#include <QUrl>
#include <functional>
#include <optional>

// What the application does with the URLs it is asked to open from outside (the file manager,
// another process, the open-vault intent): the first folder opens as the vault, everything else
// is ignored.
namespace OpenRequestRouter {

enum class Kind {
    folder,  // a directory
    package, // a directory presented as one document; Linux has none, so kind() never says so
    file,    // anything on disk that is not a directory
    missing, // not a file URL, or nothing readable there
};

struct Action {
    enum class Type { openVault, ignore };
    Type type;
    QUrl url;

    static Action openVault(QUrl url) { return {Type::openVault, std::move(url)}; }
    static Action ignore(QUrl url) { return {Type::ignore, std::move(url)}; }
    bool operator==(const Action &) const = default;
};

// Reads the file system (following symbolic links).
Kind kind(const QUrl &url);

// One action per URL, in order: the first file URL classified as a folder opens as the vault;
// non-file URLs are ignored without asking `classify`, which is asked once per file URL.
QList<Action> actions(const QList<QUrl> &urls, const std::function<Kind(const QUrl &)> &classify = kind);

// The URL of the first openVault action.
std::optional<QUrl> vaultFolder(const QList<Action> &actions);

// True when both name the same folder once symbolic links, "." and ".." are resolved; the paths
// are compared with case. False when `openVault` is absent.
bool isSameFolder(const QUrl &folder, const std::optional<QUrl> &openVault);

} // namespace OpenRequestRouter
