#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Keeps the numbers of an ordered list consecutive after an edit. Conservative: a list is
// renumbered only when its items other than the edited one were consecutive before the edit, so
// lists numbered otherwise (all "1.", say) stay exactly as written.
//
// Works on the text split at line feeds; a carriage return ending a line is ordinary text.
namespace OrderedListRenumbering {

struct Item {
    qsizetype line = 0; // index of the item's line
    QString indent;     // the spaces and tabs before the number
    qint64 number = 0;
    QChar delimiter;    // "." or ")"
    QString rest;       // the line after the marker and the blanks that follow it

    friend bool operator==(const Item &, const Item &) = default;
};

// ASCII decimal digits read as a 64-bit number; absent for other characters (digits of another
// script included), for no digits and for numbers that do not fit.
std::optional<qint64> decimalValue(QStringView digits);

// The ordered item on a line; absent outside the lines, for other lines, and for numbers that
// do not fit 64 bits.
std::optional<Item> item(qsizetype at, const QStringList &lines);
// The items of the list level holding `line`, in line order; empty when the line is no ordered item.
QList<Item> run(qsizetype containing, const QStringList &lines);
// All the lines with the run around `around` renumbered, or absent when nothing needs to change
// (or when a number would pass the largest 64-bit integer).
std::optional<QStringList> renumbered(const QStringList &lines, qsizetype around, std::optional<qsizetype> editedLine);

} // namespace OrderedListRenumbering
