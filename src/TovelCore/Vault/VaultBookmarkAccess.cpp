/*
 * Turns a folder or file path into a compact JSON record and reads such records back. Both make
 * functions go through makeRecord, which stats the path and writes its fields; the readers each
 * parse the bytes afresh, so nothing is kept between calls. Resolving compares the recorded device
 * and inode with those found at the path now, while the volume check looks only at the mount list.
 * The reachability check uses no record: it probes a path on a separate thread and stops waiting
 * at a limit.
 */
#include "TovelCore/Vault/VaultBookmarkAccess.h"

#include "TovelCore/Support/TovelError.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStorageInfo>
#include <condition_variable>
#include <mutex>
#include <sys/stat.h>
#include <thread>

namespace VaultBookmarkAccess {

namespace {

const QString keyPath = QStringLiteral("path");
const QString keyName = QStringLiteral("name");
const QString keyVolume = QStringLiteral("volume");
const QString keyDevice = QStringLiteral("device");
const QString keyInode = QStringLiteral("inode");
// Present, as "file", only in records of a single file; records without it are of folders.
const QString keyKind = QStringLiteral("kind");
const QString kindFile = QStringLiteral("file");

std::optional<QJsonObject> record(const QByteArray &bookmark)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bookmark, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

struct Identity {
    quint64 device = 0;
    quint64 inode = 0;
};

// stat follows symbolic links, so the identity is that of the target. `errorNumber` is written
// only on failure, and a wrong type counts as one: ENOTDIR for a non-folder, EISDIR for a
// non-regular file.
std::optional<Identity> identityOf(const QString &path, int *errorNumber = nullptr, bool isFile = false)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        if (errorNumber)
            *errorNumber = errno;
        return std::nullopt;
    }
    if (isFile ? !S_ISREG(info.st_mode) : !S_ISDIR(info.st_mode)) {
        if (errorNumber)
            *errorNumber = isFile ? EISDIR : ENOTDIR;
        return std::nullopt;
    }
    return Identity{quint64(info.st_dev), quint64(info.st_ino)};
}

} // namespace

namespace {

std::optional<QByteArray> makeRecord(const QString &url, bool isFile)
{
    // Cleaning drops a trailing slash, which would leave fileName() below empty: "/srv/Notes/" is
    // recorded as "/srv/Notes" with the name "Notes".
    const QString path = QDir::cleanPath(QFileInfo(url).absoluteFilePath());
    const auto identity = identityOf(path, nullptr, isFile);
    if (!identity)
        return std::nullopt;
    QJsonObject object{{keyPath, path},
                       {keyName, QFileInfo(path).fileName()},
                       {keyVolume, QStorageInfo(path).rootPath()},
                       // As text: JSON numbers lose precision beyond 2^53.
                       {keyDevice, QString::number(identity->device)},
                       {keyInode, QString::number(identity->inode)}};
    if (isFile)
        object.insert(keyKind, kindFile);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

std::optional<QByteArray> makeBookmark(const QString &folderUrl)
{
    return makeRecord(folderUrl, false);
}

std::optional<QByteArray> makeFileBookmark(const QString &fileUrl)
{
    return makeRecord(fileUrl, true);
}

Resolved resolve(const QByteArray &bookmark)
{
    const auto object = record(bookmark);
    if (!object || object->value(keyPath).toString().isEmpty())
        throw FileError::fromErrno(QString(), EINVAL);
    const QString path = object->value(keyPath).toString();
    int errorNumber = 0;
    const auto identity = identityOf(path, &errorNumber, object->value(keyKind).toString() == kindFile);
    if (!identity)
        throw FileError::fromErrno(path, errorNumber);
    // Compared as text, as stored. A record lacking either number gives an empty string here,
    // which matches nothing, so it comes out stale rather than failing.
    const bool sameFolder = object->value(keyDevice).toString() == QString::number(identity->device)
        && object->value(keyInode).toString() == QString::number(identity->inode);
    return Resolved{path, !sameFolder};
}

std::optional<Label> label(const QByteArray &bookmark)
{
    const auto object = record(bookmark);
    if (!object)
        return std::nullopt;
    const QJsonValue name = object->value(keyName);
    const QJsonValue path = object->value(keyPath);
    if (!name.isString() || !path.isString())
        return std::nullopt;
    return Label{name.toString(), path.toString()};
}

bool isVolumeMounted(const QByteArray &bookmark)
{
    const auto object = record(bookmark);
    // An unparseable record also counts as mounted; false needs a recorded volume that is not in
    // the list.
    if (!object || !object->value(keyVolume).isString() || object->value(keyVolume).toString().isEmpty())
        return true;
    const QString volume = QDir::cleanPath(object->value(keyVolume).toString());
    for (const QStorageInfo &mounted : QStorageInfo::mountedVolumes()) {
        if (QDir::cleanPath(mounted.rootPath()) == volume)
            return true;
    }
    return false;
}

bool isReachable(const QString &folderUrl, double timeoutSeconds, const std::function<bool(const QString &)> &probe)
{
    // Shared with the probe thread, which may outlive this call when the file system hangs.
    struct Outcome {
        std::mutex lock;
        std::condition_variable done;
        bool finished = false;
        bool reachable = false;
    };
    auto outcome = std::make_shared<Outcome>();
    auto check = probe ? probe : [](const QString &path) { return QFileInfo(path).isDir(); };
    std::thread([outcome, check, folderUrl] {
        // The probe runs before the lock is taken: a hung probe holding it would keep the caller
        // from returning, as wait_for takes the lock again at the timeout.
        const bool reachable = check(folderUrl);
        std::lock_guard<std::mutex> guard(outcome->lock);
        outcome->reachable = reachable;
        outcome->finished = true;
        outcome->done.notify_all();
    }).detach();
    std::unique_lock<std::mutex> guard(outcome->lock);
    // A negative limit becomes 0 and fractions of a millisecond are cut: 1.5 gives 1500, 0.0015
    // gives 1.
    const auto limit = std::chrono::milliseconds(qint64(std::max(0.0, timeoutSeconds) * 1000));
    // The predicate catches a probe that finished before this wait began, whose notification would
    // be missed.
    if (!outcome->done.wait_for(guard, limit, [&] { return outcome->finished; }))
        return false;
    return outcome->reachable;
}

} // namespace VaultBookmarkAccess
