/*
 * Recognises task boxes from the characters of a single line. Toggling and counting share that one
 * line test, so they agree on what a task is, and toggling writes at the offset the test reports.
 */
#include "TovelCore/Markdown/MarkdownTask.h"

#include <QStringList>

namespace MarkdownTask {

// Offsets include the indentation: "  - [x] buy" gives done, stateIndex 5 and text "buy".
std::optional<Marker> marker(const QString &line)
{
    qsizetype i = 0;
    while (i < line.size() && (line[i] == QLatin1Char(' ') || line[i] == QLatin1Char('\t')))
        ++i;
    // Past the end this gives a null QChar, which equals no expected mark, so short lines fail the
    // tests below.
    auto at = [&](qsizetype index) { return index < line.size() ? line[index] : QChar(); };
    const QChar bullet = at(i);
    if (bullet != QLatin1Char('-') && bullet != QLatin1Char('*') && bullet != QLatin1Char('+'))
        return std::nullopt;
    const QChar state = at(i + 3);
    if (at(i + 1) != QLatin1Char(' ') || at(i + 2) != QLatin1Char('[') || at(i + 4) != QLatin1Char(']'))
        return std::nullopt;
    if (state != QLatin1Char(' ') && state != QLatin1Char('x') && state != QLatin1Char('X'))
        return std::nullopt;
    // The box may end the line, leaving empty text, but "- [x]y" is no task.
    const qsizetype after = i + 5;
    if (after < line.size() && line[after] != QLatin1Char(' '))
        return std::nullopt;
    return Marker{state != QLatin1Char(' '), i + 3, after < line.size() ? line.mid(after + 1) : QString()};
}

std::optional<QString> toggled(const QString &text, qsizetype lineIndex)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lineIndex < 0 || lineIndex >= lines.size())
        return std::nullopt;
    const auto found = marker(lines[lineIndex]);
    if (!found)
        return std::nullopt;
    // One UTF-16 unit replaces another, so the text keeps its length; "X" comes back as "x" after
    // two toggles.
    lines[lineIndex][found->stateIndex] = found->done ? QLatin1Char(' ') : QLatin1Char('x');
    return lines.join(QLatin1Char('\n'));
}

Progress progress(const QString &text)
{
    Progress progress;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (const auto found = marker(line)) {
            ++progress.total;
            progress.done += found->done ? 1 : 0;
        }
    }
    return progress;
}

} // namespace MarkdownTask
