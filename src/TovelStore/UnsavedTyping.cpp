#include "TovelStore/UnsavedTyping.h"

#include "TovelCore/Support/TovelSupportDirectory.h"
#include "TovelCore/Support/TovelError.h"
#include "TovelCore/Vault/FileAccess.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace UnsavedTyping {

namespace {

// Named by a digest of the vault and the note, so that any note id (slashes, any length) makes
// one plain file name.
QString fileFor(const QString &folder, const QString &vaultRoot, const QString &noteId)
{
    const QByteArray key = vaultRoot.toUtf8() + '\0' + noteId.toUtf8();
    return folder + QLatin1Char('/')
        + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(32))
        + QStringLiteral(".json");
}

} // namespace

std::optional<QString> folder()
{
    const std::optional<QString> support = TovelSupportDirectory::tovelFolderPath();
    if (!support)
        return std::nullopt;
    return *support + QStringLiteral("/Unsaved typing");
}

bool keep(const Kept &kept)
{
    const std::optional<QString> place = folder();
    if (!place)
        return false;
    const QJsonObject object{{QStringLiteral("vault"), kept.vaultRoot},
                             {QStringLiteral("note"), kept.noteId},
                             {QStringLiteral("file"), kept.fileUrl},
                             {QStringLiteral("text"), kept.contents}};
    try {
        FileAccess::makeFolders(*place);
        // Only the user may read what they typed.
        FileAccess::writeAtomically(fileFor(*place, kept.vaultRoot, kept.noteId),
                                    QJsonDocument(object).toJson(QJsonDocument::Compact), true);
        return true;
    } catch (const TovelError &) {
        return false;
    }
}

void forget(const QString &vaultRoot, const QString &noteId)
{
    if (const std::optional<QString> place = folder())
        QFile::remove(fileFor(*place, vaultRoot, noteId));
}

QList<Kept> keptFor(const QString &vaultRoot)
{
    QList<Kept> found;
    const std::optional<QString> place = folder();
    if (!place)
        return found;
    const QDir dir(*place);
    for (const QString &name : dir.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        QByteArray bytes;
        try {
            bytes = FileAccess::readAll(dir.filePath(name));
        } catch (const TovelError &) {
            continue;
        }
        const QJsonObject object = QJsonDocument::fromJson(bytes).object();
        Kept kept{object.value(QStringLiteral("vault")).toString(), object.value(QStringLiteral("note")).toString(),
                  object.value(QStringLiteral("file")).toString(), object.value(QStringLiteral("text")).toString()};
        if (kept.vaultRoot == vaultRoot && !kept.noteId.isEmpty() && dir.filePath(name) == fileFor(*place, vaultRoot, kept.noteId))
            found.append(std::move(kept));
    }
    return found;
}

} // namespace UnsavedTyping
