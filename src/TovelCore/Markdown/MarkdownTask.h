#pragma once

#include <QString>
#include <optional>

// Task-list boxes ("- [ ] ", "- [x] ") read, toggled and counted line by line, without looking at
// the Markdown structure around them.
namespace MarkdownTask {

struct Marker {
    bool done = false;         // the box holds "x" or "X"
    qsizetype stateIndex = 0;  // UTF-16 offset of the state character in the line
    QString text;              // the rest of the line after the box and one space

    friend bool operator==(const Marker &, const Marker &) = default;
};

std::optional<Marker> marker(const QString &line);
inline bool isTask(const QString &line) { return marker(line).has_value(); }
// The whole text with the box on line `lineIndex` (from 0, split at line feeds) toggled; absent
// when there is no such line or it is not a task.
std::optional<QString> toggled(const QString &text, qsizetype lineIndex);

struct Progress {
    int done = 0;
    int total = 0;
    friend bool operator==(const Progress &, const Progress &) = default;
};
// Task lines anywhere in the text, code blocks included.
Progress progress(const QString &text);

} // namespace MarkdownTask
