#pragma once

#include "Shared/MermaidReading/MermaidScene.h"
#include "Shared/MermaidReading/MermaidStyle.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// User journeys: a row of task columns with their actors' dots, an actor legend on the left and a
// score track of faces whose height, colour and mouth follow each task's score.
namespace MermaidJourney {

inline constexpr qsizetype maximumTasks = 300;

struct Task {
    QString name;
    // 1 to 5.
    int score = 1;
    QStringList actors;
    // The index of the task's section.
    std::optional<int> section;

    friend bool operator==(const Task &, const Task &) = default;
};

struct Chart {
    std::optional<QString> title;
    QStringList sections;
    QList<Task> tasks;

    friend bool operator==(const Chart &, const Chart &) = default;
};

// The chart of the cleaned lines (header first); absent when no task was read.
std::optional<Chart> parse(const QStringList &lines);

// The picture of the cleaned lines; absent when no task was read. Reads only the style's font
// size.
std::optional<MermaidScene> scene(const QStringList &lines, const MermaidStyle &style);

} // namespace MermaidJourney
