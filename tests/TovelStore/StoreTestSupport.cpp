#include "StoreTestSupport.h"

TovelNote makeNote(const QString &id, const QString &body, std::optional<QDateTime> modified)
{
    return TovelNote(id, QStringLiteral("/vault/") + id, {}, body, modified);
}

QList<VaultStore::Prop> announced(const QSignalSpy &spy)
{
    QList<VaultStore::Prop> props;
    for (const QList<QVariant> &call : spy)
        props.append(call.at(0).value<VaultStore::Prop>());
    return props;
}
