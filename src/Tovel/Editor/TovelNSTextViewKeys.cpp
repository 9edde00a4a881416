// The key side of the editor's text view: routing of commands, the typing rules, Return, the
// manual line break, Tab, and the footnote and slash actions.
#include "Tovel/Editor/TovelNSTextView.h"

#include "Tovel/Editor/TovelTextViewCoordinator.h"
#include "TovelCore/Editing/CodeBlockExit.h"
#include "TovelCore/Editing/DelimiterPairing.h"
#include "TovelCore/Editing/FootnoteEditing.h"
#include "TovelCore/Editing/MarkdownTableEditing.h"
#include "TovelCore/Editing/ParagraphEditing.h"
#include "TovelCore/Editing/SmartQuotePairing.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Vault/TextFileEncoding.h"
#include "TovelEditorKit/EditorFolding.h"
#include "TovelEditorKit/EditorMarkerLayoutDelegate.h"
#include "TovelEditorKit/MarkdownSmartPunctuation.h"
#include "TovelEditorKit/TableTyping.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/Pasteboard.h"
#include "TovelText/TextStorage.h"

#include <functional>
#include <QKeyEvent>

namespace {

// Takes keys in layers: the vim hook sees the event first, doCommandBySelector offers commands to
// the popup and the table, and insertNewline, insertTab and their kin try list or paragraph rules
// before the plain TextView action. Typed text goes through insertText, where the first matching
// rule ends the work. didChangeText and afterChange do the follow-up work after edits, and undo
// and redo call afterChange themselves when no change was reported. Edits that place the caret
// themselves may leave it in the coordinator's pendingSelection.
const QString newlineSelector = QStringLiteral("insertNewline:");
const QString lineBreakSelector = QStringLiteral("insertLineBreak:");
const QString tabSelector = QStringLiteral("insertTab:");
const QString backtabSelector = QStringLiteral("insertBacktab:");
constexpr qreal minimumVerticalInset = 8;

std::optional<AutocompleteKey> popupKey(const QString &selector)
{
    if (selector == u"moveUp:")
        return AutocompleteKey::up;
    if (selector == u"moveDown:")
        return AutocompleteKey::down;
    // Return, the line break and Tab all accept the highlighted suggestion, so an open popup can
    // take them before the table and list rules.
    if (selector == newlineSelector || selector == lineBreakSelector || selector == tabSelector)
        return AutocompleteKey::commit;
    return std::nullopt;
}

std::optional<MarkdownTableEditing::Move> tableMove(const QString &selector)
{
    if (selector == tabSelector)
        return MarkdownTableEditing::Move::nextCell;
    if (selector == backtabSelector)
        return MarkdownTableEditing::Move::previousCell;
    // The line break command has no table move, so it goes on to the base class even inside a
    // table.
    if (selector == newlineSelector)
        return MarkdownTableEditing::Move::nextRow;
    return std::nullopt;
}

// The line around an offset, without its line feed.
QStringView lineAt(const QString &text, qsizetype offset)
{
    offset = std::clamp<qsizetype>(offset, 0, text.size());
    // Offset 0 is kept apart because lastIndexOf would read -1 as the last character. In "ab\ncd"
    // offset 2, just before the line feed, still gives "ab".
    const qsizetype start = offset == 0 ? 0 : text.lastIndexOf(u'\n', offset - 1) + 1;
    qsizetype end = text.indexOf(u'\n', offset);
    if (end < 0)
        end = text.size();
    // The result is a view into the text passed in, which must outlive it.
    return QStringView(text).mid(start, end - start);
}

} // namespace

TovelTextViewCoordinator *TovelNSTextView::coordinator() const
{
    // The cast gives null both without a delegate and with one of another type, so callers have to
    // test the result.
    return dynamic_cast<TovelTextViewCoordinator *>(delegate());
}

bool TovelNSTextView::isLivePreview() const
{
    // The override wins whichever way it is set: false turns live preview off even if the
    // coordinator renders Markdown.
    if (hidesMarksOverride)
        return *hidesMarksOverride;
    const TovelTextViewCoordinator *c = coordinator();
    return c && c->renderMarkdown;
}

void TovelNSTextView::keyPressEvent(QKeyEvent *event)
{
    // A key the hook takes never reaches the base class, so no command or text comes of it.
    if (vim && vim(*event)) {
        event->accept();
        return;
    }
    TextView::keyPressEvent(event);
}

bool TovelNSTextView::doCommandBySelector(const QString &selector)
{
    if (autocompleteKey) {
        if (const std::optional<AutocompleteKey> key = popupKey(selector); key && autocompleteKey(*key))
            return true;
        // Popups are suppressed whether or not the completion popup takes the cancel key. If it
        // does not, the command goes on to the base class.
        if (selector == u"cancelOperation:") {
            if (TovelTextViewCoordinator *c = coordinator(); c && c->suppressActivePopups)
                c->suppressActivePopups();
            if (autocompleteKey(AutocompleteKey::cancel))
                return true;
        }
    }
    if (const std::optional<MarkdownTableEditing::Move> move = tableMove(selector)) {
        const QString text = string();
        // The caret's line must contain a pipe before the table code looks at the whole text. A
        // line with a pipe that is not part of a table gives no result and falls through to the
        // normal command.
        if (lineAt(text, selectedRange().location).contains(u'|')) {
            if (const auto result = MarkdownTableEditing::apply(*move, text, selectedRange());
                result && replaceMinimally(result->text, result->selection)) {
                scrollRangeToVisible(selectedRange());
                setUndoActionName(QStringLiteral("Edit Table"));
                return true;
            }
        }
    }
    return TextView::doCommandBySelector(selector);
}

void TovelNSTextView::insertText(const QString &text, std::optional<TextRange> replacementRange)
{
    const TextRange selection = selectedRange();
    // The typing rules apply only where the user is typing. Text aimed at another range, or
    // arriving while an input method is composing, goes straight to the insertion at the end.
    const bool atSelection = (!replacementRange || *replacementRange == selection) && !hasMarkedText();
    if (atSelection) {
        if (textStorage()) {
            if (const std::optional<QString> escaped = TableTyping::replacement(text, selection.location, *textStorage())) {
                TextView::insertText(*escaped, replacementRange);
                return;
            }
        }
        if (selection.isEmpty() && overtypesHiddenMark && overtypesHiddenMark(text, selection.location)) {
            // The character is already there as a hidden mark, so the caret steps over it and
            // nothing is inserted.
            setSelectedRange({selection.location + 1, 0});
            return;
        }
        if (typingMarks.applies(selection, text)) {
            // The marks are cleared before the insertion so that they serve once. If the wrapped
            // text is "**a**" with a caret offset of 3, typing at 10 leaves the caret at 13,
            // inside the closing marks.
            const TypingMarks::Wrapped wrapped = typingMarks.wrapping(text);
            typingMarks.clear();
            TextView::insertText(wrapped.text, replacementRange);
            setSelectedRange({selection.location + wrapped.caretOffset, 0});
            return;
        }
        if (autoPairsDelimiters) {
            // Asked first, so that a pair of quotes comes out as the substitution would have
            // typed its halves.
            const bool enabled = MarkdownSmartPunctuation::enabled(MarkdownSmartPunctuation::tovelDefaultsKey, defaults());
            MarkdownSmartPunctuation::prepare(*this, text, selection.location, enabled);
            const bool curly = automaticQuoteSubstitutionEnabled();
            if (const std::optional<DelimiterPairing::Outcome> outcome = SmartQuotePairing::typed(text, string(), selection, curly)) {
                // This outcome changes no text, only the caret. For the other kind, an edit that
                // apply refuses falls through to the plain insertion below.
                if (outcome->kind == DelimiterPairing::Outcome::Kind::moveCaret) {
                    setSelectedRange({outcome->caret, 0});
                    return;
                }
                if (EditorEditing::apply(*this, outcome->edit, std::nullopt, false))
                    return;
            }
        }
    }
    // An explicit range says where the text will land, so its start, not the caret, is what the
    // punctuation rules are given.
    const qsizetype location = replacementRange ? replacementRange->location : selection.location;
    const bool enabled = MarkdownSmartPunctuation::enabled(MarkdownSmartPunctuation::tovelDefaultsKey, defaults());
    MarkdownSmartPunctuation::prepare(*this, text, location, enabled);
    TextView::insertText(text, replacementRange);
}

bool TovelNSTextView::readSelectionFromPasteboard(const Pasteboard &pasteboard)
{
    if (pasteboard.hasType(Pasteboard::plainText)) {
        const QString pasted = pasteboard.string();
        const QString normalised = TovelLineEndings::normalised(pasted);
        // Only text that normalising changes is inserted here. Anything else, including content
        // that is not plain text, is left to the base class.
        if (normalised != pasted) {
            insertText(normalised, selectedRange());
            return true;
        }
    }
    return TextView::readSelectionFromPasteboard(pasteboard);
}

bool TovelNSTextView::exitCodeBlock()
{
    const std::optional<CodeBlockExit::Result> result = CodeBlockExit::apply(string(), selectedRange());
    if (!result)
        return false;
    // Folds touching the edit are opened first, and the permission check is then made on the base
    // class directly. A refusal returns false, so insertNewline goes on to its other rules.
    folding().unfoldIfEdited(result->editedRange);
    if (!TextView::shouldChangeTextInRange(result->editedRange, result->replacement))
        return false;
    replaceCharacters(result->editedRange, result->replacement);
    // The selection is handed to the coordinator before didChangeText announces the edit, and set
    // on the view afterwards.
    if (TovelTextViewCoordinator *c = coordinator())
        c->pendingSelection = result->selection;
    didChangeText();
    setSelectedRange(result->selection.clamped(string().size()));
    return true;
}

void TovelNSTextView::insertNewline()
{
    const bool live = isLivePreview();
    // Leaving a code block comes before the other rules, then a manual line break, then lists,
    // then paragraphs. Outside live preview only the list rule stands before the plain newline.
    if (live && exitCodeBlock())
        return;
    if (live && ParagraphKeys::isLineBreak(currentKeyEvent()) &&
        EditorEditing::handleParagraphKey(*this, newlineSelector, ParagraphEditing::Rule::prose, true, freshBlockStart()))
        return;
    if (EditorEditing::handleListKey(*this, newlineSelector, caretBlocks()))
        return;
    if (live && EditorEditing::handleParagraphKey(*this, newlineSelector, ParagraphEditing::Rule::prose, false, freshBlockStart()))
        return;
    TextView::insertNewline();
}

void TovelNSTextView::insertLineBreak()
{
    if (isLivePreview() && EditorEditing::handleParagraphKey(*this, newlineSelector, ParagraphEditing::Rule::prose, true, freshBlockStart()))
        return;
    // Return itself, or a read-only view, goes round through the newline command, so the popup and
    // table rules also get their turn.
    if (ParagraphKeys::isTheKey(currentKeyEvent()) || !isEditable()) {
        doCommandBySelector(newlineSelector);
        return;
    }
    const TextRange selection = selectedRange();
    // The caret moves by 2, one for the marker and one for the line feed: from 10 it lands at 12,
    // at the start of the new line.
    EditorEditing::apply(*this, {selection, ParagraphEditing::lineBreakMarker + QLatin1Char('\n'), {selection.location + 2, 0}},
                         std::nullopt, true);
}

void TovelNSTextView::insertTab()
{
    if (!EditorEditing::handleListKey(*this, tabSelector, caretBlocks()))
        TextView::insertTab();
}

void TovelNSTextView::insertBacktab()
{
    if (!EditorEditing::handleListKey(*this, backtabSelector, caretBlocks()))
        TextView::insertBacktab();
}

void TovelNSTextView::didChangeText()
{
    // The base class reports the change first; the work in afterChange follows.
    TextView::didChangeText();
    afterChange();
}

void TovelNSTextView::afterChange()
{
    applyFocus(true);
    // Either the preference or the focus view turns on typewriter scrolling, and centring is
    // skipped when there is no vertical scroll bar.
    if ((defaults().boolValue(QStringLiteral("TovelTypewriterMode")).value_or(false) || focusViewTypewriter) &&
        verticalScrollBar())
        typewriter.centre(*this, minimumVerticalInset, true, true);
    if (publishBlockFormat)
        publishBlockFormat();
    writingAids.textDidChange();
    noticeUncheckedLines(selectedRange());
}

namespace {

// Runs an undo or redo step and says whether it reported its change through `didChangeText`,
// which has then done the after-change work already.
bool stepReportsItsChange(TextView &view, const std::function<void()> &step)
{
    bool reported = false;
    // The signal arrives while the step runs, so the flag is settled when it returns. The
    // connection must be cut before leaving, because the closure refers to a local variable.
    const QMetaObject::Connection report =
        QObject::connect(&view, &TextView::textChanged, &view, [&reported] { reported = true; });
    step();
    QObject::disconnect(report);
    return reported;
}

} // namespace

void TovelNSTextView::undo()
{
    const QString before = string();
    // afterChange runs here only if the step did not report a change and the text really differs.
    // Without the first test it would run twice, and without the second an empty undo would
    // trigger it.
    if (!stepReportsItsChange(*this, [this] { TextView::undo(); }) && string() != before)
        afterChange();
}

void TovelNSTextView::redo()
{
    const QString before = string();
    if (!stepReportsItsChange(*this, [this] { TextView::redo(); }) && string() != before)
        afterChange();
}

void TovelNSTextView::tovelFootnote()
{
    if (!isEditable())
        return;
    const FootnoteEditing::Action action = FootnoteEditing::insertOrNavigate(string(), selectedRange());
    // This kind only moves to an existing place and leaves the text alone, so it never reaches
    // apply.
    if (action.kind == FootnoteEditing::Action::Kind::move) {
        setSelectedRange(action.selection.clamped(string().size()));
        scrollRangeToVisible(selectedRange());
        return;
    }
    if (EditorEditing::apply(*this, action.edit, QStringLiteral("Footnote"), true))
        scrollRangeToVisible(selectedRange());
}

void TovelNSTextView::eatSlashTrigger(const QString &partial)
{
    const QString trigger = QLatin1Char('/') + partial;
    const qsizetype caret = selectedRange().location;
    // This keeps the range from starting below 0. With the partial "fo" and the caret at 12, the
    // trigger is 3 characters long and the range starts at 9.
    if (caret < trigger.size())
        return;
    const TextRange range{caret - trigger.size(), trigger.size()};
    // The text before the caret must still be exactly the trigger; if not, nothing is deleted.
    if (range.of(string()) != trigger)
        return;
    folding().unfoldIfEdited(range);
    if (!TextView::shouldChangeTextInRange(range, QString()))
        return;
    replaceCharacters(range, QString());
    didChangeText();
}

void TovelNSTextView::tovelSlashFootnote()
{
    // The exchange empties the pending partial, so it is used once. With none pending, only a lone
    // slash is removed. The trigger goes before the text and selection are read, because its
    // removal shifts the offsets the edit is built from.
    eatSlashTrigger(std::exchange(pendingSlashPartial, std::nullopt).value_or(QString()));
    const EditorEdit edit = FootnoteEditing::insert(string(), selectedRange());
    setPendingSelection(edit.selection);
    EditorEditing::apply(*this, edit, std::nullopt, false);
    scrollRangeToVisible(selectedRange());
}

void TovelNSTextView::tovelSlashLineBreak()
{
    eatSlashTrigger(std::exchange(pendingSlashPartial, std::nullopt).value_or(QString()));
    const TextRange selection = selectedRange();
    // When the paragraph rules offer no edit, the marker and a line feed replace the selection, as
    // in insertLineBreak.
    const EditorEdit edit = ParagraphEditing::lineBreak(string(), selection)
                                .value_or(EditorEdit{selection, ParagraphEditing::lineBreakMarker + QLatin1Char('\n'),
                                                     {selection.location + 2, 0}});
    setPendingSelection(edit.selection);
    EditorEditing::apply(*this, edit, std::nullopt, false);
    scrollRangeToVisible(selectedRange());
}

void TovelNSTextView::setPendingSelection(TextRange selection)
{
    if (TovelTextViewCoordinator *c = coordinator())
        c->pendingSelection = selection;
}
