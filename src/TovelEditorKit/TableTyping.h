#pragma once

#include <QString>
#include <optional>

class TextStorage;

// A pipe typed inside a gridded table row is stored escaped, so that it becomes cell content
// rather than a new cell boundary.
namespace TableTyping {

// What to insert instead of `text` typed at `location`; none to insert it as typed.
std::optional<QString> replacement(const QString &text, qsizetype location, const TextStorage &storage);

} // namespace TableTyping
