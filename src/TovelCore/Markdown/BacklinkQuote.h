#pragma once

#include <QString>
#include <optional>

// The one-line quote under a backlink: the line of the linking note that best shows the mention
// of the linked note's title, trimmed, between typographic double quotation marks.
namespace BacklinkQuote {

// The first line that links to the title, else the first that mentions it as a word, else the
// first that contains it at all; lines in fenced code are never quoted.
std::optional<QString> line(const QString &title, const QString &text);

// The same for a board's indexed text, leaving out cards that only show the note itself.
std::optional<QString> boardLine(const QString &title, const QString &text);

} // namespace BacklinkQuote
