// The completion triggers: after each change of text or selection the coordinator tells the pane
// whether the wikilink or the slash popup applies, with its query and where to show it.
#include "Tovel/Editor/TovelTextViewCoordinator.h"


#include <algorithm>

namespace {

const QString linkOpener = QStringLiteral("[[");
const QString linkCloser = QStringLiteral("]]");

// Gives the offset just after the nearest newline before offset, or 0 on the first line, where
// lastIndexOf returns -1. In "ab", newline, "cd", offsets 3 and 4 both find the newline at 2 and
// give 3. Offset 0 is answered apart because lastIndexOf would take -1 as a search from the end of
// the text.
qsizetype lineStartAt(const QString &text, qsizetype offset)
{
    return offset == 0 ? 0 : text.lastIndexOf(u'\n', offset - 1) + 1;
}

} // namespace

// Empty without a view or with the caret outside the text. The checks then return without
// triggering or dismissing, and otherwise can slice the text at the caret without testing it
// again.
std::optional<TovelTextViewCoordinator::TriggerContext> TovelTextViewCoordinator::triggerContext() const
{
    if (!textView)
        return std::nullopt;
    TriggerContext context{textView->string(), textView->selectedRange().location};
    if (context.caret < 0 || context.text.size() < context.caret)
        return std::nullopt;
    return context;
}

// The result is in screen coordinates: the local rectangle goes through the viewport's and then
// the global mapping. A null caret rectangle falls back to the rectangle of an empty range at the
// caret.
QRectF TovelTextViewCoordinator::triggerAnchor() const
{
    if (!textView)
        return {};
    const TextRange caret{textView->selectedRange().location, 0};
    // The caret as the view draws it, 2 wide, at the line's text rather than its extra spacing.
    const QRectF drawn = textView->caretRectForInsertionPoint(caret.location, textView->selectionAffinity());
    const QRectF local = drawn.isNull() ? textView->firstRectForCharacterRange(caret) : drawn;
    const QPointF topLeft = textView->viewport()->mapToGlobal(textView->viewportPoint(local.topLeft()));
    return {topLeft, QSizeF(2, local.height())};
}

// With "see [[No" and the caret at its end, the opener is found at 4 and the query is "No".
void TovelTextViewCoordinator::checkWikilinkTrigger()
{
    const std::optional<TriggerContext> context = triggerContext();
    if (!context)
        return;
    const auto dismiss = [this] {
        if (parent.onWikilinkDismiss)
            parent.onWikilinkDismiss();
    };
    // A query never crosses a line, so only the caret's line is searched: a search back through
    // a long note ran on every key.
    const qsizetype lineStart = lineStartAt(context->text, context->caret);
    const QStringView before = QStringView(context->text).mid(lineStart, context->caret - lineStart);
    const qsizetype inLine = before.lastIndexOf(linkOpener);
    if (inLine < 0) {
        // A dismissed opener still before the caret stays dismissed for when the caret comes back.
        if (suppressedWikilinkOffset && *suppressedWikilinkOffset >= context->caret)
            suppressedWikilinkOffset.reset();
        dismiss();
        return;
    }
    // This one counts from the line's start, to cut the query; offset counts from the text's
    // start, as the suppressed offset does.
    const qsizetype opener = inLine;
    const qsizetype offset = lineStart + inLine;
    if (suppressedWikilinkOffset) {
        if (*suppressedWikilinkOffset == offset) {
            dismiss();
            return;
        }
        // The nearest opener is another one than was dismissed, so the dismissal has served its
        // purpose.
        suppressedWikilinkOffset.reset();
    }
    const QStringView query = before.mid(opener + linkOpener.size());
    // A link closed before the caret is no longer being typed: "[[Note]] x" would give the query
    // "Note]] x". A single bracket does not end it.
    if (query.contains(linkCloser) || query.contains(u'\n')) {
        dismiss();
        return;
    }
    if (parent.onWikilinkTrigger)
        parent.onWikilinkTrigger(query.toString(), triggerAnchor());
}

// The slash must be the first thing on the line after spaces and tabs: "  /ta" gives the query
// "ta".
void TovelTextViewCoordinator::checkSlashTrigger()
{
    const std::optional<TriggerContext> context = triggerContext();
    if (!context)
        return;
    const auto dismiss = [this] {
        if (parent.onSlashDismiss)
            parent.onSlashDismiss();
    };
    const qsizetype lineStart = lineStartAt(context->text, context->caret);
    if (suppressedSlashLineStart) {
        // A dismissal holds for the whole line and ends at the first check that finds the caret on
        // a line with another start.
        if (*suppressedSlashLineStart == lineStart) {
            dismiss();
            return;
        }
        suppressedSlashLineStart.reset();
    }
    const QStringView typed = QStringView(context->text).mid(lineStart, context->caret - lineStart);
    // Taking the last slash also rules out "/a/b": the first slash then stands before it and fails
    // the blank test below.
    const qsizetype slash = typed.lastIndexOf(u'/');
    if (slash < 0) {
        dismiss();
        return;
    }
    for (QChar c : typed.left(slash)) {
        if (c != u' ' && c != u'\t') {
            dismiss();
            return;
        }
    }
    const QStringView query = typed.mid(slash + 1);
    if (query.contains(u' ')) {
        dismiss();
        return;
    }
    if (parent.onSlashTrigger)
        parent.onSlashTrigger(query.toString(), triggerAnchor());
}

// Only records what is dismissed; the next checks compare against it and call the dismiss
// callbacks. Without an opener before the caret an earlier suppressed offset is left as it is.
void TovelTextViewCoordinator::suppressPopups()
{
    const std::optional<TriggerContext> context = triggerContext();
    if (!context)
        return;
    const QStringView before = QStringView(context->text).left(context->caret);
    if (const qsizetype opener = before.lastIndexOf(linkOpener); opener >= 0)
        suppressedWikilinkOffset = opener;
    suppressedSlashLineStart = lineStartAt(context->text, context->caret);
}

// In "[[No]]" with the caret at 4, the range is 2 to 6, so completing "Note" replaces "No]]" with
// "Note]]" and leaves the caret at 8, behind the link.
void TovelTextViewCoordinator::completeWikilink(const QString &title)
{
    if (!textView)
        return;
    const QString text = textView->string();
    const qsizetype caret = std::clamp<qsizetype>(textView->selectedRange().location, 0, text.size());
    const qsizetype opener = QStringView(text).left(caret).lastIndexOf(linkOpener);
    if (opener < 0)
        return;
    const qsizetype queryLength = caret - (opener + linkOpener.size());
    // Closers already behind the caret are replaced along with the query, or the link would end in
    // four brackets. Near the end of the text mid gives a shorter view, which does not match.
    const qsizetype closing = QStringView(text).mid(caret, 2) == linkCloser ? 2 : 0;
    const TextRange range{caret - queryLength, queryLength + closing};
    const QString replacement = title + linkCloser;
    // The view may refuse the change; the text and caret then stay, but the popup is still
    // dismissed below.
    if (textView->shouldChangeTextInRange(range, replacement)) {
        textView->replaceCharacters(range, replacement);
        textView->setSelectedRange({range.location + replacement.size(), 0});
        textView->didChangeText();
    }
    if (parent.onWikilinkDismiss)
        parent.onWikilinkDismiss();
}
