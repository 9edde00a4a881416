#pragma once

#include "TovelCore/Support/TextRange.h"

#include <QList>
#include <QString>
#include <optional>
#include <utility>

// How much of a note to re-style after an edit: the paragraph-like block group around the change,
// or (absent) the whole note whenever a local re-style could be wrong: a large edit, the
// frontmatter, link reference definitions, raw HTML lines or a change in the code fences.
//
// The document-wide facts live in a census that is updated from the changed lines only and kept
// by the caller beside its text, so that typing in a long note stays cheap. Any thread may call.
namespace IncrementalHighlightScope {

// A change longer than this is never handled locally.
inline constexpr qsizetype largestLocalEdit = 2048;

struct Census {
    int referenceLines = 0;   // lines like "[id]: target"
    int htmlLines = 0;        // lines that begin with "<"
    QList<qsizetype> fences;  // start offsets of fence lines, ascending

    static Census of(const QString &text);
    // The census of the lines in `span` (offsets stay those of the whole text).
    static Census count(const QString &text, TextRange span);
    // This census of `old`, brought up to date for `now`, where `changed` is the changed range of `now`.
    Census updated(const QString &old, const QString &now, TextRange changed) const;
    // The same from the edit alone: `changed` is the range of `now` outside which it is the old
    // text, and `replaced` what that range held there.
    Census updatedAcross(const QString &now, TextRange changed, QStringView replaced) const;

    friend bool operator==(const Census &, const Census &) = default;
};

// The range of `now` to re-style after the text was `old`; absent means the whole text.
std::optional<TextRange> range(const std::optional<QString> &old, const QString &now);
// The same decision from one edit of a text whose census is `census`, without that text: `changed`
// is the range of `now` outside which it is the old text, and `replaced` what that range held
// there. `census` becomes the census of `now`, whatever the answer.
std::optional<TextRange> rangeAfterEdit(Census &census, const QString &now, TextRange changed, QStringView replaced);
// The same decision without census or memo, by scanning both texts in full: the reference form.
std::optional<TextRange> rangeByFullScan(const std::optional<QString> &old, const QString &now);

// The differing range of `to` against `from`, never splitting a surrogate pair; identical texts
// give an empty range at the end.
std::optional<TextRange> changedRange(const QString &from, const QString &to);
// From just after the blank line before `around` to just past the blank line after it.
TextRange blockGroup(TextRange around, const QString &text);
bool overlapsFrontmatter(TextRange range, const QString &text);
// The lines an edit touched, in the old text and in the new one.
std::pair<TextRange, TextRange> touchedLines(const QString &old, const QString &now, qsizetype prefix, qsizetype suffix);

} // namespace IncrementalHighlightScope
