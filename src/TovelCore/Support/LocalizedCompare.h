#pragma once

#include <QCollatorSortKey>
#include <QString>

// The ordering a file browser uses for names: letter case and character width ignored (texts
// differing only in them still get a fixed order), runs of digits compared by their value
// ("Note 2" before "Note 10"), following the user's locale. Safe to call from any thread.
namespace LocalizedCompare {

// Negative, zero or positive, like strcmp. Zero only for identical texts.
int standardCompare(const QString &a, const QString &b);
inline bool standardLess(const QString &a, const QString &b) { return standardCompare(a, b) < 0; }
// A key whose order is standardCompare's wherever two keys differ (equal keys: ask
// standardCompare), for sorting many names once: the keys are made apart, on any threads.
QCollatorSortKey standardSortKey(const QString &text);

// Letter case and width ignored, digits by value, but texts that differ only in case compare equal.
int caseInsensitiveCompare(const QString &a, const QString &b);

// Letter case ignored, digits as text: the order of titles in search results.
int caseInsensitiveTextCompare(const QString &a, const QString &b);
// A key whose order is caseInsensitiveTextCompare's, for sorting many titles once.
QCollatorSortKey caseInsensitiveTextSortKey(const QString &text);

} // namespace LocalizedCompare
