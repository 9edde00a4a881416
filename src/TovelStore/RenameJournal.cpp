/*
 * Keeps one JSON file per vault that describes a rename under way. record() writes it,
 * pendingFor() reads it back and forget() removes it; all three find it through fileFor(), so they
 * must be given the same spelling of the vault's root.
 */
#include "TovelStore/RenameJournal.h"

#include "TovelCore/Support/TovelError.h"
#include "TovelCore/Support/TovelSupportDirectory.h"
#include "TovelCore/Vault/FileAccess.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace RenameJournal {

namespace {

std::optional<QString> folder()
{
    // Without a support folder there is no journal: record() then answers false, pendingFor()
    // finds nothing and forget() does nothing.
    const std::optional<QString> support = TovelSupportDirectory::tovelFolderPath();
    if (!support)
        return std::nullopt;
    return *support + QStringLiteral("/Renames in progress");
}

// Named by a digest of the vault's folder, so that any path makes one plain file name.
std::optional<QString> fileFor(const QString &vaultRoot)
{
    const std::optional<QString> place = folder();
    if (!place)
        return std::nullopt;
    // The name keeps 32 of the digest's 64 hex digits, and the text is hashed as given: "/v/Notes"
    // and "/v/Notes/" make two different files.
    return *place + QLatin1Char('/')
        + QString::fromLatin1(QCryptographicHash::hash(vaultRoot.toUtf8(), QCryptographicHash::Sha256).toHex().left(32))
        + QStringLiteral(".json");
}

} // namespace

QByteArray digest(const QString &text)
{
    // Hex digits are plain ASCII, so the digest comes through the Latin-1 conversions to and from
    // JSON unchanged.
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex();
}

bool record(const Plan &plan)
{
    const std::optional<QString> file = fileFor(plan.vaultRoot);
    if (!file)
        return false;
    QJsonArray rewrites;
    for (const Rewrite &rewrite : plan.rewrites)
        rewrites.append(QJsonObject{{QStringLiteral("file"), rewrite.fileUrl},
                                    {QStringLiteral("before"), QString::fromLatin1(rewrite.before)},
                                    {QStringLiteral("after"), QString::fromLatin1(rewrite.after)}});
    const QJsonObject object{{QStringLiteral("vault"), plan.vaultRoot},     {QStringLiteral("from"), plan.oldUrl},
                             {QStringLiteral("to"), plan.newUrl},           {QStringLiteral("oldTitle"), plan.oldTitle},
                             {QStringLiteral("newTitle"), plan.newTitle},   {QStringLiteral("rewrites"), rewrites}};
    try {
        // The folder has to exist before the file is written into it; a TovelError from either
        // step becomes false.
        FileAccess::makeFolders(*folder());
        FileAccess::writeAtomically(*file, QJsonDocument(object).toJson(QJsonDocument::Compact), true);
        return true;
    } catch (const TovelError &) {
        return false;
    }
}

void forget(const QString &vaultRoot)
{
    if (const std::optional<QString> file = fileFor(vaultRoot))
        QFile::remove(*file);
}

std::optional<Plan> pendingFor(const QString &vaultRoot)
{
    const std::optional<QString> file = fileFor(vaultRoot);
    if (!file || !QFile::exists(*file))
        return std::nullopt;
    QByteArray bytes;
    try {
        bytes = FileAccess::readAll(*file);
    } catch (const TovelError &) {
        return std::nullopt;
    }
    // Bytes that aren't valid JSON give an empty object here, hence empty strings below, and the
    // check on the urls turns them away.
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    Plan plan{object.value(QStringLiteral("vault")).toString(),    object.value(QStringLiteral("from")).toString(),
              object.value(QStringLiteral("to")).toString(),       object.value(QStringLiteral("oldTitle")).toString(),
              object.value(QStringLiteral("newTitle")).toString(), {}};
    // The root stored inside is compared too, because the shortened digest in the file name
    // doesn't prove which vault the plan belongs to.
    if (plan.vaultRoot != vaultRoot || plan.oldUrl.isEmpty() || plan.newUrl.isEmpty())
        return std::nullopt;
    // A missing list leaves the plan without rewrites, and missing digests come back empty, just
    // as for a note that is only listed.
    for (const QJsonValue &value : object.value(QStringLiteral("rewrites")).toArray()) {
        const QJsonObject rewrite = value.toObject();
        plan.rewrites.append({rewrite.value(QStringLiteral("file")).toString(),
                              rewrite.value(QStringLiteral("before")).toString().toLatin1(),
                              rewrite.value(QStringLiteral("after")).toString().toLatin1()});
    }
    return plan;
}

} // namespace RenameJournal
