/*
 * Makes notes in memory, writes vault files to disk and reads recorded change signals back as
 * properties.
 */
#include "StoreTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TovelNote makeNote(const QString &id, const QString &body, std::optional<QDateTime> modified)
{
    return TovelNote(id, QStringLiteral("/vault/") + id, {}, body, modified);
}

QList<VaultStore::Prop> announced(const QSignalSpy &spy)
{
    QList<VaultStore::Prop> props;
    // Signal order and repeats are kept; the property must be the signal's first argument.
    for (const QList<QVariant> &call : spy)
        props.append(call.at(0).value<VaultStore::Prop>());
    return props;
}

QString writeVaultFile(const QString &root, const QString &relative, const QString &text)
{
    const QString path = root + QLatin1Char('/') + relative;
    // QFile creates the file but not its missing parent folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text.toUtf8());
    return path;
}
