#pragma once

#include <QString>

// Text that came from the user (a note title, a tag, a folder) made into a menu item's title:
// Qt reads "&" there as the mark of a keyboard mnemonic, so "Fish & Chips" would show as
// "Fish  Chips" with an underlined letter. Doubling it shows the name as written.
namespace MenuTitle {

inline QString literal(QString name)
{
    return name.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace MenuTitle
