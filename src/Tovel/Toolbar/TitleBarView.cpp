/*
 * Filters a list of notes for a menu, keeping its order.
 */
#include "Tovel/Toolbar/TitleBarView.h"

namespace TitleBarView {

QList<TovelNote> recentMenuNotes(const QList<TovelNote> &notes, const std::optional<QString> &current)
{
    QList<TovelNote> result;
    for (const TovelNote &note : notes) {
        if (current && note.id() == *current)
            continue;
        result.append(note);
        // Checked after appending, so the loop ends with the tenth note taken.
        if (result.size() == recentMenuLimit)
            break;
    }
    return result;
}

} // namespace TitleBarView
