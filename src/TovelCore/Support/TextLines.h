#pragma once

#include "TovelCore/Support/TextRange.h"

#include <QList>
#include <QString>
#include <QStringList>

// Line and paragraph arithmetic over UTF-16 text.
//
// Two families, because callers need both: "lines" split at line feeds only (the convention for
// note text), and "paragraphs" in the platform text system's sense, which break at LF, CR, CRLF,
// U+2029 and NEL (and, for line ranges, also at U+2028).
namespace TextLines {

// The lines of `text` split at "\n", without the separators; "a\n" gives ["a", ""].
QStringList split(const QString &text);

// The range of each line split at "\n", without the separator. Always at least one range.
QList<TextRange> ranges(const QString &text);

// Index of the line ("\n"-separated) that holds `position`; a position on a line feed belongs to
// the line the feed ends.
qsizetype lineIndex(const QString &text, qsizetype position);

// The "\n"-separated line around `position`, including its line feed when `withTerminator`.
TextRange lineAt(const QString &text, qsizetype position, bool withTerminator = true);

// True when `c` ends a paragraph (LF, CR, U+2029, U+0085).
bool isParagraphSeparator(QChar c);
// True when `c` ends a line (a paragraph separator or U+2028).
bool isLineSeparator(QChar c);

// The paragraph that holds `range`, including its terminator (CRLF counts as one).
TextRange paragraphRange(const QString &text, TextRange range);
inline TextRange paragraphRange(const QString &text, qsizetype position) { return paragraphRange(text, {position, 0}); }
// Same, but U+2028 also breaks.
TextRange lineRange(const QString &text, TextRange range);
inline TextRange lineRange(const QString &text, qsizetype position) { return lineRange(text, {position, 0}); }

// Where the contents of the paragraph starting at `start` end (before its terminator).
qsizetype paragraphContentsEnd(const QString &text, qsizetype start);

// The number of UTF-16 units of the terminator at `index` (0, 1, or 2 for CRLF).
qsizetype terminatorLength(const QString &text, qsizetype index, bool lineSeparatorBreaks = false);

} // namespace TextLines
