#pragma once

#include <QString>
#include <QStringList>

namespace TovelParser {

// The names written after "#" where a tag may begin, in order: what `tagPatternSource` captures,
// read in one pass without the regular-expression engine. A "#" begins one at the start of the
// text, after a line break or after white space; the name is a letter, digit or "_", then any
// letters, marks, digits, "_", "/" and "-".
QStringList tagNamesAfterHashes(const QString &text);

} // namespace TovelParser
