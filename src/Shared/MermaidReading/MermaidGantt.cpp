/*
 * Turns the cleaned lines of a Gantt diagram into tasks with concrete start and end instants.
 * parse walks the lines once, sending settings to the chart or to a ReadState and task lines to
 * readTask, which keeps a task's dates as unparsed text. Only after the last line does resolve
 * turn that text into instants, because a date format, an exclusion or a referenced task may come
 * later than the task that needs it. Tasks still without both instants are then dropped.
 */
#include "Shared/MermaidReading/MermaidGantt.h"

#include "Shared/MermaidReading/MermaidFlowchart.h"
#include "TovelCore/Support/TextRules.h"

#include <QHash>
#include <algorithm>

namespace {

using namespace MermaidGantt;
using TextRules::trimmedSpacesAndTabs;

// Settings gathered while reading that scheduling needs but the finished chart does not carry. The
// last date format wins, while exclusions add up over several lines.
struct ReadState {
    QString dateFormat = QStringLiteral("YYYY-MM-DD");
    bool inclusiveEnd = false;
    Excludes excludes;
    int section = -1;
};

// The identifiers after a keyword that name tasks.
QList<qsizetype> references(const QString &text, const QHash<QString, qsizetype> &ids)
{
    // Words that name no task are skipped, so "after a b" with only b known waits for b alone. An
    // empty result means that no word was known, and resolve then uses a fallback instead of
    // waiting.
    QList<qsizetype> found;
    for (const QString &id : text.split(u' ', Qt::SkipEmptyParts))
        if (const auto position = ids.constFind(id); position != ids.constEnd())
            found.append(*position);
    return found;
}

// Schedules by repeated passes, as a task may refer to one listed after it. If A is "after b" and
// b, listed next, has its own date, the first pass settles b and the second settles A. Tasks that
// wait on each other in a circle, or on themselves, never settle and keep no end.
void resolve(Chart &chart, const QString &dateFormat, const Excludes &excludes, bool inclusiveEnd)
{
    const DateParser parser(dateFormat);
    QHash<QString, qsizetype> ids;
    // With a duplicate identifier the later task replaces the earlier one as the target of
    // references.
    for (qsizetype i = 0; i < chart.tasks.size(); ++i)
        if (chart.tasks[i].id)
            ids.insert(*chart.tasks[i].id, i);

    QList<Task> &tasks = chart.tasks;
    const qsizetype passes = std::min<qsizetype>(tasks.size(), 50);
    for (qsizetype pass = 0; pass <= passes; ++pass) {
        bool changed = false;
        for (qsizetype i = 0; i < tasks.size(); ++i) {
            Task &task = tasks[i];
            if (task.end)
                continue;
            // The end of the task listed just before, which is absent for the first task and while
            // that neighbour is still waiting.
            const std::optional<Instant> previousEnd = i > 0 ? tasks[i - 1].end : std::nullopt;

            std::optional<Instant> start;
            if (!task.startSpec) {
                start = previousEnd;
            } else if (task.startSpec->toLower().startsWith(u"after ")) {
                const QList<qsizetype> refs = references(task.startSpec->mid(6), ids);
                if (refs.isEmpty()) {
                    start = previousEnd;
                } else if (std::all_of(refs.begin(), refs.end(), [&](qsizetype r) { return tasks[r].end.has_value(); })) {
                    // The task starts when the last of its predecessors ends, so the latest end is
                    // taken. Until all of them have an end the start stays absent and a later pass
                    // tries again.
                    start = *tasks[refs.first()].end;
                    for (qsizetype r : refs)
                        start = std::max(*start, *tasks[r].end);
                }
            } else {
                start = parser.date(*task.startSpec);
                if (!start)
                    start = previousEnd;
            }

            std::optional<Instant> end;
            if (start) {
                if (task.endSpec.toLower().startsWith(u"until ")) {
                    const QList<qsizetype> refs = references(task.endSpec.mid(6), ids);
                    if (refs.isEmpty()) {
                        end = start;
                    } else if (std::all_of(refs.begin(), refs.end(), [&](qsizetype r) { return tasks[r].start.has_value(); })) {
                        // "until" ends the task at the earliest start among the named tasks. Those
                        // need only a start here, not an end.
                        end = *tasks[refs.first()].start;
                        for (qsizetype r : refs)
                            end = std::min(*end, *tasks[r].start);
                    }
                } else if (const auto span = Span::read(task.endSpec)) {
                    end = span->added(*start, excludes);
                } else if (const auto date = parser.date(task.endSpec)) {
                    // With inclusive ends a written end date counts as a whole day, so 2024-01-10
                    // ends the bar at the start of 2024-01-11. Durations are not lengthened.
                    end = inclusiveEnd ? adding(*date, CalendarUnit::day, 1).value_or(*date) : *date;
                } else {
                    end = start;
                }
                // Keeps end from falling before start, which a written end date or an "until"
                // could otherwise cause. Such a task gets zero length.
                if (end && *end < *start)
                    end = start;
            }
            // Finished tasks were skipped above, so having an end here is progress in itself. A
            // new start counts too, because an "until" elsewhere may be waiting for it.
            if (start != task.start || end)
                changed = true;
            task.start = start;
            task.end = end;
        }
        if (!changed)
            break;
    }
}

// Splits "name : tags, id, start, end" at the first colon, so times such as 12:30 in the data stay
// whole. "Build : done, a1, 2024-01-01, 3d" gives the tag "done", the id "a1", a start and a
// duration. Past the task limit, further tasks are ignored.
void readTask(Chart &chart, const QString &line, int section)
{
    const qsizetype colon = line.indexOf(u':');
    if (colon < 0 || chart.tasks.size() >= maximumTasks)
        return;
    Task task;
    task.name = MermaidFlowchart::clean(trimmedSpacesAndTabs(line.left(colon)));
    QStringList items;
    for (const QString &piece : line.mid(colon + 1).split(u',', Qt::SkipEmptyParts))
        items.append(trimmedSpacesAndTabs(piece));
    static const QStringList tagWords{QStringLiteral("done"), QStringLiteral("active"), QStringLiteral("crit"),
                                      QStringLiteral("milestone"), QStringLiteral("vert")};
    // Only leading words are taken as tags. The first other item ends them, and what follows is
    // read by position.
    while (!items.isEmpty() && tagWords.contains(items.first().toLower()))
        task.tags.insert(items.takeFirst().toLower());
    // Vertical markers are not drawn.
    if (task.tags.contains(QStringLiteral("vert")))
        return;
    // Splitting dropped only pieces without characters. Pieces made of blanks became empty by
    // trimming and must go too, or they would shift the positions the switch relies on.
    items.removeAll(QString());
    switch (items.size()) {
    case 0:
        if (!task.tags.contains(QStringLiteral("milestone")))
            return;
        // A milestone may come without dates; it then has zero length and starts where the
        // previous task ends.
        task.endSpec = QStringLiteral("0d");
        break;
    case 1:
        task.endSpec = items[0];
        break;
    case 2:
        task.startSpec = items[0];
        task.endSpec = items[1];
        break;
    default:
        task.id = items[0];
        task.startSpec = items[1];
        task.endSpec = items[2];
        break;
    }
    task.section = section;
    chart.tasks.append(task);
}

} // namespace

std::optional<Chart> MermaidGantt::parse(const QStringList &lines)
{
    Chart chart;
    ReadState state;
    // Matched as prefixes of the lower-cased line. The trailing space in some entries keeps a task
    // called "Clicker" from being taken for a "click" statement.
    static const QStringList ignored{QStringLiteral("todaymarker"), QStringLiteral("includes "), QStringLiteral("weekday "),
                                     QStringLiteral("acctitle"),    QStringLiteral("accdescr"),  QStringLiteral("click "),
                                     QStringLiteral("displaymode"), QStringLiteral("topaxis"),   QStringLiteral("weekend ")};
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = trimmedSpacesAndTabs(lines[i]);
        if (line.isEmpty() || line.startsWith(u"%%"))
            continue;
        const QString lower = line.toLower();
        // Takes the text from the original line, not the lower-cased one, because case matters in
        // titles and in date formats. The argument is the keyword's length with its space.
        const auto rest = [&](qsizetype keyword) { return trimmedSpacesAndTabs(QStringView(line).mid(keyword)); };
        if (lower.startsWith(u"title ")) {
            chart.title = rest(6);
        } else if (lower.startsWith(u"dateformat ")) {
            state.dateFormat = rest(11);
        } else if (lower.startsWith(u"axisformat ")) {
            chart.axisFormat = rest(11);
        } else if (lower.startsWith(u"tickinterval ")) {
            chart.tick = tickInterval(rest(13));
        } else if (lower.startsWith(u"excludes ")) {
            state.excludes.add(rest(9));
        } else if (lower == u"inclusiveenddates") {
            state.inclusiveEnd = true;
        } else if (lower.startsWith(u"section ")) {
            chart.sections.append(rest(8));
            state.section = int(chart.sections.size() - 1);
        } else if (std::none_of(ignored.begin(), ignored.end(), [&](const QString &word) { return lower.startsWith(word); })) {
            readTask(chart, line, state.section);
        }
    }
    if (chart.tasks.isEmpty())
        return std::nullopt;
    resolve(chart, state.dateFormat, state.excludes, state.inclusiveEnd);
    // Removal must wait until resolve is done, since references hold positions in this list.
    // Section indexes stay valid because sections are not removed.
    chart.tasks.removeIf([](const Task &task) { return !task.start || !task.end; });
    if (chart.tasks.isEmpty())
        return std::nullopt;
    return chart;
}
