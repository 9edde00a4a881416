/*
 * Times two table edits on text built before the loop: a move to the next cell in a large Markdown
 * table and a paste of tab-separated cells into a note. The results are only handed to the
 * benchmark library, so every pass works on the same input.
 */
#include "TovelCore/Editing/MarkdownTableEditing.h"
#include "TovelCore/Editing/SpreadsheetTablePaste.h"

#include <benchmark/benchmark.h>

// Tab re-renders the whole table on every press, so the cost grows with the table.
static void BM_TableTabLargeTable(benchmark::State &state)
{
    QStringList lines = {QStringList(10, QStringLiteral("head")).join(QLatin1String(" | ")),
                         QStringList(10, QStringLiteral("---")).join(QLatin1String(" | "))};
    for (int r = 0; r < 1000; ++r) {
        QStringList cells;
        for (int c = 0; c < 10; ++c)
            cells.append(QStringLiteral("r%1c%2").arg(r).arg(c));
        lines.append(cells.join(QLatin1String(" | ")));
    }
    const QString text = QStringLiteral("Intro line\n\n") + lines.join(u'\n') + QStringLiteral("\n\nAfter.");
    const qsizetype caret = text.indexOf(QStringLiteral("r500c3"));
    for (auto _ : state)
        benchmark::DoNotOptimize(MarkdownTableEditing::apply(MarkdownTableEditing::Move::nextCell, text, {caret, 0}));
}
BENCHMARK(BM_TableTabLargeTable)->Unit(benchmark::kMillisecond);

// The largest paste that is still taken for a table: 10,000 cells.
static void BM_SpreadsheetPaste10000Cells(benchmark::State &state)
{
    QStringList rows;
    for (int r = 0; r < 1000; ++r) {
        QStringList cells;
        // Column 3 holds a tab inside quotes: cut at every tab, a row would give 11 pieces instead
        // of 10. The other cells carry a pipe, which is also Markdown's column separator.
        for (int c = 0; c < 10; ++c)
            cells.append(c == 3 ? QStringLiteral("\"quoted\tcell %1\"").arg(r) : QStringLiteral("value %1|%2").arg(r).arg(c));
        rows.append(cells.join(u'\t'));
    }
    const QString pasted = rows.join(u'\n');
    // Offset 19 is just past the 18 characters of the first sentence and its newline, on the blank
    // line.
    const QString note = QStringLiteral("Some prose before.\n\nAnd after.");
    for (auto _ : state)
        benchmark::DoNotOptimize(SpreadsheetTablePaste::edit(pasted, note, {19, 0}));
}
BENCHMARK(BM_SpreadsheetPaste10000Cells)->Unit(benchmark::kMillisecond);
