#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Vault/FileAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace {

// On disk each value is {"type": ..., "value": ...}, because JSON alone cannot tell the integer
// 5 from the double 5.0.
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
        entry[QStringLiteral("type")] = QStringLiteral("integer");
        // Text keeps all 64 bits; a JSON number would round beyond 2^53.
        entry[QStringLiteral("value")] = QString::number(value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        entry[QStringLiteral("type")] = QStringLiteral("double");
        entry[QStringLiteral("value")] = value.toDouble();
        break;
    case QMetaType::QStringList:
        entry[QStringLiteral("type")] = QStringLiteral("list");
        entry[QStringLiteral("value")] = QJsonArray::fromStringList(value.toStringList());
        break;
    case QMetaType::QVariantMap:
        entry[QStringLiteral("type")] = QStringLiteral("map");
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
    default:
        entry[QStringLiteral("type")] = QStringLiteral("string");
        entry[QStringLiteral("value")] = value.toString();
        break;
    }
    return entry;
}

QVariant decode(const QJsonValue &json)
{
    const QJsonObject entry = json.toObject();
    const QString type = entry.value(QStringLiteral("type")).toString();
    const QJsonValue value = entry.value(QStringLiteral("value"));
    if (type == u"bool")
        return value.toBool();
    if (type == u"integer") {
        bool ok = false;
        const qint64 n = value.toString().toLongLong(&ok);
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

bool isInteger(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
        return true;
    default:
        return false;
    }
}

bool isNumber(const QVariant &v)
{
    return isInteger(v) || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

} // namespace

Preferences::Preferences(QString filePath, QObject *parent) : QObject(parent), m_filePath(std::move(filePath))
{
    load();
}

QString Preferences::standardFilePath()
{
    QString folder = qEnvironmentVariable("TOVEL_CONFIG_DIR");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Tovel");
    return folder + QStringLiteral("/preferences.json");
}

Preferences &Preferences::standard()
{
    static Preferences *instance = new Preferences(standardFilePath());
    return *instance;
}

void Preferences::load()
{
    if (m_filePath.isEmpty())
        return;
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        const QVariant value = decode(it.value());
        if (value.isValid())
            m_values.insert(it.key(), value);
    }
}

void Preferences::save() const
{
    if (m_filePath.isEmpty())
        return;
    QJsonObject root;
    for (auto it = m_values.begin(); it != m_values.end(); ++it)
        root.insert(it.key(), encode(it.value()));
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    try {
        FileAccess::writeAtomically(m_filePath, QJsonDocument(root).toJson(QJsonDocument::Indented));
    } catch (const FileError &error) {
        qWarning("Preferences: cannot write %s: %s", qPrintable(m_filePath), error.what());
    }
}

void Preferences::registerDefaults(const QVariantMap &defaults)
{
    QMutexLocker lock(&m_mutex);
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        m_defaults.insert(it.key(), it.value());
}

QVariant Preferences::value(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    auto it = m_values.constFind(key);
    if (it != m_values.constEnd())
        return *it;
    return m_defaults.value(key);
}

bool Preferences::contains(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_values.contains(key);
}

std::optional<bool> Preferences::boolValue(const QString &key) const
{
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    return std::nullopt;
}

std::optional<qint64> Preferences::integerValue(const QString &key) const
{
    const QVariant v = value(key);
    if (isInteger(v))
        return v.toLongLong();
    return std::nullopt;
}

std::optional<double> Preferences::doubleValue(const QString &key) const
{
    const QVariant v = value(key);
    if (isNumber(v))
        return v.toDouble();
    return std::nullopt;
}

std::optional<QString> Preferences::stringValue(const QString &key) const
{
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    return std::nullopt;
}

std::optional<QStringList> Preferences::stringListValue(const QString &key) const
{
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList();
    if (v.typeId() == QMetaType::QVariantList) {
        QStringList list;
        for (const QVariant &item : v.toList()) {
            if (item.typeId() != QMetaType::QString)
                return std::nullopt;
            list.append(item.toString());
        }
        return list;
    }
    return std::nullopt;
}

std::optional<QVariantMap> Preferences::mapValue(const QString &key) const
{
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QVariantMap)
        return v.toMap();
    return std::nullopt;
}

std::optional<QByteArray> Preferences::dataValue(const QString &key) const
{
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return std::nullopt;
}

std::optional<QList<QByteArray>> Preferences::dataListValue(const QString &key) const
{
    const QVariant v = value(key);
    if (v.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QList<QByteArray> list;
    for (const QVariant &item : v.toList()) {
        if (item.typeId() != QMetaType::QByteArray)
            return std::nullopt;
        list.append(item.toByteArray());
    }
    return list;
}

bool Preferences::boolean(const QString &key) const
{
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (isNumber(v))
        return v.toDouble() != 0;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        return s.compare(u"YES", Qt::CaseInsensitive) == 0 || s.compare(u"true", Qt::CaseInsensitive) == 0
            || s.toLongLong() != 0;
    }
    return false;
}

qint64 Preferences::integer(const QString &key) const
{
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    if (isInteger(v))
        return v.toLongLong();
    if (isNumber(v))
        return qint64(v.toDouble());
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (ok)
            return n;
        return qint64(v.toString().trimmed().toDouble());
    }
    return 0;
}

double Preferences::doubleNumber(const QString &key) const
{
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    if (isNumber(v))
        return v.toDouble();
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().toDouble();
    return 0;
}

std::optional<QString> Preferences::string(const QString &key) const
{
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    if (isInteger(v))
        return QString::number(v.toLongLong());
    if (isNumber(v))
        return QString::number(v.toDouble());
    return std::nullopt;
}

void Preferences::setValue(const QString &key, const QVariant &value)
{
    if (!value.isValid()) {
        remove(key);
        return;
    }
    {
        QMutexLocker lock(&m_mutex);
        auto it = m_values.find(key);
        if (it != m_values.end() && it->typeId() == value.typeId() && *it == value)
            return;
        m_values.insert(key, value);
        save();
    }
    emit changed(key);
}

void Preferences::remove(const QString &key)
{
    {
        QMutexLocker lock(&m_mutex);
        if (!m_values.remove(key))
            return;
        save();
    }
    emit changed(key);
}

QStringList Preferences::keys() const
{
    QMutexLocker lock(&m_mutex);
    QStringList list = m_values.keys();
    list.sort();
    return list;
}
