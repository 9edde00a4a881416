#pragma once

#include <QString>
#include <QStringList>

// Entries, ids and names are equal when canonically equivalent: they are compared and hashed by
// their NFC forms, while the text itself is kept exactly as given (U+037E and ";" are
// equivalent, yet the Greek set must keep the question mark it names).
namespace SpecialCharacterText {

// The NFC form, without normalising text that cannot change (below U+0300 nothing composes).
QString key(const QString &text);

bool same(const QString &a, const QString &b);

// The characters (extended grapheme clusters) of `text`, in order.
QStringList graphemes(const QString &text);

} // namespace SpecialCharacterText
