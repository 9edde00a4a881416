#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace TovelParser {

// The names written after "#" where a tag may begin, in order: what `tagPatternSource` captures,
// read in one pass without the regular-expression engine. A "#" begins one at the start of the
// text, after a line break or after white space; the name is a letter, digit or "_", then any
// letters, marks, digits, "_", "/" and "-".
QStringList tagNamesAfterHashes(const QString &text);

// The end of the tag whose "#" stands at `hash`, or nothing when no tag begins there.
std::optional<qsizetype> tagEnd(QStringView text, qsizetype hash);

} // namespace TovelParser
