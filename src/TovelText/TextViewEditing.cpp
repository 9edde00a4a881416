// Editing brackets, undo steps and the pasteboard.
#include "TovelText/TextView.h"

#include "TovelText/LayoutManager.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextViewDelegate.h"
#include "TovelText/TextViewPrivate.h"
#include "TovelCore/Support/TextLines.h"
#include "TovelText/Pasteboard.h"

#include <QMimeData>
#include <QUndoCommand>
#include <QUndoStack>

namespace {

constexpr int typingCommandId = 0x7e57;
const QString typingActionName = QStringLiteral("Typing");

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

// One undoable replacement: `oldText` at `location` became `newText`.
class TextView::EditCommand : public QUndoCommand {
public:
    EditCommand(TextView *view, qsizetype location, AttributedString oldText, AttributedString newText,
                QList<TextRange> selectionBefore, QList<TextRange> selectionAfter, bool typing, bool joinsPrevious,
                const QString &name)
        : QUndoCommand(name), m_view(view), m_location(location), m_old(std::move(oldText)), m_new(std::move(newText)),
          m_selectionBefore(std::move(selectionBefore)), m_selectionAfter(std::move(selectionAfter)), m_typing(typing),
          m_joinsPrevious(joinsPrevious)
    {
    }

    int id() const override { return m_typing ? typingCommandId : -1; }

    void undo() override { m_view->applyEdit(m_location, m_new.length(), m_old, m_selectionBefore); }
    void redo() override
    {
        // The edit is already in the text when the command is pushed.
        if (m_pushed)
            m_view->applyEdit(m_location, m_old.length(), m_new, m_selectionAfter);
        m_pushed = true;
    }

    // Typing that continues where the last step left off joins it: the two replacements become
    // one when the second touches what the first inserted.
    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *next = static_cast<const EditCommand *>(other);
        if (!next->m_typing || !next->m_joinsPrevious || next->m_selectionBefore != m_selectionAfter)
            return false;
        const qsizetype a = m_location;
        const qsizetype aEnd = a + m_new.length();
        const qsizetype b = next->m_location;
        const qsizetype bEnd = b + next->m_old.length();
        if (b > aEnd || bEnd < a)
            return false;
        AttributedString old;
        if (b < a)
            old.append(next->m_old.attributedSubstring({0, a - b}));
        old.append(m_old);
        if (bEnd > aEnd)
            old.append(next->m_old.attributedSubstring({aEnd - b, bEnd - aEnd}));
        AttributedString replacement;
        if (b > a)
            replacement.append(m_new.attributedSubstring({0, b - a}));
        replacement.append(next->m_new);
        if (bEnd < aEnd)
            replacement.append(m_new.attributedSubstring({bEnd - a, aEnd - bEnd}));
        m_location = std::min(a, b);
        m_old = old;
        m_new = replacement;
        m_selectionAfter = next->m_selectionAfter;
        return true;
    }

private:
    TextView *m_view;
    qsizetype m_location;
    AttributedString m_old;
    AttributedString m_new;
    QList<TextRange> m_selectionBefore;
    QList<TextRange> m_selectionAfter;
    bool m_typing;
    bool m_joinsPrevious;
    bool m_pushed = false;
};

// -- Editing ----------------------------------------------------------------------------------

bool TextView::shouldChangeTextInRange(TextRange range, const std::optional<QString> &replacement)
{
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
    m_pending = std::make_unique<PendingEdit>();
    m_pending->range = r;
    m_pending->oldText = storage->attributedSubstring(r);
    m_pending->lengthBefore = storage->length();
    m_pending->selectionBefore = m_selectedRanges;
    m_pending->typing = m_typingEdit;
    return true;
}

void TextView::didChangeText()
{
    TextStorage *storage = textStorage();
    if (!m_pending || !storage)
        return;
    if (--m_pending->depth > 0)
        return;
    const std::unique_ptr<PendingEdit> edit = std::move(m_pending);
    const qsizetype delta = storage->length() - edit->lengthBefore;
    const TextRange newRange = TextRange{edit->range.location, edit->range.length + delta}.clamped(storage->length());
    const AttributedString newText = storage->attributedSubstring(newRange);
    if (m_allowsUndo && !(newText == edit->oldText)) {
        const QString name = !m_nextActionName.isEmpty() ? m_nextActionName : edit->typing ? typingActionName : QString();
        auto *command = new EditCommand(this, edit->range.location, edit->oldText, newText, edit->selectionBefore,
                                        m_selectedRanges, edit->typing, !m_breakCoalescing, name);
        m_undoStack->push(command);
    }
    m_nextActionName.clear();
    m_breakCoalescing = !edit->typing;
    emit textChanged();
    if (m_delegate)
        m_delegate->textDidChange(*this);
}

void TextView::setUndoActionName(const QString &name)
{
    if (m_pending) {
        m_nextActionName = name;
        return;
    }
    if (m_undoStack->index() > 0)
        const_cast<QUndoCommand *>(m_undoStack->command(m_undoStack->index() - 1))->setText(name);
}

void TextView::applyEdit(qsizetype location, qsizetype replacedLength, const AttributedString &replacement,
                         const QList<TextRange> &selection)
{
    TextStorage *storage = textStorage();
    if (!storage)
        return;
    m_applyingUndo = true;
    storage->replaceCharacters({location, replacedLength}, replacement);
    m_anchor = selection.value(0).location;
    setSelectedRanges(selection, SelectionAffinity::downstream, false);
    m_applyingUndo = false;
    m_breakCoalescing = true;
    scrollCaretToVisible();
    emit textChanged();
    if (m_delegate)
        m_delegate->textDidChange(*this);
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
    const TextRange range = replacementRange.value_or(selectedRange());
    m_typingEdit = true;
    if (shouldChangeTextInRange(range, text)) {
        const TextRange r = range.clamped(string().size());
        replaceCharacters(r, text);
        m_anchor = r.location + text.size();
        setSelectedRanges({TextRange{r.location + text.size(), 0}}, SelectionAffinity::downstream, false);
        didChangeText();
    }
    m_typingEdit = false;
    scrollCaretToVisible();
}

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
        if (!actionName.isEmpty())
            setUndoActionName(actionName);
        didChangeText();
    }
    m_typingEdit = false;
    scrollCaretToVisible();
}

void TextView::editBy(const std::function<TextRange()> &rangeToDelete)
{
    const TextRange selection = selectedRange();
    deleteRange(selection.isEmpty() ? rangeToDelete() : selection, QString());
}

void TextView::unmarkText()
{
    if (m_markedRange) {
        if (LayoutManager *manager = layoutManager()) {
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
    for (const TextRange &range : std::as_const(m_selectedRanges)) {
        if (!range.isEmpty())
            pieces.append(range.of(text));
    }
    const QString joined = pieces.join(QLatin1Char('\n'));
    target.write({{Pasteboard::plainText, joined.toUtf8()}, {Pasteboard::html, htmlOf(joined).toUtf8()}});
}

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
    if (!selectedRange().isEmpty())
        writeSelectionToPasteboard(pasteboard());
}

void TextView::cut()
{
    const TextRange selection = selectedRange();
    if (selection.isEmpty() || !m_editable)
        return;
    writeSelectionToPasteboard(pasteboard());
    deleteRange(selection, QStringLiteral("Cut"));
}

void TextView::paste()
{
    if (m_editable)
        readSelectionFromPasteboard(pasteboard());
}

