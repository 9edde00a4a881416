/*
 * Compares and searches palette sets and converts them to and from JSON. Texts are matched through
 * `SpecialCharacterText`, so two spellings with the same key count as one entry, yet what is
 * stored keeps the spelling it was given. Lookups try the exact text first and compare keys only
 * after that fails. Decoding is all or nothing: a value of the wrong type rejects its set, and a
 * rejected set rejects the list.
 */
#include "Shared/SpecialCharacterKit/SpecialCharacterSet.h"

#include "Shared/SpecialCharacterKit/SpecialCharacterText.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Keys and values are both reduced to their comparison keys. If two names belong to equivalent
// entries, the later one in map order stays.
QHash<QString, QString> canonicalNames(const QMap<QString, QString> &names)
{
    QHash<QString, QString> result;
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        result.insert(SpecialCharacterText::key(it.key()), SpecialCharacterText::key(it.value()));
    return result;
}

} // namespace

bool operator==(const SpecialCharacterSet &a, const SpecialCharacterSet &b)
{
    // The sizes are compared up front, which also keeps the index loop below within both lists.
    if (!SpecialCharacterText::same(a.id, b.id) || !SpecialCharacterText::same(a.name, b.name)
        || a.characters.size() != b.characters.size() || a.names.size() != b.names.size())
        return false;
    for (qsizetype i = 0; i < a.characters.size(); ++i)
        if (!SpecialCharacterText::same(a.characters[i], b.characters[i]))
            return false;
    // Plain map equality settles the common case, and the reduced maps are built only when it
    // fails.
    return a.names == b.names || canonicalNames(a.names) == canonicalNames(b.names);
}

// Returns the key as the map spells it, which may differ from `entry`. Callers that remove a name
// need that spelling, since the map itself compares exactly.
std::optional<QString> SpecialCharacterSet::nameKeyOf(const QString &entry) const
{
    // The key is normally the entry exactly as the set holds it; the scan covers only named entries.
    if (names.contains(entry))
        return entry;
    const QString key = SpecialCharacterText::key(entry);
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        if (SpecialCharacterText::key(it.key()) == key)
            return it.key();
    return std::nullopt;
}

std::optional<QString> SpecialCharacterSet::nameOf(const QString &entry) const
{
    if (const auto key = nameKeyOf(entry))
        return names.value(*key);
    return std::nullopt;
}

qsizetype SpecialCharacterSet::indexOf(const QString &entry) const
{
    // An exact match wins even when an equivalent entry stands earlier in the list.
    const qsizetype exact = characters.indexOf(entry);
    if (exact >= 0)
        return exact;
    const QString key = SpecialCharacterText::key(entry);
    for (qsizetype i = 0; i < characters.size(); ++i)
        if (SpecialCharacterText::key(characters[i]) == key)
            return i;
    return -1;
}

QJsonObject SpecialCharacterSet::toJson() const
{
    QJsonObject namesObject;
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        namesObject.insert(it.key(), it.value());
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("characters"), QJsonArray::fromStringList(characters)},
        {QStringLiteral("names"), namesObject},
    };
}

std::optional<SpecialCharacterSet> SpecialCharacterSet::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue name = object.value(QStringLiteral("name"));
    const QJsonValue characters = object.value(QStringLiteral("characters"));
    if (!id.isString() || !name.isString() || !characters.isArray())
        return std::nullopt;
    SpecialCharacterSet set;
    set.id = id.toString();
    set.name = name.toString();
    // Entries are taken as they come: nothing is trimmed, merged or checked for repeats, so the
    // text survives a round trip unchanged.
    for (const QJsonValue &entry : characters.toArray()) {
        if (!entry.isString())
            return std::nullopt;
        set.characters.append(entry.toString());
    }
    const QJsonValue names = object.value(QStringLiteral("names"));
    // Must come before the object test, which would otherwise reject a set that has no names.
    if (names.isUndefined() || names.isNull())
        return set;
    if (!names.isObject())
        return std::nullopt;
    const QJsonObject namesObject = names.toObject();
    for (auto it = namesObject.constBegin(); it != namesObject.constEnd(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
        set.names.insert(it.key(), it.value().toString());
    }
    return set;
}

QByteArray SpecialCharacterSet::encodeList(const QList<SpecialCharacterSet> &sets)
{
    QJsonArray array;
    for (const SpecialCharacterSet &set : sets)
        array.append(set.toJson());
    // The compact form leaves out indentation and line breaks.
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<SpecialCharacterSet>> SpecialCharacterSet::decodeList(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // Valid JSON with an object at the top is refused too. An empty array is accepted and gives an
    // empty list, which callers can tell apart from a failure.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<SpecialCharacterSet> sets;
    for (const QJsonValue &value : document.array()) {
        auto set = fromJson(value);
        if (!set)
            return std::nullopt;
        sets.append(std::move(*set));
    }
    return sets;
}
