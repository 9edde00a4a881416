#pragma once

#include "TovelStore/StoreServices.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

// The user's grants to folders outside the vault and their use. A grant is a bookmark record of a
// folder, asked for once with an open panel and kept in "external-folders.json" in the support
// folder; everything inside a granted folder, at any depth, is reachable through it. Without a
// sandbox "starting access" is the check that the resolved folder can be read.
namespace TovelExternalAccess {

struct Store {
    QHash<QString, QByteArray> folders; // folder key -> bookmark record

    // The grant whose folder contains the file, the deepest when several do.
    std::optional<std::pair<QString, QByteArray>> covering(const QString &fileUrl) const;

    // {"folders": {key: Base64, ...}}; none when the text is not such an object.
    static std::optional<Store> decode(const QByteArray &json);
    QByteArray encode() const;

    friend bool operator==(const Store &, const Store &) = default;
};

// The standardised path with one trailing "/".
QString folderKey(const QString &folderUrl);

// The grant file; creates the support folder when missing.
QString storeUrl();
// The grants in the file; empty when it is missing, unreadable or not a grant file.
Store load(const std::optional<QString> &location = std::nullopt);
// Writes atomically; failures are ignored.
void save(const Store &store, const std::optional<QString> &location = std::nullopt);

// Runs `body` with the file, under the covering grant's access when the file cannot be read
// otherwise or a grant covers it. Nothing when no access could be had.
template <typename T>
std::optional<T> withAccess(const QString &fileUrl, const std::optional<QString> &location,
                            const std::function<T(const QString &)> &body);

// Opens the file with its default application, asking for a grant when needed; `onRefusal` gets
// the sentence to show when it cannot. A file that opening could run is refused.
void open(const QString &fileUrl, const std::function<void(const QString &)> &onRefusal);

// Asks the user for a folder, starting at `folderUrl`, and stores a grant for it. Without a file:
// whether a grant was stored; with one: whether the folder granted contains it.
bool grantFolder(const QString &folderUrl, const std::optional<QString> &forOpening);

// The folder granted under exactly that key, with access held until `endSessionAccess`.
std::optional<QString> beginSessionAccess(const QString &folderPath);
void endSessionAccess();

// The refusal sentences.
QString permissionMessage(const QString &folderName);
QString notFoundMessage(const QString &fileName, const QString &folderName);
QString runnableMessage(const QString &fileName);

namespace detail {
// The folder that gives access to the file, resolved and readable, with a stale record refreshed
// in the file at `location`; none when no access could be had.
std::optional<QString> accessFolder(const QString &fileUrl, const std::optional<QString> &location);
bool needsGrant(const QString &fileUrl, const std::optional<QString> &location);
} // namespace detail

template <typename T>
std::optional<T> withAccess(const QString &fileUrl, const std::optional<QString> &location,
                            const std::function<T(const QString &)> &body)
{
    if (!detail::needsGrant(fileUrl, location))
        return body(fileUrl);
    if (!detail::accessFolder(fileUrl, location))
        return std::nullopt;
    // Access to a readable folder needs no holding; there is nothing to stop afterwards.
    return body(fileUrl);
}

} // namespace TovelExternalAccess

// The grants as the store sees them.
class TovelExternalFolderAccess final : public ExternalFolderAccess {
public:
    std::optional<QString> beginSessionAccess(const QString &folderPath) override;
    bool grantFolder(const QString &folderUrl, const std::optional<QString> &forOpening) override;
    void endSessionAccess() override;
};
