#pragma once

#include "Shared/SpecialCharacterKit/SpecialCharacterBuiltIn.h"

#include <QMap>
#include <QString>
#include <functional>

// Every text the palette shows, so that a host can give it in another language. "%@" stands where
// the palette puts a set's name or an entry.
struct SpecialCharactersStrings {
    QString panelTitle = QStringLiteral("Special Characters");
    QMap<SpecialCharacterBuiltIn, QString> setNames = defaultSetNames();
    QString chooseSet = QStringLiteral("Character Set");
    QString setActions = QStringLiteral("Set Actions");
    QString newSet = QString::fromUtf16(u"New Set\u2026");
    QString renameSet = QString::fromUtf16(u"Rename Set\u2026");
    QString deleteSet = QString::fromUtf16(u"Delete Set\u2026");
    QString addFieldPlaceholder = QStringLiteral("Type or paste characters");
    QString add = QStringLiteral("Add");
    QString addSelection = QStringLiteral("Add Selection");
    QString insert = QStringLiteral("Insert");
    QString addToSet = QStringLiteral("Add to Set");
    QString removeFromSet = QStringLiteral("Remove from Set");
    QString emptySet = QStringLiteral("This set is empty. Type or paste characters below, or select some text and click Add Selection.");
    QString emptyRecent = QStringLiteral("Characters you insert appear here.");
    QString newSetTitle = QStringLiteral("New Set");
    QString newSetMessage = QStringLiteral("Name the new set.");
    QString untitledSet = QStringLiteral("Untitled Set");
    QString create = QStringLiteral("Create");
    QString cancel = QStringLiteral("Cancel");
    QString renameTitle = QStringLiteral("Rename Set");
    QString rename = QStringLiteral("Rename");
    QString deleteConfirmFormat = QString::fromUtf16(u"Delete the set \u201C%@\u201D?");
    QString deleteInformative = QString::fromUtf16(u"Its characters are removed from the palette. You can\u2019t undo this action.");
    QString delete_ = QStringLiteral("Delete");
    QString renameCharacter = QString::fromUtf16(u"Rename Character\u2026");
    QString renameCharacterTitle = QStringLiteral("Rename Character");
    QString renameCharacterMessageFormat = QStringLiteral("A name of your own for %@. Leave it empty to show its Unicode name.");
    QString viewMode = QStringLiteral("View");
    QString grid = QStringLiteral("Grid");
    QString list = QStringLiteral("List");
    QString addAsOne = QStringLiteral("Add as One Entry");

    // Every field from `lookup` (called synchronously, in field order, never kept), the set titles
    // under "specialChars.set." + raw value in the order of the built-ins. The answers are used as
    // given, empty ones included.
    static SpecialCharactersStrings localized(const std::function<QString(const QString &)> &lookup);

    // The title of `builtIn`, or its raw value when the map has none.
    QString name(SpecialCharacterBuiltIn builtIn) const;

    static QMap<SpecialCharacterBuiltIn, QString> defaultSetNames();
};
