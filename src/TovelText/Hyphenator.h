#pragma once

#include <QList>
#include <QStringView>

// Where English words may break with a hyphen, from the hyphenation patterns the system keeps
// (libhyphen's US English dictionary). One dictionary for the process, loaded on first use.
namespace Hyphenator {

// The offsets inside `word` (letters only) before which it may break, ascending, each leaving at
// least the patterns' least count of letters on either side. Empty when the word has no such
// point, is not all letters, or the patterns are not installed.
QList<int> points(QStringView word);

} // namespace Hyphenator
