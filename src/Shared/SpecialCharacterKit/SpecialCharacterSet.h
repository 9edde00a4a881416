#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

// A set of the palette: a built-in one ("builtin." + raw value) or one the user made
// ("user." + an upper-case UUID). Entries are kept exactly as given; `names` holds the names the
// user gave to entries, keyed by the entry text.
struct SpecialCharacterSet {
    QString id;
    QString name;
    QStringList characters;
    QMap<QString, QString> names;

    // Canonical equivalence field by field; the maps compared as maps.
    friend bool operator==(const SpecialCharacterSet &a, const SpecialCharacterSet &b);

    // The name the user gave to `entry`, looked up by canonical equivalence.
    std::optional<QString> nameOf(const QString &entry) const;
    // The key in `names` equivalent to `entry`, if any.
    std::optional<QString> nameKeyOf(const QString &entry) const;
    // Index of the entry equivalent to `entry`, or -1.
    qsizetype indexOf(const QString &entry) const;

    // "names" is always written, an empty map as an empty object.
    QJsonObject toJson() const;
    // "id", "name" and "characters" required with their types; "names" missing or null is an empty
    // map; other keys ignored.
    static std::optional<SpecialCharacterSet> fromJson(const QJsonValue &value);

    // The stored form: a UTF-8 JSON array of set objects. One bad set fails the whole array.
    static QByteArray encodeList(const QList<SpecialCharacterSet> &sets);
    static std::optional<QList<SpecialCharacterSet>> decodeList(const QByteArray &data);
};
