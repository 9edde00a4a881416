/*
 * Maps each table command to its stored name, its menu title and its effect on the table at the
 * caret. groups() is the source of the command list: allCases() flattens it and fromRawValue()
 * searches the result. apply() hands the four moves to MarkdownTableEditing::reorder and the
 * others to MarkdownTableEditing::edit, with one function that picks a cell and one that changes
 * the table. Rows count from the header as 0 here, while MarkdownTable counts body rows only, so
 * body row n has index n - 1 there.
 */
#include "TovelCore/Editing/MarkdownTableCommand.h"

namespace MarkdownTableCommands {

using MarkdownTableEditing::Cell;

// These strings are also looked up by reorder() and fromRawValue(), so renaming one changes more
// than its spelling. The switch has no default, which lets a compiler warn when a new command is
// not handled.
QString rawValue(MarkdownTableCommand command)
{
    switch (command) {
    case MarkdownTableCommand::rowAbove:
        return QStringLiteral("rowAbove");
    case MarkdownTableCommand::rowBelow:
        return QStringLiteral("rowBelow");
    case MarkdownTableCommand::deleteRow:
        return QStringLiteral("deleteRow");
    case MarkdownTableCommand::moveRowUp:
        return QStringLiteral("moveRowUp");
    case MarkdownTableCommand::moveRowDown:
        return QStringLiteral("moveRowDown");
    case MarkdownTableCommand::columnLeft:
        return QStringLiteral("columnLeft");
    case MarkdownTableCommand::columnRight:
        return QStringLiteral("columnRight");
    case MarkdownTableCommand::deleteColumn:
        return QStringLiteral("deleteColumn");
    case MarkdownTableCommand::moveColumnLeft:
        return QStringLiteral("moveColumnLeft");
    case MarkdownTableCommand::moveColumnRight:
        return QStringLiteral("moveColumnRight");
    case MarkdownTableCommand::alignLeft:
        return QStringLiteral("alignLeft");
    case MarkdownTableCommand::alignCentre:
        return QStringLiteral("alignCentre");
    case MarkdownTableCommand::alignRight:
        return QStringLiteral("alignRight");
    case MarkdownTableCommand::alignNone:
        return QStringLiteral("alignNone");
    }
    return QString();
}

// The match is exact, including case; an unknown or empty name gives an absent result.
std::optional<MarkdownTableCommand> fromRawValue(const QString &raw)
{
    for (MarkdownTableCommand command : allCases()) {
        if (rawValue(command) == raw)
            return command;
    }
    return std::nullopt;
}

// A command left out of groups() would be missing here too, and fromRawValue() could then no
// longer find it.
QList<MarkdownTableCommand> allCases()
{
    QList<MarkdownTableCommand> all;
    for (const auto &group : groups())
        all += group;
    return all;
}

QString title(MarkdownTableCommand command)
{
    switch (command) {
    case MarkdownTableCommand::rowAbove:
        return QStringLiteral("Insert Row Above");
    case MarkdownTableCommand::rowBelow:
        return QStringLiteral("Insert Row Below");
    case MarkdownTableCommand::deleteRow:
        return QStringLiteral("Delete Row");
    case MarkdownTableCommand::moveRowUp:
        return QStringLiteral("Move Row Up");
    case MarkdownTableCommand::moveRowDown:
        return QStringLiteral("Move Row Down");
    case MarkdownTableCommand::columnLeft:
        return QStringLiteral("Insert Column Left");
    case MarkdownTableCommand::columnRight:
        return QStringLiteral("Insert Column Right");
    case MarkdownTableCommand::deleteColumn:
        return QStringLiteral("Delete Column");
    case MarkdownTableCommand::moveColumnLeft:
        return QStringLiteral("Move Column Left");
    case MarkdownTableCommand::moveColumnRight:
        return QStringLiteral("Move Column Right");
    case MarkdownTableCommand::alignLeft:
        return QStringLiteral("Align Column Left");
    case MarkdownTableCommand::alignCentre:
        return QStringLiteral("Align Column Centre");
    case MarkdownTableCommand::alignRight:
        return QStringLiteral("Align Column Right");
    case MarkdownTableCommand::alignNone:
        return QStringLiteral("Remove Column Alignment");
    }
    return QString();
}

QList<QList<MarkdownTableCommand>> groups()
{
    using C = MarkdownTableCommand;
    return {
        {C::rowAbove, C::rowBelow, C::deleteRow, C::moveRowUp, C::moveRowDown},
        {C::columnLeft, C::columnRight, C::deleteColumn, C::moveColumnLeft, C::moveColumnRight},
        {C::alignLeft, C::alignCentre, C::alignRight, C::alignNone},
    };
}

// Works by shared names: the raw values of the move commands must equal those MarkdownTableEditing
// uses for its reorders. If one differed, apply() would fall through to its switch and return
// nothing for that move.
std::optional<MarkdownTableEditing::Reorder> reorder(MarkdownTableCommand command)
{
    return MarkdownTableEditing::reorderFromRawValue(rawValue(command));
}

std::optional<MarkdownTableEditing::Result> apply(MarkdownTableCommand command, const QString &text, TextRange selection)
{
    // Moves have to be taken first, because the switch below has no action for them.
    if (const auto move = reorder(command))
        return MarkdownTableEditing::reorder(*move, text, selection);

    // Picks the cell with the caret's own row and column. After an insertion above or to the left,
    // that position belongs to the new row or column.
    const auto same = [](qsizetype row, qsizetype column) { return Cell{row, column}; };
    const auto align = [&](MarkdownTable::Alignment alignment) {
        return MarkdownTableEditing::edit(text, selection, same, [alignment](MarkdownTable &table, qsizetype, qsizetype column) {
            table.setAlignment(alignment, column);
        });
    };
    switch (command) {
    case MarkdownTableCommand::rowAbove:
        return MarkdownTableEditing::edit(text, selection, same, [](MarkdownTable &table, qsizetype row, qsizetype) {
            // From row 2 the new row gets body index 1 and so becomes row 2 itself. The header has
            // no row above it, so from row 0 the clamp inserts directly below the header.
            table.insertRow(std::max<qsizetype>(row - 1, 0));
        });
    case MarkdownTableCommand::rowBelow:
        return MarkdownTableEditing::edit(
            text, selection, [](qsizetype row, qsizetype column) { return Cell{row + 1, column}; },
            [](MarkdownTable &table, qsizetype row, qsizetype) { table.insertRow(row); });
    case MarkdownTableCommand::deleteRow:
        return MarkdownTableEditing::edit(text, selection, same, [](MarkdownTable &table, qsizetype row, qsizetype) {
            // Row 0 is the header, which cannot be deleted; the table is then left unchanged.
            if (row >= 1)
                table.deleteRow(row - 1);
        });
    case MarkdownTableCommand::columnLeft:
        return MarkdownTableEditing::edit(text, selection, same, [](MarkdownTable &table, qsizetype, qsizetype column) {
            // Inserting at the caret's column pushes that column to the right.
            table.insertColumn(column);
        });
    case MarkdownTableCommand::columnRight:
        return MarkdownTableEditing::edit(
            text, selection, [](qsizetype row, qsizetype column) { return Cell{row, column + 1}; },
            [](MarkdownTable &table, qsizetype, qsizetype column) { table.insertColumn(column + 1); });
    case MarkdownTableCommand::deleteColumn:
        return MarkdownTableEditing::edit(text, selection, same, [](MarkdownTable &table, qsizetype, qsizetype column) {
            // With a single column left, deleteColumn does nothing.
            table.deleteColumn(column);
        });
    case MarkdownTableCommand::alignLeft:
        return align(MarkdownTable::Alignment::left);
    case MarkdownTableCommand::alignCentre:
        return align(MarkdownTable::Alignment::centre);
    case MarkdownTableCommand::alignRight:
        return align(MarkdownTable::Alignment::right);
    case MarkdownTableCommand::alignNone:
        return align(MarkdownTable::Alignment::none);
    // Reached only if reorder() did not recognise the move; listing the cases keeps the switch
    // complete.
    case MarkdownTableCommand::moveRowUp:
    case MarkdownTableCommand::moveRowDown:
    case MarkdownTableCommand::moveColumnLeft:
    case MarkdownTableCommand::moveColumnRight:
        break;
    }
    return std::nullopt;
}

} // namespace MarkdownTableCommands
