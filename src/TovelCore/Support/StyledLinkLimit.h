#pragma once

#include <QString>

// The most links a note may hold and still be opened styled. A note past it (a generated index, a
// link dump) opens as plain text, as source mode shows it: styling, spelling and the pictures and
// backgrounds of its links would hold the window for as long as the links are many.
namespace StyledLinkLimit {

constexpr qsizetype limit = 10'000;

// What the window says when it opens such a note.
QString notice();

// Whether `text` holds more links than the limit. Links are counted by their openers: "[[" of a
// wiki link and "](" of a Markdown link. One pass that stops once the limit is passed.
bool isPast(const QString &text);

} // namespace StyledLinkLimit
