#pragma once

#include "TovelCore/Editing/EditorEdit.h"
#include "TovelCore/Editing/ParagraphEditing.h"

#include <QString>
#include <optional>

class Pasteboard;
class QKeyEvent;
class QWidget;
class TextView;

// The editing layer the editor's text views share: applying a command's edit as an ordinary
// undoable user edit, the list and paragraph keys, and the paste and link primitives. Each asks
// the view's permission first and changes nothing on refusal; each returns whether it changed the
// text (or handled the key).
namespace EditorEditing {

// Replaces the edit's range and selects its selection, as one undo step when `breakUndoCoalescing`
// (else it may join the typing before it), named `actionName` when given.
bool apply(TextView &view, const EditorEdit &edit, const std::optional<QString> &actionName, bool breakUndoCoalescing = true);
// Return ("insertNewline:"), Tab, Backtab and Backspace by the list rules. `blocks`, when the view
// knows them, are whole blocks around the caret (see ListEditing::edit()), which the rules read
// instead of the whole text.
bool handleListKey(TextView &view, const QString &selector, std::optional<TextRange> blocks = std::nullopt);
// Return, the line break and the deletions by the paragraph rules; only in an editable view
// without input-method text. `freshStart` is what the view knows of its blocks (see
// ParagraphEditing::returnKey()).
bool handleParagraphKey(TextView &view, const QString &selector, ParagraphEditing::Rule rule = ParagraphEditing::Rule::prose,
                        bool lineBreak = false, qsizetype freshStart = 0);
// Plain text with single line breaks pasted as paragraphs (blank lines between), where the caret
// writes paragraphs. Declines content copied as rendered source.
bool pasteParagraphs(TextView &view, const Pasteboard *pasteboard = nullptr);
// One address pasted over a selection becomes a Markdown link with the selection as its text.
bool pasteMarkdownLink(TextView &view, const Pasteboard *pasteboard = nullptr);
// Spreadsheet cells become a Markdown table.
bool pasteSpreadsheetTable(TextView &view);
void insertMarkdownLink(TextView &view);

} // namespace EditorEditing

// A text view that takes the manual line break as "insertLineBreak:". A marker: no members.
class ParagraphKeyAccepting {
public:
    virtual ~ParagraphKeyAccepting() = default;
};

// The manual line-break key and the Line Break menu command.
namespace ParagraphKeys {

// The paragraph rule's edit for a key's command; none for a command the rules don't cover.
std::optional<EditorEdit> edit(const QString &selector, const QString &text, TextRange selection, ParagraphEditing::Rule rule,
                               bool lineBreak, qsizetype freshStart = 0);
// Return or keypad Enter pressed with exactly Shift among Shift, Ctrl, Alt and Meta.
bool isLineBreak(const QKeyEvent *event);
// Return or keypad Enter pressed with exactly Shift or exactly Meta.
bool isTheKey(const QKeyEvent *event);
// Sends "insertLineBreak:" to a focused view that takes it and reports true. Otherwise, while
// `currentEvent` is the line-break key, a plain Return goes to the focused widget; reports false.
bool performMenuLineBreak(QWidget *window, const QKeyEvent *currentEvent);

} // namespace ParagraphKeys
