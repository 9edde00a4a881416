#pragma once

#include "TovelCore/Editing/EditorEdit.h"
#include "TovelCore/Editing/MarkdownTable.h"

#include <optional>

// Paste as Table: cells copied from a spreadsheet (tabs between cells, line breaks between rows,
// double quotes around cells with special characters) become a padded pipe table.
namespace SpreadsheetTablePaste {

// Limits beyond which a paste is not taken for a table.
inline constexpr qsizetype maximumCells = 10000;
inline constexpr qsizetype maximumUtf8Bytes = 1000000;

// The table of the pasted text: its first row is the header, every cell escaped for Markdown;
// absent unless it has at least two columns and every row as many cells as the first.
std::optional<MarkdownTable> table(const QString &pasted);

// Replaces the selection by the table, with a blank line on either side where the text around
// it has none; the caret lands at the end of the table's last line.
std::optional<EditorEdit> edit(const QString &pasted, const QString &text, TextRange selection);

} // namespace SpreadsheetTablePaste
