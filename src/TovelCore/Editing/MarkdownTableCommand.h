#pragma once

#include "TovelCore/Editing/MarkdownTableEditing.h"

#include <QList>
#include <QString>
#include <optional>

// The table commands of the menus, with their titles and grouping, applied at the caret.
enum class MarkdownTableCommand {
    rowAbove,
    rowBelow,
    deleteRow,
    moveRowUp,
    moveRowDown,
    columnLeft,
    columnRight,
    deleteColumn,
    moveColumnLeft,
    moveColumnRight,
    alignLeft,
    alignCentre,
    alignRight,
    alignNone,
};

namespace MarkdownTableCommands {

QString rawValue(MarkdownTableCommand command);
std::optional<MarkdownTableCommand> fromRawValue(const QString &raw);
QList<MarkdownTableCommand> allCases();
// The menu title.
QString title(MarkdownTableCommand command);
// Rows, columns and alignment, in menu order.
QList<QList<MarkdownTableCommand>> groups();
// The reorder of the four move commands; absent for the others.
std::optional<MarkdownTableEditing::Reorder> reorder(MarkdownTableCommand command);
std::optional<MarkdownTableEditing::Result> apply(MarkdownTableCommand command, const QString &text, TextRange selection);

} // namespace MarkdownTableCommands
