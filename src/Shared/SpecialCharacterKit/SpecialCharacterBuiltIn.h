#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The eight sets that come with the palette, in the order the palette lists them. Recently Used
// has no fixed content: it shows the store's recent list.
enum class SpecialCharacterBuiltIn { recent, punctuation, spaces, maths, currency, arrows, greek, accented };

namespace SpecialCharacterBuiltIns {

inline constexpr QStringView setIdPrefix = u"builtin.";

const QList<SpecialCharacterBuiltIn> &allCases();

QString rawValue(SpecialCharacterBuiltIn builtIn);
// Exact (case-sensitive) match of a raw value.
std::optional<SpecialCharacterBuiltIn> fromRawValue(const QString &rawValue);

// "builtin." followed by the raw value.
QString setID(SpecialCharacterBuiltIn builtIn);
// The built-in whose id this is; nothing for user-set ids, "builtin." alone or a raw value in
// another case.
std::optional<SpecialCharacterBuiltIn> fromSetID(const QString &setID);

// The fixed entries, one character each; empty for `recent`.
QStringList characters(SpecialCharacterBuiltIn builtIn);

} // namespace SpecialCharacterBuiltIns
