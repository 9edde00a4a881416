#include "Tovel/Workspace/TovelExternalAccess.h"

#include "TovelCore/Support/RunnableFile.h"
#include "Tovel/Workspace/Workspace.h"
#include "TovelCore/Support/TovelError.h"
#include "TovelCore/Support/TovelSupportDirectory.h"
#include "TovelCore/Vault/FileAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace TovelExternalAccess {

namespace {

const QString foldersMember = QStringLiteral("folders");

// Session-long access by the path it was asked for; main thread only.
QHash<QString, QString> &held()
{
    static QHash<QString, QString> table;
    return table;
}

QString standardPath(const QString &url)
{
    return QDir::cleanPath(QFileInfo(url).absoluteFilePath());
}

QString lastComponent(const QString &path)
{
    return QFileInfo(QDir::cleanPath(path)).fileName();
}

std::optional<VaultBookmarkAccess::Resolved> resolve(const QByteArray &bookmark)
{
    try {
        return Desktop::bookmarks().resolve(bookmark);
    } catch (const TovelError &) {
        return std::nullopt;
    }
}

} // namespace

QString folderKey(const QString &folderUrl)
{
    QString key = standardPath(folderUrl);
    if (!key.endsWith(u'/'))
        key += u'/';
    return key;
}

std::optional<std::pair<QString, QByteArray>> Store::covering(const QString &fileUrl) const
{
    // Always a trailing "/", so that a folder's own path finds its grant and /A/B/ never covers
    // /A/BC.
    const QString probe = standardPath(fileUrl) + u'/';
    std::optional<std::pair<QString, QByteArray>> best;
    for (auto it = folders.cbegin(); it != folders.cend(); ++it) {
        if (probe.startsWith(it.key()) && (!best || it.key().size() > best->first.size()))
            best = std::pair(it.key(), it.value());
    }
    return best;
}

std::optional<Store> Store::decode(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue folders = document.object().value(foldersMember);
    if (!folders.isObject())
        return std::nullopt;
    Store store;
    const QJsonObject object = folders.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
        const auto decoded = QByteArray::fromBase64Encoding(it.value().toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        store.folders.insert(it.key(), *decoded);
    }
    return store;
}

QByteArray Store::encode() const
{
    QJsonObject object;
    for (auto it = folders.cbegin(); it != folders.cend(); ++it)
        object.insert(it.key(), QString::fromLatin1(it.value().toBase64()));
    return QJsonDocument(QJsonObject{{foldersMember, object}}).toJson(QJsonDocument::Compact);
}

QString storeUrl()
{
    QString folder;
    if (const std::optional<QString> support = TovelSupportDirectory::tovelFolder()) {
        folder = *support;
    } else {
        folder = QDir::tempPath() + QStringLiteral("/Tovel");
    }
    QDir().mkpath(folder);
    return folder + QStringLiteral("/external-folders.json");
}

Store load(const std::optional<QString> &location)
{
    QFile file(location.value_or(storeUrl()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return Store::decode(file.readAll()).value_or(Store{});
}

void save(const Store &store, const std::optional<QString> &location)
{
    const QString path = location.value_or(storeUrl());
    try {
        FileAccess::writeAtomically(path, store.encode());
    } catch (const FileError &error) {
        qWarning("Folder grants: cannot write %s: %s", qPrintable(path), error.what());
    }
}

QString permissionMessage(const QString &folderName)
{
    return QStringLiteral("Tovel needs permission to open files in \u201C") + folderName + QStringLiteral("\u201D.");
}

QString notFoundMessage(const QString &fileName, const QString &folderName)
{
    return u'\u201C' + fileName + QStringLiteral("\u201D could not be found in \u201C") + folderName
        + QStringLiteral("\u201D. It may have moved.");
}

QString runnableMessage(const QString &fileName)
{
    return QStringLiteral("Tovel didn\u2019t open \u201C") + fileName
        + QStringLiteral("\u201D: it is a program or an application entry, and opening it could run it.");
}

namespace detail {

bool needsGrant(const QString &fileUrl, const std::optional<QString> &location)
{
    if (!Desktop::workspace().isReadable(standardPath(fileUrl)))
        return true;
    return load(location).covering(fileUrl).has_value();
}

std::optional<QString> accessFolder(const QString &fileUrl, const std::optional<QString> &location)
{
    const std::optional<std::pair<QString, QByteArray>> grant = load(location).covering(fileUrl);
    if (!grant)
        return std::nullopt;
    const std::optional<VaultBookmarkAccess::Resolved> resolved = resolve(grant->second);
    if (!resolved || !Desktop::workspace().isReadable(resolved->url))
        return std::nullopt;
    if (resolved->isStale) {
        // The old entry stays: it differs from the new key only when the folder has moved.
        if (const std::optional<QByteArray> fresh = Desktop::bookmarks().makeBookmark(resolved->url)) {
            Store store = load(location);
            store.folders.insert(folderKey(resolved->url), *fresh);
            save(store, location);
        }
    }
    return resolved->url;
}

} // namespace detail

void open(const QString &fileUrl, const std::function<void(const QString &)> &onRefusal)
{
    const QString path = standardPath(fileUrl);
    bool refused = false;
    const std::function<bool(const QString &)> body = [&refused](const QString &file) {
        if (RunnableFile::isRunnable(file)) {
            refused = true;
            return true;
        }
        Desktop::workspace().open(file);
        return true;
    };
    const auto refuse = [&](const QString &message) {
        if (onRefusal)
            onRefusal(message);
    };
    const QString fileName = lastComponent(path);
    if (withAccess<bool>(path, std::nullopt, body)) {
        if (refused)
            refuse(runnableMessage(fileName));
        return;
    }
    const QString folder = QFileInfo(path).path();
    const QString folderName = lastComponent(folder);
    if (!grantFolder(folder, path)) {
        refuse(permissionMessage(folderName));
        return;
    }
    if (!withAccess<bool>(path, std::nullopt, body))
        refuse(notFoundMessage(fileName, folderName));
    else if (refused)
        refuse(runnableMessage(fileName));
}

bool grantFolder(const QString &folderUrl, const std::optional<QString> &forOpening)
{
    AccessPanels::Request request;
    request.startFolder = folderUrl;
    request.prompt = QStringLiteral("Grant Access");
    request.message = forOpening
        ? QStringLiteral("To open \u201C") + lastComponent(*forOpening)
            + QStringLiteral("\u201D, Tovel needs access to the folder it is in. This is asked once per folder, and "
                             "everything inside it is then reachable.")
        : QStringLiteral("Choose a folder Tovel may read files from.");
    const std::optional<QString> chosen = Desktop::panels().chooseFolder(request);
    if (!chosen || chosen->isEmpty())
        return false;
    const std::optional<QByteArray> bookmark = Desktop::bookmarks().makeBookmark(*chosen);
    if (!bookmark)
        return false;
    const QString key = folderKey(*chosen);
    Store store = load();
    store.folders.insert(key, *bookmark);
    save(store);
    if (!forOpening)
        return true;
    return standardPath(*forOpening).startsWith(key);
}

std::optional<QString> beginSessionAccess(const QString &folderPath)
{
    if (const auto it = held().constFind(folderPath); it != held().cend())
        return it.value();
    const Store store = load();
    const auto entry = store.folders.constFind(folderPath);
    if (entry == store.folders.cend())
        return std::nullopt;
    const std::optional<VaultBookmarkAccess::Resolved> resolved = resolve(entry.value());
    if (!resolved || !Desktop::workspace().isReadable(resolved->url))
        return std::nullopt;
    if (resolved->isStale) {
        if (const std::optional<QByteArray> fresh = Desktop::bookmarks().makeBookmark(resolved->url)) {
            Store current = load();
            current.folders.remove(folderPath);
            current.folders.insert(folderKey(resolved->url), *fresh);
            save(current);
        }
    }
    held().insert(folderPath, resolved->url);
    return resolved->url;
}

void endSessionAccess()
{
    // Readable folders hold nothing open; forgetting them is the whole of stopping.
    held().clear();
}

} // namespace TovelExternalAccess

std::optional<QString> TovelExternalFolderAccess::beginSessionAccess(const QString &folderPath)
{
    return TovelExternalAccess::beginSessionAccess(folderPath);
}

bool TovelExternalFolderAccess::grantFolder(const QString &folderUrl, const std::optional<QString> &forOpening)
{
    return TovelExternalAccess::grantFolder(folderUrl, forOpening);
}

void TovelExternalFolderAccess::endSessionAccess()
{
    TovelExternalAccess::endSessionAccess();
}
