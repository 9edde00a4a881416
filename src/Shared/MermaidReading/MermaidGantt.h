#pragma once

#include "Shared/MermaidReading/MermaidGanttDates.h"
#include "Shared/MermaidReading/MermaidScene.h"
#include "Shared/MermaidReading/MermaidStyle.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// Gantt charts: tasks in sections, scheduled on the calendar, drawn as bars on a time axis.
namespace MermaidGantt {

inline constexpr qsizetype maximumTasks = 1000;

// A tick interval: a calendar unit and a step in it.
using Tick = std::pair<CalendarUnit, qint64>;

struct Task {
    // The cleaned label.
    QString name;
    std::optional<QString> id;
    // Index into the chart's sections; -1 before the first section.
    int section = -1;
    // Lower-cased: "done", "active", "crit", "milestone".
    QSet<QString> tags;
    // As written: a date, "after …", or absent.
    std::optional<QString> startSpec;
    // As written: a date, a duration or "until …".
    QString endSpec;
    std::optional<Instant> start;
    std::optional<Instant> end;

    friend bool operator==(const Task &, const Task &) = default;
};

struct Chart {
    std::optional<QString> title;
    QStringList sections;
    QList<Task> tasks;
    // The axis label format as written.
    std::optional<QString> axisFormat;
    std::optional<Tick> tick;

    friend bool operator==(const Chart &, const Chart &) = default;
};

// The scheduled chart of the cleaned lines (header first): every task keeps concrete start and
// end instants. Absent when no task survives scheduling.
std::optional<Chart> parse(const QStringList &lines);

// The drawn chart, or absent when there is no chart (or, for instants too large to place, when
// the drawing would hold coordinates that are not numbers).
std::optional<MermaidScene> scene(const QStringList &lines, const MermaidStyle &style);

// The unit and step of a "tickInterval" value, or absent.
std::optional<Tick> tickInterval(const QString &text);
// The tick instants from `from` to `to`: the first of the automatic intervals that gives at
// most `maximum` ticks, or the fixed one; at most 200.
QList<Instant> tickDates(Instant from, Instant to, std::optional<Tick> fixed, int maximum);
// An axis label from "%" tokens.
QString format(Instant instant, const QString &pattern);

} // namespace MermaidGantt
