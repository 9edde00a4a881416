#pragma once

#include "Shared/MermaidReading/MermaidScene.h"
#include "Shared/MermaidReading/MermaidStyle.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Timelines: a row of period columns over an arrowed axis, each period's events stacked below it,
// optionally grouped into tinted sections under a bold title.
namespace MermaidTimeline {

inline constexpr qsizetype maximumPeriods = 300;
// Events taken from a period's own line; continuation lines add more without a cap.
inline constexpr qsizetype maximumLineEvents = 200;

struct Period {
    QString title;
    QStringList events;
    // The index of the section the period belongs to.
    std::optional<int> section;

    friend bool operator==(const Period &, const Period &) = default;
};

struct Chart {
    std::optional<QString> title;
    QStringList sections;
    QList<Period> periods;

    friend bool operator==(const Chart &, const Chart &) = default;
};

// The line cut at every colon that ends the text or is followed by white space, each piece
// cleaned; at least one piece.
QStringList split(const QString &line);

// The chart of the cleaned lines (header first); absent when no period was read.
std::optional<Chart> parse(const QStringList &lines);

// The picture of the cleaned lines; absent when no period was read. Reads only the style's font
// size.
std::optional<MermaidScene> scene(const QStringList &lines, const MermaidStyle &style);

} // namespace MermaidTimeline
