/*
 * Keeps the palette's state: the selected set, the user's sets, the recent entries and the display
 * mode. The constructor loads everything from the preferences and repairs what it cannot use;
 * after that, each change updates the member, writes the preference and then emits the matching
 * signal. Edits to user sets all end in `saveSets`, and they leave quietly when the id or position
 * does not fit. Ids and entries are matched by equivalence, not by exact spelling.
 */
#include "Shared/SpecialCharacterKit/SpecialCharacterStore.h"

#include "Shared/SpecialCharacterKit/SpecialCharacterBuiltIn.h"
#include "Shared/SpecialCharacterKit/SpecialCharacterText.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Support/TextRules.h"

#include <QSet>
#include <QUuid>

namespace {

// Has to stay the id of an existing built-in set, because it is selected without a further check.
const QString fallbackSetID = QStringLiteral("builtin.punctuation");

// Covers LF, VT, FF and CR as one range, then NEL and the line and paragraph separators.
bool isLineBreak(char32_t cp) { return (cp >= 0x0A && cp <= 0x0D) || cp == 0x85 || cp == 0x2028 || cp == 0x2029; }

// Gives 0 for empty text and joins a surrogate pair. For the grapheme CR LF it gives CR, which is
// enough to recognise a line break.
char32_t firstScalar(const QString &text)
{
    if (text.isEmpty())
        return 0;
    if (text.at(0).isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate())
        return QChar::surrogateToUcs4(text.at(0), text.at(1));
    return text.at(0).unicode();
}

QSet<QString> keysOf(const QStringList &entries)
{
    QSet<QString> keys;
    keys.reserve(entries.size());
    for (const QString &entry : entries)
        keys.insert(SpecialCharacterText::key(entry));
    return keys;
}

} // namespace

QString SpecialCharacterStore::rawValue(DisplayMode mode)
{
    return mode == DisplayMode::list ? QStringLiteral("list") : QStringLiteral("grid");
}

SpecialCharacterStore::SpecialCharacterStore(Preferences &defaults, QObject *parent)
    : QObject(parent), m_defaults(defaults)
{
    m_selectedSetID = m_defaults.stringValue(selectedSetKey).value_or(fallbackSetID);

    if (m_defaults.contains(userSetsKey)) {
        std::optional<QList<SpecialCharacterSet>> sets;
        // A stored value that is not byte data or does not decode leaves `sets` empty. The raw
        // value is then remembered so that `saveSets` can put it aside, and the preference stays
        // untouched until a set is edited.
        if (const auto data = m_defaults.dataValue(userSetsKey))
            sets = SpecialCharacterSet::decodeList(*data);
        if (sets)
            m_userSets = *sets;
        else
            m_unreadableSets = m_defaults.value(userSetsKey);
    }

    m_recent = m_defaults.stringListValue(recentKey).value_or(QStringList());
    if (m_recent.size() > recentLimit)
        m_recent = m_recent.first(recentLimit);

    // A missing or unknown mode becomes grid, and the line after writes the settled value back.
    m_displayMode = m_defaults.stringValue(displayModeKey) == QStringLiteral("list") ? DisplayMode::list
                                                                                     : DisplayMode::grid;
    m_defaults.setValue(displayModeKey, rawValue(m_displayMode));

    // Must follow the loading of the user sets, since a selected "user." id is known only through
    // them.
    if (!isKnownSet(m_selectedSetID)) {
        m_selectedSetID = fallbackSetID;
        m_defaults.setValue(selectedSetKey, m_selectedSetID);
    }
}

// Takes the id as given and emits even when it is unchanged. An id that matches no set is replaced
// by the constructor on the next load.
void SpecialCharacterStore::setSelectedSetID(const QString &id)
{
    m_selectedSetID = id;
    m_defaults.setValue(selectedSetKey, id);
    emit selectedSetIDChanged();
}

void SpecialCharacterStore::setDisplayMode(DisplayMode mode)
{
    m_displayMode = mode;
    m_defaults.setValue(displayModeKey, rawValue(mode));
    emit displayModeChanged();
}

bool SpecialCharacterStore::isKnownSet(const QString &id) const
{
    return SpecialCharacterBuiltIns::fromSetID(id).has_value() || isUserSet(id);
}

bool SpecialCharacterStore::isUserSet(const QString &id) const { return indexOfUserSet(id) >= 0; }

std::optional<SpecialCharacterSet> SpecialCharacterStore::userSet(const QString &id) const
{
    const qsizetype index = indexOfUserSet(id);
    if (index < 0)
        return std::nullopt;
    return m_userSets[index];
}

QStringList SpecialCharacterStore::characters(const QString &setID) const
{
    // Built-in ids are tried first, and the recent set is answered from the live list because its
    // fixed content is empty.
    if (const auto builtIn = SpecialCharacterBuiltIns::fromSetID(setID))
        return *builtIn == SpecialCharacterBuiltIn::recent ? m_recent : SpecialCharacterBuiltIns::characters(*builtIn);
    const qsizetype index = indexOfUserSet(setID);
    return index < 0 ? QStringList() : m_userSets[index].characters;
}

std::optional<QString> SpecialCharacterStore::customName(const QString &entry, const QString &setID) const
{
    const qsizetype index = indexOfUserSet(setID);
    if (index < 0)
        return std::nullopt;
    return m_userSets[index].nameOf(entry);
}

// Breaks text into single entries for adding: "a b a" gives "a" and "b". Plain spaces, tabs and
// line breaks merely separate, while a no-break space counts as a character and is kept.
QStringList SpecialCharacterStore::charactersIn(const QString &text)
{
    QStringList entries;
    QSet<QString> seen;
    for (const QString &character : SpecialCharacterText::graphemes(text)) {
        if (character == u" " || character == u"\t" || isLineBreak(firstScalar(character)))
            continue;
        const QString key = SpecialCharacterText::key(character);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        entries.append(character);
    }
    return entries;
}

SpecialCharacterSet SpecialCharacterStore::createSet(const QString &name)
{
    SpecialCharacterSet set;
    // The random UUID keeps ids apart even when two sets share a name.
    set.id = QStringLiteral("user.") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    set.name = TextRules::trimmedWhitespaceAndNewlines(name);
    m_userSets.append(set);
    // Saved before it is selected, so anyone reacting to the selection change finds the set
    // already there.
    saveSets();
    setSelectedSetID(set.id);
    return set;
}

void SpecialCharacterStore::renameSet(const QString &id, const QString &name)
{
    const QString trimmed = TextRules::trimmedWhitespaceAndNewlines(name);
    const qsizetype index = indexOfUserSet(id);
    // A blank name leaves the old one in place, whereas `createSet` accepts an empty name.
    if (trimmed.isEmpty() || index < 0)
        return;
    m_userSets[index].name = trimmed;
    saveSets();
}

void SpecialCharacterStore::deleteSet(const QString &id)
{
    const qsizetype index = indexOfUserSet(id);
    if (index < 0)
        return;
    // Has to be read before the removal, after which `index` refers to another set or to none.
    const bool wasSelected = SpecialCharacterText::same(m_selectedSetID, m_userSets[index].id);
    m_userSets.removeAt(index);
    saveSets();
    if (!wasSelected)
        return;
    if (m_userSets.isEmpty())
        setSelectedSetID(fallbackSetID);
    else
        setSelectedSetID(m_userSets[index > 0 ? index - 1 : 0].id);
}

int SpecialCharacterStore::addCharacters(const QString &text, const QString &setID)
{
    const qsizetype index = indexOfUserSet(setID);
    if (index < 0)
        return 0;
    SpecialCharacterSet &set = m_userSets[index];
    // One snapshot of the keys is enough, because `charactersIn` has already dropped repeats
    // within the text. Adding "abca" to a set holding "b" appends "a" and "c" and returns 2.
    const QSet<QString> held = keysOf(set.characters);
    QStringList added;
    for (const QString &entry : charactersIn(text))
        if (!held.contains(SpecialCharacterText::key(entry)))
            added.append(entry);
    if (added.isEmpty())
        return 0;
    set.characters.append(added);
    saveSets();
    return int(added.size());
}

// Adds the whole text as one entry, unlike `addCharacters`, so an entry can be several characters
// long. The length is measured after trimming.
bool SpecialCharacterStore::addEntry(const QString &text, const QString &setID)
{
    const QString entry = TextRules::trimmedWhitespaceAndNewlines(text);
    if (entry.isEmpty() || TextRules::characterCount(entry) > maximumEntryLength)
        return false;
    const qsizetype index = indexOfUserSet(setID);
    if (index < 0 || m_userSets[index].indexOf(entry) >= 0)
        return false;
    m_userSets[index].characters.append(entry);
    saveSets();
    return true;
}

void SpecialCharacterStore::removeCharacter(qsizetype at, const QString &setID)
{
    const qsizetype index = indexOfUserSet(setID);
    if (index < 0)
        return;
    SpecialCharacterSet &set = m_userSets[index];
    if (at < 0 || at >= set.characters.size())
        return;
    const QString entry = set.characters.takeAt(at);
    // A name left behind would attach itself again if the same entry were added later.
    if (const auto key = set.nameKeyOf(entry))
        set.names.remove(*key);
    saveSets();
}

void SpecialCharacterStore::renameCharacter(const QString &entry, const QString &setID, const QString &name)
{
    const qsizetype index = indexOfUserSet(setID);
    if (index < 0)
        return;
    SpecialCharacterSet &set = m_userSets[index];
    const qsizetype position = set.indexOf(entry);
    if (position < 0)
        return;
    // The old name goes first because its key may be spelled differently, and inserting alone
    // would then leave two names for one entry. With a blank new name this removal is all that
    // happens.
    if (const auto key = set.nameKeyOf(entry))
        set.names.remove(*key);
    const QString trimmed = TextRules::trimmedWhitespaceAndNewlines(name);
    if (!trimmed.isEmpty())
        set.names.insert(set.characters[position], trimmed);
    saveSets();
}

void SpecialCharacterStore::moveCharacter(qsizetype from, qsizetype to, const QString &setID)
{
    const qsizetype index = indexOfUserSet(setID);
    if (index < 0)
        return;
    QStringList &entries = m_userSets[index].characters;
    if (from < 0 || from >= entries.size() || from == to)
        return;
    const QString entry = entries.takeAt(from);
    // `to` counts positions after the entry has been taken out. In a, b, c, d, moving 0 to 2 gives
    // b, c, a, d, and a target past the end is clamped to put the entry last.
    entries.insert(std::clamp<qsizetype>(to, 0, entries.size()), entry);
    saveSets();
}

void SpecialCharacterStore::recordUse(const QString &entry)
{
    if (entry.isEmpty())
        return;
    const QString key = SpecialCharacterText::key(entry);
    // The newest use goes to the front in its present spelling and equivalent older ones are
    // skipped: using c in a, b, c gives c, a, b. The cut at the limit then drops the oldest.
    QStringList list{entry};
    for (const QString &old : std::as_const(m_recent))
        if (SpecialCharacterText::key(old) != key)
            list.append(old);
    if (list.size() > recentLimit)
        list = list.first(recentLimit);
    m_recent = list;
    m_defaults.setValue(recentKey, m_recent);
    emit recentChanged();
}

qsizetype SpecialCharacterStore::indexOfUserSet(const QString &id) const
{
    for (qsizetype i = 0; i < m_userSets.size(); ++i)
        if (SpecialCharacterText::same(m_userSets[i].id, id))
            return i;
    return -1;
}

void SpecialCharacterStore::saveSets()
{
    // Sets that could not be read (a later version's, a hand edit) are kept aside before they are
    // overwritten, so that one slip never loses every set the user made.
    if (m_unreadableSets.isValid()) {
        // A copy already set aside is not replaced, so the earliest unreadable value is the one
        // that stays.
        if (!m_defaults.contains(unreadableUserSetsKey))
            m_defaults.setValue(unreadableUserSetsKey, m_unreadableSets);
        // Cleared so that later saves skip this step.
        m_unreadableSets = QVariant();
    }
    m_defaults.setValue(userSetsKey, SpecialCharacterSet::encodeList(m_userSets));
    emit userSetsChanged();
}
