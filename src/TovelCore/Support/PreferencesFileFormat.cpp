/*
 * Converts the table of preferences to JSON text and back. Each value is wrapped in an entry that
 * names its type, and decode picks the conversion by that name, so the names written by encode and
 * those tested by decode must stay in step. Lists of mixed values recurse, wrapping each element
 * in the same way. An entry that cannot be understood becomes an invalid QVariant, which parse
 * drops at the top level.
 */
#include "TovelCore/Support/PreferencesFileFormat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QJsonObject encode(const QVariant &value);
QVariant decode(const QJsonValue &json);

QJsonObject encode(const QVariant &value)
{
    QJsonObject entry;
    switch (value.typeId()) {
    case QMetaType::Bool:
        entry[QStringLiteral("type")] = QStringLiteral("bool");
        entry[QStringLiteral("value")] = value.toBool();
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
        // The various integer types share one name and are all read back as qint64.
        entry[QStringLiteral("type")] = QStringLiteral("integer");
        // Text keeps all 64 bits; a JSON number would round beyond 2^53.
        entry[QStringLiteral("value")] = QString::number(value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        entry[QStringLiteral("type")] = QStringLiteral("double");
        entry[QStringLiteral("value")] = value.toDouble();
        break;
    // Kept apart from the "array" type below, so that a QStringList comes back as a QStringList
    // and not as a QVariantList.
    case QMetaType::QStringList:
        entry[QStringLiteral("type")] = QStringLiteral("list");
        entry[QStringLiteral("value")] = QJsonArray::fromStringList(value.toStringList());
        break;
    case QMetaType::QVariantMap:
        entry[QStringLiteral("type")] = QStringLiteral("map");
        // Qt converts the entries of a map, and they get no type names of their own: they come
        // back with the types that JSON itself can tell apart.
        entry[QStringLiteral("value")] = QJsonObject::fromVariantMap(value.toMap());
        break;
    case QMetaType::QVariantList: {
        // Each element keeps its own type, so that a list of data stays a list of data.
        QJsonArray items;
        for (const QVariant &item : value.toList())
            items.append(encode(item));
        entry[QStringLiteral("type")] = QStringLiteral("array");
        entry[QStringLiteral("value")] = items;
        break;
    }
    case QMetaType::QByteArray:
        entry[QStringLiteral("type")] = QStringLiteral("data");
        entry[QStringLiteral("value")] = QString::fromLatin1(value.toByteArray().toBase64());
        break;
    // A type not listed above is stored as its text and comes back as a QString.
    default:
        entry[QStringLiteral("type")] = QStringLiteral("string");
        entry[QStringLiteral("value")] = value.toString();
        break;
    }
    return entry;
}

QVariant decode(const QJsonValue &json)
{
    // Anything but an object turns into an empty object here; its type is then empty text, which
    // matches no case and ends in the invalid value below.
    const QJsonObject entry = json.toObject();
    const QString type = entry.value(QStringLiteral("type")).toString();
    const QJsonValue value = entry.value(QStringLiteral("value"));
    if (type == u"bool")
        return value.toBool();
    if (type == u"integer") {
        bool ok = false;
        const qint64 n = value.toString().toLongLong(&ok);
        // The number must be text, as encode writes it. A bare JSON number makes toString give
        // empty text, the conversion fails and the value is left out.
        return ok ? QVariant(n) : QVariant();
    }
    if (type == u"double")
        return value.toDouble();
    if (type == u"list") {
        QStringList list;
        for (const QJsonValue &item : value.toArray())
            list.append(item.toString());
        return list;
    }
    if (type == u"map")
        return value.toObject().toVariantMap();
    if (type == u"array") {
        QVariantList items;
        // An element that cannot be decoded stays in the list as an invalid QVariant, so the
        // others keep their positions.
        for (const QJsonValue &item : value.toArray())
            items.append(decode(item));
        return items;
    }
    if (type == u"data")
        return QByteArray::fromBase64(value.toString().toLatin1());
    if (type == u"string")
        return value.toString();
    return {};
}

} // namespace

namespace PreferencesFileFormat {

QByteArray serialise(const QHash<QString, QVariant> &values)
{
    // QJsonObject keeps its keys sorted, so equal tables give equal text whatever the order of the
    // hash.
    QJsonObject root;
    for (auto it = values.begin(); it != values.end(); ++it)
        root.insert(it.key(), encode(it.value()));
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

QHash<QString, QVariant> parse(const QByteArray &text)
{
    QHash<QString, QVariant> values;
    // Text that does not parse gives a null document, whose object is empty, so the loop adds
    // nothing.
    const QJsonObject root = QJsonDocument::fromJson(text).object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        const QVariant value = decode(it.value());
        if (value.isValid())
            values.insert(it.key(), value);
    }
    return values;
}

} // namespace PreferencesFileFormat
