#pragma once

#include <QString>
#include <QStringList>

// About 1 MB of prose paragraphs with `objects` tables, display equations and images spread
// evenly through it: the long note of the writing view's benchmarks.
inline QString richNote(int objects)
{
    const QString prose = QStringLiteral("Words of prose that run on for a while, as a paragraph of a long note would do. ");
    const QStringList rich = {QStringLiteral("| a | b |\n|---|---|\n| 1 | 2 |\n"), QStringLiteral("$$\nx^2 + y^2\n$$\n"),
                              QStringLiteral("![figure](figure.png)\n")};
    QString note;
    const qsizetype perGap = 1'000'000 / objects;
    for (int i = 0; i < objects; ++i) {
        while (note.size() < perGap * (i + 1) - 60)
            note += prose;
        note += QStringLiteral("\n\n") + rich.at(i % rich.size()) + u'\n';
    }
    return note;
}
