#pragma once

#include <QString>

// The longest texts the application takes in one piece from a user's typing or pasting, or from
// another program. Past them the text is refused or cut with a message that says so, rather than
// the window holding still while it works through something nobody meant to type.
namespace InputLimits {

// A search or filter text: the quick switcher, the command palette, the move panel, the
// search intents. A sentence or two is all a search ever needs.
constexpr int queryCharacters = 1000;

// "Search text is limited to 1,000 characters."
QString queryLimitMessage();

// One captured line for today's daily note, from the capture panel or another program: a thought
// jotted down, not a document.
constexpr int capturedLineCharacters = 10000;

// "A captured line is limited to 10,000 characters."
QString capturedLineLimitMessage();

} // namespace InputLimits
