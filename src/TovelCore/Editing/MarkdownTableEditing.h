#pragma once

#include "TovelCore/Editing/MarkdownTable.h"
#include "TovelCore/Support/TextRange.h"

#include <QSet>
#include <QString>
#include <functional>
#include <optional>

// Moving the caret through a pipe table and changing its structure. Every step re-renders the
// whole table padded (so Tab, Shift-Tab and Return also line it up) and answers the note's whole
// new text with the selection on the landing cell's text; nothing when the caret is not in a
// table.
//
// The caret's place is (row, column): row 0 is the header, and the delimiter line counts as the
// header too; body row k (from 0) is row k + 1.
namespace MarkdownTableEditing {

enum class Move { nextCell, previousCell, nextRow };

enum class Reorder { moveRowUp, moveRowDown, moveColumnLeft, moveColumnRight };
QString rawValue(Reorder reorder);
std::optional<Reorder> reorderFromRawValue(const QString &raw);
QList<Reorder> allReorders();

struct Result {
    QString text;
    TextRange selection;

    friend bool operator==(const Result &, const Result &) = default;
};

struct Cell {
    qsizetype row = 0;
    qsizetype column = 0;

    friend bool operator==(const Cell &, const Cell &) = default;
};

using Change = std::function<void(MarkdownTable &table, qsizetype row, qsizetype column)>;
// Given the caret's cell before the change, where the selection lands after it.
using Landing = std::function<Cell(qsizetype row, qsizetype column)>;

// Tab, Shift-Tab and Return.
std::optional<Result> apply(Move move, const QString &text, TextRange selection);
// Re-pads the table and selects the caret's cell.
std::optional<Result> format(const QString &text, TextRange selection);
std::optional<Result> edit(const QString &text, TextRange selection, const Change &change);
std::optional<Result> edit(const QString &text, TextRange selection, const Landing &landing, const Change &change);
// Moves the caret's row or column by one place; nothing when it cannot move.
std::optional<Result> reorder(Reorder reorder, const QString &text, TextRange selection);
// The reorders possible at the caret; absent when the caret is not in a table.
std::optional<QSet<Reorder>> availableReorders(const QString &text, TextRange selection);

// The column of a caret `caretOffset` units into `line`.
qsizetype cellIndex(const QString &line, qsizetype caretOffset, qsizetype columnCount);

} // namespace MarkdownTableEditing
