/*
 * Turns key commands, pastes and link insertion into edits of a text view. The rules that decide
 * an edit take the text and the selection and return a replacement with the selection to follow,
 * or nothing if they do not apply. The edits then pass through one shared tail that asks the view,
 * replaces, notifies and selects, in that order. The bool results tell the caller whether the edit
 * was made. The last functions recognise Return with modifiers and route a menu's line break to
 * the focused widget.
 */
#include "TovelEditorKit/EditorEditing.h"

#include "TovelCore/Editing/ListEditing.h"
#include "TovelCore/Editing/SpreadsheetTablePaste.h"
#include "TovelCore/Markdown/LinkPaste.h"
#include "TovelEditorKit/EditorPasteboard.h"
#include "TovelText/Pasteboard.h"
#include "TovelText/TextView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QUndoStack>
#include <QWidget>

namespace {

// Replace, close the bracket, select: the common tail of every edit here. False on refusal.
bool replaceBracketed(TextView &view, const EditorEdit &edit)
{
    // Two clamps are needed against two sizes: this one fits the range to the text as it stands,
    // while the one for the selection runs after the replacement, because that selection counts in
    // the new text.
    const TextRange range = edit.range.clamped(view.string().size());
    if (!view.shouldChangeTextInRange(range, edit.replacement))
        return false;
    view.replaceCharacters(range, edit.replacement);
    view.didChangeText();
    view.setSelectedRange(edit.selection.clamped(view.string().size()));
    return true;
}

bool applyBroken(TextView &view, const std::optional<EditorEdit> &edit)
{
    if (!edit)
        return false;
    // Ending the current typing run first gives the edit its own undo step. This comes after the
    // test for an edit, so a key that no rule claims leaves the run whole.
    view.breakUndoCoalescing();
    return replaceBracketed(view, *edit);
}

// Comparisons mask with this set so that other flags do not count. Enter on the number pad carries
// KeypadModifier, and without the mask Shift with that key would not equal ShiftModifier.
constexpr Qt::KeyboardModifiers relevantModifiers = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// Accepts null, so callers can pass on an event they may not have.
bool isReturnPress(const QKeyEvent *event)
{
    return event && event->type() == QEvent::KeyPress && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter);
}

} // namespace

namespace EditorEditing {

bool apply(TextView &view, const EditorEdit &edit, const std::optional<QString> &actionName, bool breakUndoCoalescing)
{
    if (breakUndoCoalescing)
        view.breakUndoCoalescing();
    if (!replaceBracketed(view, edit))
        return false;
    // The name is set after the replacement, so a refused edit leaves the undo action name alone.
    // A view without an undo stack, or with undo turned off, gets no name.
    if (actionName && view.undoStack() && view.allowsUndo())
        view.setUndoActionName(*actionName);
    return true;
}

// Maps four command selectors to list keys; any other returns false before the text is read. A
// mapped key may still yield no edit, which also returns false.
bool handleListKey(TextView &view, const QString &selector, std::optional<TextRange> blocks)
{
    std::optional<ListEditing::Key> key;
    if (selector == u"insertNewline:")
        key = ListEditing::Key::newline;
    else if (selector == u"insertTab:")
        key = ListEditing::Key::indent;
    else if (selector == u"insertBacktab:")
        key = ListEditing::Key::outdent;
    else if (selector == u"deleteBackward:")
        key = ListEditing::Key::backspace;
    if (!key)
        return false;
    // Found before the edit is made: a copy of the text still held then would make the edit copy
    // the whole note.
    const std::optional<EditorEdit> edit = ListEditing::edit(*key, view.string(), view.selectedRange(), blocks);
    return applyBroken(view, edit);
}

bool handleParagraphKey(TextView &view, const QString &selector, ParagraphEditing::Rule rule, bool lineBreak, qsizetype freshStart)
{
    // While an input method is composing, the marked text is provisional and the key belongs to
    // the composition, so no edit is made.
    if (!view.isEditable() || view.hasMarkedText())
        return false;
    const std::optional<EditorEdit> edit = ParagraphKeys::edit(selector, view.string(), view.selectedRange(), rule, lineBreak, freshStart);
    return applyBroken(view, edit);
}

bool pasteParagraphs(TextView &view, const Pasteboard *pasteboard)
{
    // A null pasteboard means the editor's current one.
    const Pasteboard &source = pasteboard ? *pasteboard : EditorPasteboard::current();
    if (!view.isEditable() || view.hasMarkedText())
        return false;
    // This type is tested before plain text, so content that carries both is still declined here.
    if (source.hasType(EditorPasteboard::renderedSourcePasteboardType))
        return false;
    if (!source.hasType(Pasteboard::plainText))
        return false;
    const std::optional<QString> converted = ParagraphEditing::paragraphs(source.string());
    if (!converted)
        return false;
    const QString text = view.string();
    const TextRange selection = view.selectedRange().clamped(text.size());
    // The start of the selection decides whether this place takes paragraphs; where it does not,
    // the paste is left undone.
    if (!ParagraphEditing::writesParagraphs(selection.location, text))
        return false;
    // The selection is replaced and the caret goes after the pasted text: a start of 5 and 12
    // converted units put it at 17.
    return apply(view, {selection, *converted, {selection.location + converted->size(), 0}}, QStringLiteral("Paste"));
}

bool pasteMarkdownLink(TextView &view, const Pasteboard *pasteboard)
{
    if (!view.isEditable())
        return false;
    const Pasteboard &source = pasteboard ? *pasteboard : EditorPasteboard::current();
    // Missing plain text is passed on as no value, which keeps it apart from plain text that is
    // empty.
    const std::optional<QString> pasted =
        source.hasType(Pasteboard::plainText) ? std::optional<QString>(source.string()) : std::nullopt;
    const std::optional<EditorEdit> edit = LinkPaste::edit(pasted, view.selectedRange(), view.string());
    // The edit is dereferenced only once it is known to exist; without one the result is false and
    // the view is untouched.
    return edit && apply(view, *edit, QStringLiteral("Paste"));
}

bool pasteSpreadsheetTable(TextView &view)
{
    if (!view.isEditable())
        return false;
    const Pasteboard &source = EditorPasteboard::current();
    if (!source.hasType(Pasteboard::plainText))
        return false;
    const std::optional<EditorEdit> edit = SpreadsheetTablePaste::edit(source.string(), view.string(), view.selectedRange());
    return edit && apply(view, *edit, QStringLiteral("Paste as Table"));
}

void insertMarkdownLink(TextView &view)
{
    if (!view.isEditable())
        return;
    // There is always an edit to apply here, unlike in the pastes. A refusal by the view goes
    // unreported, as there is no result to return.
    const EditorEdit edit = LinkInsertion::edit(view.string(), view.selectedRange());
    apply(view, edit, QStringLiteral("Insert Link"));
}

} // namespace EditorEditing

namespace ParagraphKeys {

// Chooses the rule for a command without touching a view. The paragraph rule matters for a plain
// Return alone; with `lineBreak` set, Return gives the same edit as the line break command. A
// selector not named here gives no edit.
std::optional<EditorEdit> edit(const QString &selector, const QString &text, TextRange selection, ParagraphEditing::Rule rule,
                               bool lineBreak, qsizetype freshStart)
{
    if (selector == u"insertNewline:")
        return lineBreak ? ParagraphEditing::lineBreak(text, selection, freshStart)
                         : ParagraphEditing::returnKey(text, selection, rule, freshStart);
    if (selector == u"insertLineBreak:")
        return ParagraphEditing::lineBreak(text, selection, freshStart);
    if (selector == u"deleteBackward:")
        return ParagraphEditing::backspace(text, selection, freshStart);
    if (selector == u"deleteForward:")
        return ParagraphEditing::deleteForward(text, selection, freshStart);
    return std::nullopt;
}

bool isLineBreak(const QKeyEvent *event)
{
    // The match is exact: Shift alone counts, while Shift with Control does not.
    return isReturnPress(event) && (event->modifiers() & relevantModifiers) == Qt::ShiftModifier;
}

// Wider than isLineBreak, as Meta alone is accepted too. Shift and Meta together are not, since
// the held set must equal one of them.
bool isTheKey(const QKeyEvent *event)
{
    if (!isReturnPress(event))
        return false;
    const Qt::KeyboardModifiers held = event->modifiers() & relevantModifiers;
    return held == Qt::ShiftModifier || held == Qt::MetaModifier;
}

bool performMenuLineBreak(QWidget *window, const QKeyEvent *currentEvent)
{
    QWidget *focused = window ? window->focusWidget() : QApplication::focusWidget();
    // The focused widget must be both a text view and a ParagraphKeyAccepting. Other text views,
    // and plain input fields, fall through to the branch below.
    if (auto *view = dynamic_cast<TextView *>(focused); view && dynamic_cast<ParagraphKeyAccepting *>(focused)) {
        view->doCommandBySelector(QStringLiteral("insertLineBreak:"));
        return true;
    }
    // The menu shortcut has taken the key press from a widget that is no such editor, so a Return
    // without modifiers is sent in its place. If something other than that key chose the menu
    // item, nothing is sent.
    if (focused && isTheKey(currentEvent)) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        // sendEvent delivers at once and does not take ownership, so events on the stack are fine
        // here; postEvent would need them on the heap.
        QCoreApplication::sendEvent(focused, &press);
        QCoreApplication::sendEvent(focused, &release);
    }
    // True is kept for a line break carried out by an editor, so passing on a Return still ends in
    // false.
    return false;
}

} // namespace ParagraphKeys
