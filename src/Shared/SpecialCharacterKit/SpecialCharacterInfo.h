#pragma once

#include <QString>
#include <optional>

// The words that describe an entry: its Unicode name, code points, tooltip, status-strip name and
// the short label that stands in for a character without a visible glyph. Pure functions.
namespace SpecialCharacterInfo {

// "U+%04X" per scalar, joined by one space; "" for "".
QString codePoints(const QString &entry);
// The Unicode name of each scalar in title case, joined by " + "; the code points when no name
// can be made.
QString name(const QString &entry);
// Custom name (when present and not empty), name, code points: one per line.
QString tooltip(const QString &entry, const std::optional<QString> &customName = std::nullopt);
// "custom (Unicode Name)", or the Unicode name alone.
QString stripName(const QString &entry, const std::optional<QString> &customName = std::nullopt);
// "NBSP", "SHY", ... for the known invisibles; "%04X" for any other single space, separator,
// control or format character; nothing otherwise.
std::optional<QString> invisibleLabel(const QString &entry);

} // namespace SpecialCharacterInfo
