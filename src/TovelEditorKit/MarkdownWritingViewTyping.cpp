// The writing view as its text view's delegate: which changes the text view may make, the keys
// that follow the paragraph rules, completions and the typing indent.
#include "TovelEditorKit/MarkdownWritingView.h"

#include "TovelEditorKit/BookParagraphs.h"
#include "TovelEditorKit/EditorEditing.h"
#include "TovelEditorKit/WritingTextView.h"
#include "TovelText/TextStorage.h"

#include <QUndoCommand>
#include <QUndoStack>

#include <cmath>

namespace {

// Commands are matched by the whole string, colon included.
const QString insertNewlineSelector = QStringLiteral("insertNewline:");
const QString insertLineBreakSelector = QStringLiteral("insertLineBreak:");

// A filter that keeps rewriting its own insertion would never end; past this depth its last
// text goes in as it stands.
constexpr int filterDepthLimit = 8;

} // namespace

// -- The change check ---------------------------------------------------------------------------

bool MarkdownWritingView::shouldChangeTextInRange(TextView &, TextRange range, const std::optional<QString> &replacement)
{
    // A committed composition first takes its marked text out again; the projection, which
    // followed the marked text, follows it back before the commit is checked.
    if (m_richProjection && m_compositionUnreported && !m_textView->hasMarkedText())
        followDisplay(displayText());

    // A missing replacement is neither a deletion nor typing: it skips both special paths, yet
    // still has to pass the projection as an empty string.
    const bool deletion = replacement && replacement->isEmpty();
    if (deletion) {
        // Compares two source ranges for the same selection: the one that sourceBackedRange()
        // gives and the plain mapping. Where they differ, deleting only the displayed characters
        // would not remove the same source, so the removal goes through the source and the text
        // view's own change is refused.
        if (const std::optional<TextRange> backed = sourceBackedRange(range)) {
            std::optional<TextRange> plain = m_richProjection ? m_richProjection->sourceRange(range) : std::nullopt;
            // Without a mapping from the projection, the range itself serves as the source range,
            // provided it fits the text.
            if (!plain && range.location >= 0 && range.end() <= text().size())
                plain = range;
            if (plain && *plain != *backed) {
                removeSourceBackedSelection(range, QStringLiteral("Delete"));
                return false;
            }
        }
    }

    TextRange sourceRange = range;
    if (m_richProjection) {
        // The projection has the say over edits to the displayed text. A refused deletion is
        // carried out on the source instead; a refused insertion is dropped.
        if (!m_richProjection->editText(range, replacement.value_or(QString()))) {
            if (deletion)
                removeSourceBackedSelection(range, QStringLiteral("Delete"));
            return false;
        }
        // From here on the callbacks are given source positions, while insertions into the text
        // view keep using the display range. Without a projection the two are the same.
        sourceRange = m_richProjection->sourceRange(range).value_or(range);
    }

    // Text still being composed is not typing yet, so neither typingEdit nor typingFilter sees it.
    const bool typed = replacement && !replacement->isEmpty() && !m_textView->hasMarkedText();
    if (typed && typingEdit) {
        // The copy keeps the callback alive while the member is cleared and lets it be put back
        // afterwards.
        const auto asked = typingEdit;
        if (const std::optional<TypingEdit> edit = asked(sourceRange, *replacement)) {
            // The edit's own change passes through this check without being asked again.
            typingEdit = nullptr;
            bool applied = true;
            if (m_richProjection) {
                // With a projection the edit goes to the source; without one it goes straight into
                // the text view, followed by the selection the edit asks for.
                applied = applySourceEdit({edit->range, edit->replacement, edit->selection}, std::nullopt, true);
            } else {
                m_textView->insertText(edit->replacement, edit->range);
                m_textView->setSelectedRange(edit->selection);
            }
            typingEdit = asked;
            if (applied && edit->didApply)
                edit->didApply();
            // The typed text is refused even if the edit could not be applied; didApply runs only
            // after a success.
            return false;
        }
    }

    if (typed && typingFilter && m_filterDepth < filterDepthLimit) {
        // A filter that returns the same text lets the change through. If it turns "--" into a
        // dash, the outer call inserts the dash, which comes back through this check one level
        // deeper; there the filter leaves it alone and it is accepted, while the outer call
        // refuses the "--". At depth 8 the filter is no longer asked.
        if (const std::optional<QString> filtered = typingFilter(sourceRange, *replacement); filtered && *filtered != *replacement) {
            ++m_filterDepth;
            m_textView->insertText(*filtered, range);
            --m_filterDepth;
            return false;
        }
    }

    // Reached only by a change about to be accepted, so a rewritten insertion is reported by its
    // nested check, not by the outer one.
    if (onTextEdit)
        onTextEdit(sourceRange, replacement ? replacement->size() : 0);

    // The text does not hold the new bracket yet, so the first one is looked for just before the
    // range: in "see [" with the caret at 5, position 4 is read. The completion command is queued
    // because completions() needs to find both brackets in the text, and the guarded pointer
    // covers a text view deleted meanwhile.
    if (replacement && *replacement == u"[" && m_wikiCompletionProvider && range.location > 0
        && range.location <= m_textView->string().size() && m_textView->string().at(range.location - 1) == u'[') {
        QPointer<WritingTextView> textView = m_textView;
        QMetaObject::invokeMethod(
            m_textView,
            [textView] {
                if (textView)
                    textView->doCommandBySelector(QStringLiteral("complete:"));
            },
            Qt::QueuedConnection);
    }

    watchUndoStack();
    // Remembers the record count before the change, so dropTakenBackStep() can tell whether an
    // undo step was recorded after this check.
    m_recordsAtCheck = m_undoRecords;
    return true;
}

void MarkdownWritingView::watchUndoStack()
{
    // The text view may hand out a different stack later, so the old connection is cut before the
    // new one is made; otherwise signals from both would be counted.
    QUndoStack *stack = m_textView->undoStack();
    if (stack == m_watchedUndoStack)
        return;
    disconnect(m_undoWatch);
    m_watchedUndoStack = stack;
    // A push and a merge into the last step both move the index signal.
    m_undoWatch = connect(stack, &QUndoStack::indexChanged, this, [this] { ++m_undoRecords; });
}

void MarkdownWritingView::dropTakenBackStep()
{
    // Taking the count out makes each check good for one call. Nothing is dropped if no step was
    // recorded since, if the stack was swapped, or if there is no step to undo.
    const std::optional<quint64> atCheck = std::exchange(m_recordsAtCheck, std::nullopt);
    QUndoStack *stack = m_watchedUndoStack;
    if (!atCheck || *atCheck == m_undoRecords || !stack || stack != m_textView->undoStack() || stack->index() == 0)
        return;
    // Undoing the step would apply a range into text that is no longer there: it goes unapplied.
    auto *step = const_cast<QUndoCommand *>(stack->command(stack->index() - 1));
    // QUndoStack deletes an obsolete command without running its undo and lowers the index: at
    // index 5 it is command 4 that goes, and the index becomes 4.
    step->setObsolete(true);
    stack->undo();
}

// -- Commands -----------------------------------------------------------------------------------

bool MarkdownWritingView::doCommandBySelector(TextView &, const QString &selector)
{
    // The outside handler comes first and can claim a command before the rules below see it.
    if (onCommand && onCommand(selector))
        return true;
    if (selector == insertNewlineSelector && m_richProjection && m_onRichObjectDoubleClick) {
        const TextRange selection = m_textView->selectedRange();
        for (const Object &object : m_richProjection->objects()) {
            if (object.displayRange == selection) {
                // Works on a copy, so the handler may replace or clear the member while it runs.
                // Only a selection that matches an object's range exactly opens it.
                const ObjectHandler handler = m_onRichObjectDoubleClick;
                handler(object);
                return true;
            }
        }
    }
    const QKeyEvent *key = m_textView->currentKeyEvent();
    // The key event counts as well as the selector, so a line break key that arrives under another
    // selector still reaches the paragraph rule as a line break.
    const bool lineBreak = selector == insertLineBreakSelector || ParagraphKeys::isLineBreak(key);
    if (m_paragraphRule && applyParagraphKey(selector, lineBreak))
        return true;
    // Other commands are left to the text view.
    if (selector != insertLineBreakSelector)
        return false;
    if (ParagraphKeys::isTheKey(key) || !m_textView->isEditable()) {
        m_textView->doCommandBySelector(insertNewlineSelector);
        return true;
    }
    // The marker and a newline replace the selection in the source, not in the display. For a
    // selection {10, 3} the caret ends at 12.
    const TextRange selection = sourceSelectedRange();
    applySourceEdit({selection, ParagraphEditing::lineBreakMarker + QLatin1Char('\n'), {selection.location + 2, 0}}, std::nullopt, true);
    return true;
}

bool MarkdownWritingView::applyParagraphKey(const QString &selector, bool lineBreak)
{
    // False means the key was not handled and the caller goes on. During a composition the keys
    // are left alone, so the paragraph rule cannot change text that is still being composed.
    if (!m_paragraphRule || !m_textView->isEditable() || m_textView->hasMarkedText())
        return false;
    const std::optional<EditorEdit> edit = ParagraphKeys::edit(selector, text(), sourceSelectedRange(), *m_paragraphRule, lineBreak);
    return edit && applySourceEdit(*edit, std::nullopt, true);
}

// -- Completions --------------------------------------------------------------------------------

QStringList MarkdownWritingView::completions(TextView &, const QStringList &words, TextRange partialWordRange, int &indexOfSelectedItem)
{
    const QString display = m_textView->string();
    const QString partial = partialWordRange.clamped(display.size()).of(display);
    // The partial word must follow "[[" directly: in "see [[No" it starts at 6 and positions 4 and
    // 5 hold the brackets. With no matching titles the empty list is returned, with nothing
    // selected, and general words are not offered.
    if (m_wikiCompletionProvider && partialWordRange.location >= 2 && partialWordRange.location <= display.size()
        && QStringView(display).sliced(partialWordRange.location - 2, 2) == QLatin1String("[[")) {
        const QStringList titles = m_wikiCompletionProvider(partial);
        indexOfSelectedItem = titles.isEmpty() ? -1 : 0;
        return titles;
    }
    if (!completionProvider)
        return words;
    QStringList offered = completionProvider(partial);
    if (offered.isEmpty())
        return words;
    indexOfSelectedItem = 0;
    // The provider's words stay in front, and a word it already gave is not repeated: "alpha"
    // joined with "alpha, beta" gives "alpha, beta".
    for (const QString &word : words) {
        if (!offered.contains(word))
            offered.append(word);
    }
    return offered;
}

// -- The typing indent --------------------------------------------------------------------------

void MarkdownWritingView::alignTypingIndent(const QString &display)
{
    const TextRange selection = m_textView->selectedRange();
    // Only a bare caret at the end of an empty text, or just after a final newline, needs this: no
    // character stands there yet to carry the paragraph's indent.
    if (!selection.isEmpty() || selection.location != display.size() || (!display.isEmpty() && !display.endsWith(u'\n')))
        return;
    ParagraphStyle paragraph = m_style.bodyParagraphStyle();
    const auto endsLine = [](QChar c) { return c == u'\n' || c == u'\r'; };
    // Steps back over the final newlines to the last line that holds a character. For "One.  \n"
    // end becomes 6 and start 0; the line ends in two spaces, so the indent stays 0. An empty text
    // gives an empty line.
    qsizetype end = display.size();
    while (end > 0 && endsLine(display.at(end - 1)))
        --end;
    qsizetype start = end;
    while (start > 0 && !endsLine(display.at(start - 1)))
        --start;
    const QStringView line = QStringView(display).sliced(start, end - start);
    qreal indent = 0;
    // After a manual line break the next line continues its paragraph.
    const bool afterLineBreak = line.endsWith(QLatin1String("  ")) || line.endsWith(u'\\');
    // One and a half times the body size, rounded to whole points: 12 gives 18, and 13 gives 19.5,
    // which becomes 20.
    if (!afterLineBreak && (m_style.indentsFirstParagraph || BookParagraphs::previousIsProse(display.size(), display)))
        indent = std::round(m_style.bodyFont.pointSize() * 1.5);
    paragraph.firstLineHeadIndent = indent;
    m_textView->setTypingAttributes({{TextAttribute::font, m_style.bodyFont},
                                     {TextAttribute::foregroundColor, m_style.textColor},
                                     {TextAttribute::paragraphStyle, paragraph}});
}
