#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Nesting and un-nesting one list-item line. Nesting makes an item the child of the item above:
// its marker starts where that item's content starts. Moving out puts the item at its parent's
// indentation with a marker of the parent's kind.
//
// Works on the text split at line feeds; indentation widths count characters (a tab is one).
namespace ListIndentation {

struct Marker {
    QString indent; // the spaces and tabs before the marker
    QString text;   // the marker with the blanks after it, e.g. "- " or "12.  "
    friend bool operator==(const Marker &, const Marker &) = default;
};

enum class BackspaceOutcome { outdent, removeMarker };

// The list marker of a line (a task box is not part of it).
std::optional<Marker> marker(const QString &of);
// The line without its indentation and marker; absent when it is no list item.
std::optional<QString> markerRemoved(const QString &from);
// The nearest item above `line` (back to `earliestLine`) at the same or a lesser indentation.
std::optional<Marker> parent(qsizetype of, const QStringList &lines, qsizetype earliestLine = 0);
// The lines with the item on `line` nested under the item above; absent when it cannot be.
std::optional<QStringList> indented(const QStringList &lines, qsizetype line);
// The lines with the item on `line` moved one level out; absent for a top-level item.
std::optional<QStringList> outdented(const QStringList &lines, qsizetype line);
// What Backspace does with the caret at `column`: only right after the marker does it act.
std::optional<BackspaceOutcome> backspace(const QStringList &lines, qsizetype line, qsizetype column);

} // namespace ListIndentation
