#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <optional>

class PreferencesFileWriter;

// The user's preferences: typed values under the keys the application names ("TovelTextWidth",
// "appearancePreference", ...), kept in a JSON file in the user's config folder. Every change is
// written atomically on a thread of the file's own, so that a change never waits for the disk:
// reads answer from memory at once, and `flush` (or the end of the object) waits for the file.
//
// Values keep their type: a boolean, an integer, a double, a string, data, a string list, a map
// or a list of such values. An
// integer 5 and the text "5" are different values; the strict getters (`integerValue`, ...) give
// nothing for a value of another type, while the lenient ones (`integer`, `boolean`, ...) convert
// as the platform's defaults store does and fall back to the registered default, then to zero.
//
// Thread-safe: reads and writes may come from any thread; `changed` is emitted on the writer's thread.
class Preferences : public QObject {
    Q_OBJECT
public:
    // Reads and writes `filePath`. An empty path keeps everything in memory.
    explicit Preferences(QString filePath, QObject *parent = nullptr);
    // Writes what is still pending before going.
    ~Preferences() override;

    // The application's preferences, at "<config folder>/Tovel/preferences.json"; TOVEL_CONFIG_DIR
    // replaces the config folder. What is pending is written before the process ends normally.
    static Preferences &standard();
    static QString standardFilePath();

    const QString &filePath() const { return m_filePath; }

    // Defaults answer reads of keys that hold no value; they are never written to the file.
    void registerDefaults(const QVariantMap &defaults);

    // The stored value, else the registered default, else an invalid QVariant.
    QVariant value(const QString &key) const;
    // True when a value is stored for `key` (defaults don't count).
    bool contains(const QString &key) const;

    // Strict: a value only when the stored (or default) value has that type.
    std::optional<bool> boolValue(const QString &key) const;
    std::optional<qint64> integerValue(const QString &key) const;
    std::optional<double> doubleValue(const QString &key) const; // integers count as doubles
    std::optional<QString> stringValue(const QString &key) const;
    std::optional<QStringList> stringListValue(const QString &key) const;
    std::optional<QVariantMap> mapValue(const QString &key) const;
    // Data (QByteArray) only: a string or any other kind of value reads as missing.
    std::optional<QByteArray> dataValue(const QString &key) const;
    // A list whose every element is data (QByteArray); nothing for anything else.
    std::optional<QList<QByteArray>> dataListValue(const QString &key) const;

    // Lenient: numbers and the strings "YES"/"true"/"1" convert; absent gives false / 0.
    bool boolean(const QString &key) const;
    qint64 integer(const QString &key) const;
    double doubleNumber(const QString &key) const;
    // A string, or the number written as text; absent otherwise.
    std::optional<QString> string(const QString &key) const;

    // Stores `value` (bool, int/qint64, double, QString, QByteArray, QStringList, QVariantMap,
    // QVariantList). An invalid
    // QVariant removes the key.
    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);

    // All stored keys (not defaults), sorted.
    QStringList keys() const;

    // Returns once every change made before the call is in the file (or its write has failed).
    void flush();

signals:
    void changed(const QString &key);

private:
    void load();
    void save(); // caller holds m_mutex

    QString m_filePath;
    mutable QMutex m_mutex;
    QHash<QString, QVariant> m_values;
    QHash<QString, QVariant> m_defaults;
    std::unique_ptr<PreferencesFileWriter> m_writer; // none for a preferences kept in memory
};
