/*
 * Fills the palette's texts from a host's lookup and supplies the English set titles used without
 * one. A new object starts with its English defaults, `localized` overwrites them one by one, and
 * `name` later reads the resulting title map. A built-in without an entry in that map shows its
 * raw value.
 */
#include "Shared/SpecialCharacterKit/SpecialCharactersStrings.h"

// `lookup` must hold a callable, since calling an empty std::function throws. A field added to the
// struct needs a line here too, or it keeps its English default in a translated palette.
SpecialCharactersStrings SpecialCharactersStrings::localized(const std::function<QString(const QString &)> &lookup)
{
    SpecialCharactersStrings strings;
    strings.panelTitle = lookup(QStringLiteral("specialChars.title"));
    // The map already holds the English titles. Clearing it leaves only looked-up ones, so a
    // built-in absent from `allCases` falls back to its raw value in `name` instead of an English
    // title.
    strings.setNames.clear();
    // The raw value is part of the key, so changing one also changes the key the host has to
    // answer.
    for (SpecialCharacterBuiltIn builtIn : SpecialCharacterBuiltIns::allCases())
        strings.setNames.insert(builtIn, lookup(QStringLiteral("specialChars.set.") + SpecialCharacterBuiltIns::rawValue(builtIn)));
    strings.chooseSet = lookup(QStringLiteral("specialChars.chooseSet"));
    strings.setActions = lookup(QStringLiteral("specialChars.setActions"));
    strings.newSet = lookup(QStringLiteral("specialChars.newSet"));
    strings.renameSet = lookup(QStringLiteral("specialChars.renameSet"));
    strings.deleteSet = lookup(QStringLiteral("specialChars.deleteSet"));
    strings.addFieldPlaceholder = lookup(QStringLiteral("specialChars.addPlaceholder"));
    strings.add = lookup(QStringLiteral("specialChars.add"));
    strings.addSelection = lookup(QStringLiteral("specialChars.addSelection"));
    strings.insert = lookup(QStringLiteral("specialChars.insert"));
    strings.addToSet = lookup(QStringLiteral("specialChars.addToSet"));
    strings.removeFromSet = lookup(QStringLiteral("specialChars.removeFromSet"));
    strings.emptySet = lookup(QStringLiteral("specialChars.emptySet"));
    strings.emptyRecent = lookup(QStringLiteral("specialChars.emptyRecent"));
    strings.newSetTitle = lookup(QStringLiteral("specialChars.newSetTitle"));
    strings.newSetMessage = lookup(QStringLiteral("specialChars.newSetMessage"));
    strings.untitledSet = lookup(QStringLiteral("specialChars.untitledSet"));
    strings.create = lookup(QStringLiteral("specialChars.create"));
    strings.cancel = lookup(QStringLiteral("specialChars.cancel"));
    strings.renameTitle = lookup(QStringLiteral("specialChars.renameTitle"));
    strings.rename = lookup(QStringLiteral("specialChars.rename"));
    // Stored with its "%@" still in place; nothing is substituted here.
    strings.deleteConfirmFormat = lookup(QStringLiteral("specialChars.deleteConfirm"));
    strings.deleteInformative = lookup(QStringLiteral("specialChars.deleteInformative"));
    // The field has an underscore because `delete` is a C++ keyword; the key does without it.
    strings.delete_ = lookup(QStringLiteral("specialChars.delete"));
    strings.renameCharacter = lookup(QStringLiteral("specialChars.renameCharacter"));
    strings.renameCharacterTitle = lookup(QStringLiteral("specialChars.renameCharacterTitle"));
    strings.renameCharacterMessageFormat = lookup(QStringLiteral("specialChars.renameCharacterMessage"));
    strings.viewMode = lookup(QStringLiteral("specialChars.viewMode"));
    strings.grid = lookup(QStringLiteral("specialChars.grid"));
    strings.list = lookup(QStringLiteral("specialChars.list"));
    strings.addAsOne = lookup(QStringLiteral("specialChars.addAsOne"));
    return strings;
}

QString SpecialCharactersStrings::name(SpecialCharacterBuiltIn builtIn) const
{
    // Only a missing key falls back: a title that is present but empty is returned empty.
    const auto it = setNames.constFind(builtIn);
    return it != setNames.cend() ? *it : SpecialCharacterBuiltIns::rawValue(builtIn);
}

// Also the initialiser of `setNames`, so it is static and needs no object. QMap sorts by key, so
// the order written here has no effect on iteration.
QMap<SpecialCharacterBuiltIn, QString> SpecialCharactersStrings::defaultSetNames()
{
    return {
        {SpecialCharacterBuiltIn::recent, QStringLiteral("Recently Used")},
        {SpecialCharacterBuiltIn::punctuation, QStringLiteral("Punctuation & Typography")},
        {SpecialCharacterBuiltIn::spaces, QStringLiteral("Spaces & Breaks")},
        {SpecialCharacterBuiltIn::maths, QStringLiteral("Maths")},
        {SpecialCharacterBuiltIn::currency, QStringLiteral("Currency")},
        {SpecialCharacterBuiltIn::arrows, QStringLiteral("Arrows")},
        {SpecialCharacterBuiltIn::greek, QStringLiteral("Greek")},
        {SpecialCharacterBuiltIn::accented, QStringLiteral("Accented Letters")},
    };
}
