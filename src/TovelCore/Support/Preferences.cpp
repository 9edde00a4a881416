/*
 * Holds two tables in memory, the stored values and the registered defaults, and answers each read
 * from the first and then the second. The typed getters fetch through value() and then either
 * insist on the type or convert it. A change alters the stored table and hands a snapshot of it to
 * the file writer under m_mutex, then emits its signal with the mutex released. The file is read
 * once, in the constructor; after that data flows only from memory to disk.
 */
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Support/PreferencesFileFormat.h"
#include "TovelCore/Support/PreferencesFileWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>

#include <cstdlib>

namespace {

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
    // No lock is needed here, as no other thread can know the object yet. An empty path gets no
    // writer, which is why save and flush test for one.
    load();
    if (!m_filePath.isEmpty())
        m_writer = std::make_unique<PreferencesFileWriter>(m_filePath);
}

// Defined here because the unique_ptr member needs the complete writer type to delete it; the
// writer's destructor then finishes the pending write.
Preferences::~Preferences() = default;

QString Preferences::standardFilePath()
{
    QString folder = qEnvironmentVariable("TOVEL_CONFIG_DIR");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Tovel");
    return folder + QStringLiteral("/preferences.json");
}

Preferences &Preferences::standard()
{
    // Never destroyed, as parts may read it until the very end: what is pending is written when the
    // application object goes, and again at exit for anything changed after it.
    static Preferences *instance = [] {
        auto *made = new Preferences(standardFilePath());
        qAddPostRoutine([] { standard().flush(); });
        std::atexit([] { standard().flush(); });
        return made;
    }();
    return *instance;
}

void Preferences::load()
{
    if (m_filePath.isEmpty())
        return;
    // A file that cannot be opened, as on a first run, leaves the table empty, so reads give the
    // defaults.
    QFile file(m_filePath);
    if (file.open(QIODevice::ReadOnly))
        m_values = PreferencesFileFormat::parse(file.readAll());
}

// The caller's lock also keeps the snapshots in the order of the changes. Handed over after
// unlocking, an older table could replace a newer one in the writer.
void Preferences::save()
{
    // A copy of the table costs nothing here: it is shared until the next change.
    if (m_writer)
        m_writer->write(m_values);
}

void Preferences::flush()
{
    if (m_writer)
        m_writer->flush();
}

// Adds to the defaults already there; a key registered twice keeps the later value. Nothing is
// saved and no signal is sent.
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

// A stored 5.0 gives nothing here, while doubleValue takes a stored 5.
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
    // A list of texts stored as a QVariantList is accepted too, but one element of another type
    // rejects the whole list. An empty one gives an empty list, not nothing.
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
        // The text counts as a whole number here: "2" is true, while "0", "1.5" and "no" are false
        // because toLongLong gives 0 for them.
        return s.compare(u"YES", Qt::CaseInsensitive) == 0 || s.compare(u"true", Qt::CaseInsensitive) == 0
            || s.toLongLong() != 0;
    }
    // Also the answer for a stored list, map or data. Such a value still hides the registered
    // default, which value() consults only when nothing is stored.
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
        // Text that is no whole number is read as a double and cut toward zero: "12.7" gives 12,
        // and "abc" gives 0.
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

// Integers are tested before doubles so that they are written out in full. A boolean gives
// nothing, though integer() would make it 1 or 0.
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
        // The types are compared first because QVariant finds an int 5 equal to a double 5.0, and
        // that change would be lost. An int 5 set over a 5 read from the file, which is a qint64,
        // therefore counts as a change.
        if (it != m_values.end() && it->typeId() == value.typeId() && *it == value)
            return;
        m_values.insert(key, value);
        save();
    }
    // Emitted on the calling thread after the lock is gone: m_mutex is not recursive, so a
    // directly connected slot that reads a preference would otherwise deadlock.
    emit changed(key);
}

void Preferences::remove(const QString &key)
{
    {
        QMutexLocker lock(&m_mutex);
        // Removing a key with no stored value neither writes the file nor emits the signal. After
        // a removal, reads of the key give its default again.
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
