#pragma once

#include "TovelCore/Editing/BlockFormat.h"
#include "TovelCore/Support/TextRange.h"

#include <QString>
#include <optional>

// Gives the lines of a selection a block format, inserts code blocks, dividers and sized tables,
// and reports the block format at the caret. Every operation takes the whole text and a UTF-16
// selection and returns the new text; lines are split at "\n", a "\r" before it staying part of
// its line. A selection outside the text is clamped into it.
namespace BlockFormatCommand {

enum class Mode { set, toggle };

struct Result {
    QString text;          // the whole text after the command
    TextRange selection;   // the selection to set, in the new text
    TextRange editedRange; // the range of the old text that was replaced
    QString replacement;   // the text that replaced it

    friend bool operator==(const Result &, const Result &) = default;
};

struct TableTemplate {
    QString text;
    TextRange selected; // the first column's name
};

Result apply(BlockFormat format, const QString &text, TextRange selection, Mode mode = Mode::set);
Result insertTable(int columns, int rows, const QString &text, TextRange selection);
TableTemplate tableTemplate(int columns, int rows);
// The line feeds to insert before a block at `offset` so that it stands after a blank line.
QString blockGap(qsizetype offset, const QString &text);

std::optional<BlockFormat> currentFormat(const QString &text, TextRange selection);
bool isActive(BlockFormat format, const QString &text, TextRange selection);

// One line without its block prefix (its leading spaces stay).
QString stripped(const QString &line);
// One line with `format`'s prefix in place of its own.
QString setting(BlockFormat format, const QString &line);
// The UTF-16 length of a line's leading spaces and block marks, quotes nesting.
qsizetype prefixLength(const QString &line);

} // namespace BlockFormatCommand

void PrintTo(const BlockFormatCommand::Result &result, std::ostream *os);
