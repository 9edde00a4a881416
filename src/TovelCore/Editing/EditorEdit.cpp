/*
 * Reduces a before and an after text to one replacement, and prints an edit on one line with its
 * range, new text and selection.
 */
#include "TovelCore/Editing/EditorEdit.h"

#include "TovelCore/Editing/MinimalEdit.h"

#include <ostream>

std::optional<EditorEdit> EditorEdit::between(const QString &before, const QString &after, TextRange selection)
{
    const MinimalEdit::Change change = MinimalEdit::change(before, after);
    // Equal texts yield nothing even if `selection` differs, so a pure caret move is not reported.
    if (change.isEmpty())
        return std::nullopt;
    return EditorEdit{change.range, change.replacement, selection};
}

void PrintTo(const EditorEdit &edit, std::ostream *os)
{
    *os << "EditorEdit{(" << edit.range.location << ", " << edit.range.length << ") \""
        << edit.replacement.toStdString() << "\" sel (" << edit.selection.location << ", "
        << edit.selection.length << ")}";
}
