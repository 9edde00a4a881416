// Editing brackets, undo steps and the pasteboard.
#include "TovelText/TextView.h"

#include "TovelCore/Vault/TextFileEncoding.h"

#include "TovelText/LayoutManager.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextViewDelegate.h"
#include "TovelText/TextViewPrivate.h"
#include "TovelCore/Editing/SmartPunctuation.h"
#include "TovelCore/Support/TextLines.h"
#include "TovelText/Pasteboard.h"

#include <QMimeData>
#include <QUndoCommand>
#include <QUndoStack>

namespace {

// QUndoStack tries a merge only between commands whose ids are equal and not -1. The cast in
// mergeWith() relies on this id belonging to EditCommand alone within the stack.
constexpr int typingCommandId = 0x7e57;
const QString typingActionName = QStringLiteral("Typing");

// Escaping comes first, or the break tags added afterwards would be escaped too. The CR LF pair is
// replaced before its single characters, so that it gives one break and not two. The pre-wrap
// style keeps runs of spaces.
QString htmlOf(const QString &text)
{
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    escaped.replace(QLatin1Char('\r'), QStringLiteral("<br>"));
    return QStringLiteral("<meta charset=\"utf-8\"><span style=\"white-space: pre-wrap\">%1</span>").arg(escaped);
}

} // namespace

// -- Undo -------------------------------------------------------------------------------------

// One undo step: one or more replacements, applied in order (`oldText` at `location` became
// `newText`), undone in reverse.
class TextView::EditCommand : public QUndoCommand {
public:
    // The location counts in the text as the earlier replacements of the same step have left it,
    // so the list is meaningful only in order.
    struct Replacement {
        qsizetype location;
        AttributedString oldText;
        AttributedString newText;
    };

    EditCommand(TextView *view, qsizetype location, AttributedString oldText, AttributedString newText,
                QList<TextRange> selectionBefore, QList<TextRange> selectionAfter, bool typing, bool joinsPrevious,
                bool continuesGroup, const QString &name)
        : QUndoCommand(name), m_view(view), m_selectionBefore(std::move(selectionBefore)),
          m_selectionAfter(std::move(selectionAfter)), m_typing(typing), m_joinsPrevious(joinsPrevious), m_continuesGroup(continuesGroup)
    {
        m_replacements.push_back({location, std::move(oldText), std::move(newText)});
    }

    // Every step may take the next one in; mergeWith() decides.
    int id() const override { return typingCommandId; }

    void undo() override
    {
        // Going backwards restores, before each replacement, the text its location was measured
        // in. The one undone last brings back the selection; the others pass an empty list, which
        // applyEdit() takes as leaving the selection alone.
        for (auto it = m_replacements.rbegin(); it != m_replacements.rend(); ++it) {
            const bool last = it + 1 == m_replacements.rend();
            m_view->applyEdit(it->location, it->newText.length(), it->oldText, last ? m_selectionBefore : QList<TextRange>());
        }
    }
    void redo() override
    {
        // The edit is already in the text when the command is pushed.
        if (m_pushed) {
            for (size_t i = 0; i < m_replacements.size(); ++i) {
                const Replacement &r = m_replacements[i];
                m_view->applyEdit(r.location, r.oldText.length(), r.newText, i + 1 == m_replacements.size() ? m_selectionAfter : QList<TextRange>());
            }
        }
        // QUndoStack::push() calls redo() itself, and that first call does no more than set this
        // flag.
        m_pushed = true;
    }

    // The stack calls this on its newest command with the one just pushed, and deletes the pushed
    // one when the answer is true, so whatever must survive is copied here. Typing joins only if
    // the selection before it equals the one the last step left; moving the caret in between
    // therefore starts a new step.
    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *next = static_cast<const EditCommand *>(other);
        // An edit that says it continues the step (an auto-inserted pair, the second half of a
        // move) joins it, wherever it lies.
        if (next->m_continuesGroup) {
            // A continuing edit that lies elsewhere is appended as a replacement of its own. Its
            // location already allows for the ones before it.
            if (!joinContiguous(*next))
                m_replacements.insert(m_replacements.end(), next->m_replacements.begin(), next->m_replacements.end());
            m_selectionAfter = next->m_selectionAfter;
            return true;
        }
        // Typing that continues where the last step left off joins it.
        if (!m_typing || !next->m_typing || !next->m_joinsPrevious || next->m_selectionBefore != m_selectionAfter)
            return false;
        if (!joinContiguous(*next))
            return false;
        m_selectionAfter = next->m_selectionAfter;
        return true;
    }

private:
    // Folds the next single replacement into the last one when the second touches what the first
    // inserted.
    bool joinContiguous(const EditCommand &next)
    {
        // The arithmetic below handles one replacement against the last one held here; a longer
        // list is left to the caller.
        if (next.m_replacements.size() != 1)
            return false;
        Replacement &first = m_replacements.back();
        const Replacement &second = next.m_replacements.front();
        // Both spans lie in the text between the two edits: [a, aEnd) is what the first inserted,
        // [b, bEnd) what the second removed. That makes them comparable.
        const qsizetype a = first.location;
        const qsizetype aEnd = a + first.newText.length();
        const qsizetype b = second.location;
        const qsizetype bEnd = b + second.oldText.length();
        // Spans that merely touch still join. After "a" is typed at 5, aEnd is 6, so "b" typed at
        // 6 folds in and leaves "ab" at 5.
        if (b > aEnd || bEnd < a)
            return false;
        // The combined old text is the first's old text plus whatever the second removed outside
        // the first's insertion. What it removed inside was never in the original text and is
        // dropped.
        AttributedString old;
        if (b < a)
            old.append(second.oldText.attributedSubstring({0, a - b}));
        old.append(first.oldText);
        if (bEnd > aEnd)
            old.append(second.oldText.attributedSubstring({aEnd - b, bEnd - aEnd}));
        // The combined new text is the second's text between the remains of the first's. If "cat"
        // went in at 10 and [9, 11) then became "X", nothing is left in front, "at" is left
        // behind, and the result is "Xat" at 9.
        AttributedString replacement;
        if (b > a)
            replacement.append(first.newText.attributedSubstring({0, b - a}));
        replacement.append(second.newText);
        if (bEnd < aEnd)
            replacement.append(first.newText.attributedSubstring({bEnd - a, aEnd - bEnd}));
        first.location = std::min(a, b);
        first.oldText = old;
        first.newText = replacement;
        return true;
    }

    TextView *m_view;
    // Holds at least the replacement given to the constructor, which back() in joinContiguous()
    // depends on.
    std::vector<Replacement> m_replacements;
    QList<TextRange> m_selectionBefore;
    QList<TextRange> m_selectionAfter;
    bool m_typing;
    bool m_joinsPrevious;
    bool m_continuesGroup;
    bool m_pushed = false;
};

// -- Editing ----------------------------------------------------------------------------------

bool TextView::shouldChangeTextInRange(TextRange range, const std::optional<QString> &replacement)
{
    // Opens an editing bracket. After a true answer the caller changes the text and the selection
    // and then calls didChangeText(); after false it must do neither, as no bracket was opened.
    TextStorage *storage = textStorage();
    if (!m_editable || !storage)
        return false;
    const TextRange r = range.clamped(storage->length());
    if (m_delegate && !m_delegate->shouldChangeTextInRange(*this, r, replacement))
        return false;
    if (m_pending) {
        // A bracket inside a bracket joins the outer one.
        ++m_pending->depth;
        return true;
    }
    // The old text, length and selection are recorded before anything changes, since
    // didChangeText() works out the undo step from them.
    m_pending = std::make_unique<PendingEdit>();
    m_pending->range = r;
    m_pending->oldText = storage->attributedSubstring(r);
    m_pending->lengthBefore = storage->length();
    m_pending->selectionBefore = m_selectedRanges;
    m_pending->continuesGroup = m_continuesGroup;
    // An edit that continues a typing step counts as typing as well, so that further typing can
    // still join that step.
    m_pending->typing = m_typingEdit || (m_continuesGroup && m_lastStepWasTyping);
    m_continuesGroup = false;
    return true;
}

void TextView::didChangeText()
{
    TextStorage *storage = textStorage();
    if (!m_pending && m_reportsUndoStep && storage) {
        // An undo or redo step changed the text outside a bracket; it is reported like an edit.
        emit textChanged();
        if (m_delegate)
            m_delegate->textDidChange(*this);
        return;
    }
    if (!m_pending || !storage)
        return;
    // Only the close of the outermost bracket records and reports the edit.
    if (--m_pending->depth > 0)
        return;
    // The bracket is taken out of the member before anyone is told, so an edit made in response to
    // the notification opens its own bracket instead of nesting in this one.
    const std::unique_ptr<PendingEdit> edit = std::move(m_pending);
    // The new extent follows from the change in length: if {4, 3} was replaced and the text grew
    // by 2, the new text is {4, 5}. This requires the edits made within the bracket to stay inside
    // its range.
    const qsizetype delta = storage->length() - edit->lengthBefore;
    const TextRange newRange = TextRange{edit->range.location, edit->range.length + delta}.clamped(storage->length());
    const AttributedString newText = storage->attributedSubstring(newRange);
    if (m_allowsUndo && !(newText == edit->oldText)) {
        const QString name = !m_nextActionName.isEmpty() ? m_nextActionName : edit->typing ? typingActionName : QString();
        auto *command = new EditCommand(this, edit->range.location, edit->oldText, newText, edit->selectionBefore,
                                        m_selectedRanges, edit->typing, !m_breakCoalescing, edit->continuesGroup, name);
        // The stack owns the command from here and may merge and delete it at once, so the pointer
        // is not used again.
        m_undoStack->push(command);
        m_lastStepWasTyping = edit->typing;
    }
    // Cleared even when no command was pushed, or the name would pass to a later edit.
    m_nextActionName.clear();
    // Typing may join a typing step before it, but not any other kind of edit.
    m_breakCoalescing = !edit->typing;
    emit textChanged();
    if (m_delegate)
        m_delegate->textDidChange(*this);
}

// Applies to the next bracket that shouldChangeTextInRange() opens, which takes the flag over and
// clears it.
void TextView::continueUndoGroup()
{
    m_continuesGroup = true;
}

void TextView::setUndoActionName(const QString &name)
{
    // Within a bracket the command does not exist yet, so the name waits for didChangeText().
    // Outside one, the step most recently done is renamed; it sits at index() - 1, and an index of
    // 0 means there is none.
    if (m_pending) {
        m_nextActionName = name;
        return;
    }
    if (m_undoStack->index() > 0)
        const_cast<QUndoCommand *>(m_undoStack->command(m_undoStack->index() - 1))->setText(name);
}

// Carries out one replacement for undo or redo directly on the storage, without opening a bracket
// or asking the delegate, and so pushes no new command. A step of several replacements reports a
// change for each of them.
void TextView::applyEdit(qsizetype location, qsizetype replacedLength, const AttributedString &replacement,
                         const QList<TextRange> &selection)
{
    TextStorage *storage = textStorage();
    if (!storage)
        return;
    m_applyingUndo = true;
    storage->replaceCharacters({location, replacedLength}, replacement);
    // The inner replacements of a step leave the selection to the last one.
    if (!selection.isEmpty()) {
        m_anchor = selection.value(0).location;
        setSelectedRanges(selection, SelectionAffinity::downstream, false);
    }
    m_applyingUndo = false;
    // Typing after an undo or redo starts a step of its own.
    m_breakCoalescing = true;
    scrollCaretToVisible();
    // Through the virtual, so that a subclass follows undo and redo as it follows every edit.
    m_reportsUndoStep = true;
    didChangeText();
    m_reportsUndoStep = false;
}

void TextView::replaceCharacters(TextRange range, const QString &text)
{
    if (TextStorage *storage = textStorage())
        storage->replaceCharacters(range, text, m_typingAttributes);
}

void TextView::insertText(const QString &text, std::optional<TextRange> replacementRange)
{
    if (!m_editable)
        return;
    // Without an explicit range the text replaces the selection, and an empty selection makes it a
    // plain insertion at the caret.
    TextRange range = replacementRange.value_or(selectedRange());
    QString typed = text;
    std::optional<qsizetype> caret;
    // Substitution is considered only when the inserted text is exactly one hyphen or straight
    // quote. If it applies, it may change the range, the text and the final caret position
    // together.
    const bool substitutes = text == u"-" ? m_dashSubstitution : (text == u"\"" || text == u"'") && m_quoteSubstitution;
    if (const std::optional<EditorEdit> smart = substitutes ? SmartPunctuation::edit(text, range, string()) : std::nullopt) {
        range = smart->range;
        typed = smart->replacement;
        caret = smart->selection.location;
    }
    // Read when the bracket opens, and reset below whether or not the edit was allowed.
    m_typingEdit = true;
    if (shouldChangeTextInRange(range, typed)) {
        const TextRange r = range.clamped(string().size());
        replaceCharacters(r, typed);
        m_anchor = caret.value_or(r.location + typed.size());
        // The selection is set before didChangeText(), which stores it as the step's selection
        // afterwards. mergeWith() compares the next keystroke against it.
        setSelectedRanges({TextRange{m_anchor, 0}}, SelectionAffinity::downstream, false);
        didChangeText();
    }
    m_typingEdit = false;
    scrollCaretToVisible();
}

// An empty action name marks the deletion as typing, so that it can join the steps around it; a
// name makes it a separate, named step.
void TextView::deleteRange(TextRange range, const QString &actionName)
{
    if (!m_editable)
        return;
    const TextRange r = range.clamped(string().size());
    if (r.isEmpty())
        return;
    m_typingEdit = actionName.isEmpty();
    if (shouldChangeTextInRange(r, QString())) {
        replaceCharacters(r, QString());
        m_anchor = r.location;
        setSelectedRanges({TextRange{r.location, 0}}, SelectionAffinity::downstream, false);
        // Named while the bracket is open, so that the name goes to this edit's command and not to
        // the one on top of the stack.
        if (!actionName.isEmpty())
            setUndoActionName(actionName);
        didChangeText();
    }
    m_typingEdit = false;
    scrollCaretToVisible();
}

// A selection is deleted as it stands; the callback is asked for a range only when there is none.
void TextView::editBy(const std::function<TextRange()> &rangeToDelete)
{
    const TextRange selection = selectedRange();
    deleteRange(selection.isEmpty() ? rangeToDelete() : selection, QString());
}

void TextView::unmarkText()
{
    // Remembered first, because clearMarkedText() resets the range. The notification goes out only
    // if there was marked text.
    const bool marked = m_markedRange.has_value();
    clearMarkedText();
    if (marked)
        markedTextDidChange();
}

void TextView::clearMarkedText()
{
    if (m_markedRange) {
        if (LayoutManager *manager = layoutManager()) {
            // The text may have become shorter since it was marked, so the range is clamped before
            // use.
            const TextRange marked = m_markedRange->clamped(string().size());
            for (const QString &key : {TextAttribute::underlineStyle, TextAttribute::underlineColor, TextAttribute::backgroundColor,
                                       TextAttribute::foregroundColor})
                manager->removeTemporaryAttribute(key, marked);
        }
    }
    m_markedRange.reset();
    m_markedOriginal.reset();
}

void TextView::undo()
{
    if (m_editable && m_undoStack->canUndo())
        m_undoStack->undo();
}

void TextView::redo()
{
    if (m_editable && m_undoStack->canRedo())
        m_undoStack->redo();
}

// -- Pasteboard and drops ---------------------------------------------------------------------

Pasteboard &TextView::pasteboard() const
{
    return m_pasteboard ? *m_pasteboard : Pasteboard::general();
}

void TextView::writeSelectionToPasteboard(Pasteboard &target)
{
    const QString text = string();
    QStringList pieces;
    // Empty ranges are skipped, so that they add no blank lines between the joined pieces.
    for (const TextRange &range : std::as_const(m_selectedRanges)) {
        if (!range.isEmpty())
            pieces.append(range.of(text));
    }
    const QString joined = pieces.join(QLatin1Char('\n'));
    target.write({{Pasteboard::plainText, joined.toUtf8()}, {Pasteboard::html, htmlOf(joined).toUtf8()}});
}

// The result tells whether there was text to paste, not whether it went in: a refused edit still
// returns true. An empty string from the delegate counts as text and removes the selection.
bool TextView::readSelectionFromPasteboard(const Pasteboard &source)
{
    std::optional<QString> text;
    if (m_delegate)
        text = m_delegate->textForPaste(*this, source);
    if (!text && source.mimeData() && source.mimeData()->hasText())
        text = source.string(Pasteboard::plainText);
    if (!text)
        return false;
    const TextRange range = selectedRange();
    if (!shouldChangeTextInRange(range, *text))
        return true;
    replaceCharacters(range, *text);
    m_anchor = range.location + text->size();
    setSelectedRanges({TextRange{range.location + text->size(), 0}}, SelectionAffinity::downstream, false);
    setUndoActionName(QStringLiteral("Paste"));
    didChangeText();
    scrollCaretToVisible();
    return true;
}

void TextView::copy()
{
    // With nothing selected the pasteboard keeps its contents.
    if (!selectedRange().isEmpty())
        writeSelectionToPasteboard(pasteboard());
}

void TextView::cut()
{
    const TextRange selection = selectedRange();
    if (selection.isEmpty() || !m_editable)
        return;
    // Copying comes first, as deleteRange() removes the text and collapses the selection it is
    // read from.
    writeSelectionToPasteboard(pasteboard());
    deleteRange(selection, QStringLiteral("Cut"));
}

void TextView::paste()
{
    if (m_editable)
        readSelectionFromPasteboard(pasteboard());
}

// Unlike paste(), this does not ask the delegate for the text, and it normalises line endings
// before inserting. Text that is empty after that leaves the selection untouched.
void TextView::pasteAsPlainText()
{
    const Pasteboard &source = pasteboard();
    if (!m_editable || !source.mimeData() || !source.mimeData()->hasText())
        return;
    const QString text = TovelLineEndings::normalised(source.string(Pasteboard::plainText));
    if (text.isEmpty())
        return;
    const TextRange range = selectedRange().clamped(string().size());
    // Its own undo step, never merged into the typing around it.
    m_breakCoalescing = true;
    if (!shouldChangeTextInRange(range, text))
        return;
    replaceCharacters(range, text);
    m_anchor = range.location + text.size();
    setSelectedRanges({TextRange{m_anchor, 0}}, SelectionAffinity::downstream, false);
    setUndoActionName(QStringLiteral("Paste"));
    didChangeText();
    scrollCaretToVisible();
}

