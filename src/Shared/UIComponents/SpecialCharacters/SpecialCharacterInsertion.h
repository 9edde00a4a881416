#pragma once

#include <QString>
#include <optional>

class QWidget;

// A widget that is not one of the known text editors but still takes palette insertions.
class SpecialCharacterInsertionTarget {
public:
    virtual ~SpecialCharacterInsertionTarget() = default;
    // Inserts `entry` at the insertion point or over the selection; true when it did.
    virtual bool insertSpecialCharacter(const QString &entry) = 0;
    // The selected text, nothing without a selection.
    virtual std::optional<QString> selectedTextForSpecialCharacters() const = 0;
};

// Finding the document window the palette writes into, and reaching its text editor through the
// focus widget and its parents.
namespace SpecialCharacterInsertion {

// The process-wide main window the shell names; by default the most recently active top-level
// window. Setting null returns to the default.
QWidget *mainWindow();
void setMainWindow(QWidget *window);

// Tool and popup windows: floating palettes and the like never receive insertions.
bool isPanel(const QWidget *window);

// The main window unless it is `excluding` or a panel, else the active window on the same terms.
QWidget *targetWindow(QWidget *excluding);

// Walks from the window's focus widget up to the window: an insertion target answers, a text
// editor inserts when editable (as typed text, undoable) and refuses when read-only, reaching
// the window refuses.
bool insert(const QString &entry, QWidget *window);

// The same walk: the selected text of the first target or text editor, nothing when it has no
// (or an empty) selection.
std::optional<QString> selectedText(QWidget *window);

} // namespace SpecialCharacterInsertion
