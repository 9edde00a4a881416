/*
 * Applies the caret rules to a live text view for a single, empty selection; in other cases the
 * key is left alone. Moves set a new caret, while deletions go through the view's change
 * notifications, place the caret and then look there for an inline pair left empty, which is
 * removed as a second edit and reported to the caller.
 */
#include "TovelEditorKit/HiddenMarkEditing.h"

#include "TovelEditorKit/HiddenMarkCaret.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextView.h"

namespace {

bool deleteRange(TextView &view, TextRange range)
{
    // The view may refuse the change; then the text stays as it is and no change is announced.
    if (!view.shouldChangeTextInRange(range, QString()))
        return false;
    view.replaceCharacters(range, QString());
    view.didChangeText();
    return true;
}

void removeEmptiedPair(TextView &view, const HiddenMarkEditing::EmptiedPair &emptiedPair)
{
    // Reads the caret from the view, so the caller must set it after its own deletion first.
    // Backspace at the end of "a**b**" removes "b" and puts the caret at 3; the empty "****" then
    // goes too, leaving "a" with the caret at 1.
    const std::optional<HiddenMarkCaret::EmptyPair> pair = HiddenMarkCaret::emptyPair(view.selectedRange().location, view.string());
    if (!pair || !deleteRange(view, pair->range))
        return;
    view.setSelectedRange({pair->range.location, 0});
    if (emptiedPair)
        emptiedPair(pair->mark, pair->range.location);
}

// The caret when the selection is one and empty and the view has a storage.
std::optional<qsizetype> collapsedCaret(const TextView &view)
{
    if (!view.textStorage() || view.selectedRanges().size() != 1 || !view.selectedRange().isEmpty())
        return std::nullopt;
    return view.selectedRange().location;
}

} // namespace

namespace HiddenMarkEditing {

bool moveRight(TextView &view)
{
    const std::optional<qsizetype> caret = collapsedCaret(view);
    if (!caret)
        return false;
    const AttributedString &storage = *view.textStorage();
    // The look one further ahead catches a plain step that would land on hidden marks: in "a\n##
    // T" a caret at 1 would stop at 2, but right() settles it at 5.
    if (!HiddenMarkCaret::hidesAnything(*caret, storage) && !HiddenMarkCaret::isHidden(*caret + 1, storage))
        return false;
    view.setSelectedRange({HiddenMarkCaret::right(*caret, storage), 0});
    return true;
}

bool moveLeft(TextView &view)
{
    const std::optional<qsizetype> caret = collapsedCaret(view);
    if (!caret)
        return false;
    const AttributedString &storage = *view.textStorage();
    // Two back catches a step over a line break that follows a hidden backslash: with "\" at 1 and
    // the break at 2, a caret at 3 goes to 1, not 2.
    if (!HiddenMarkCaret::hidesAnything(*caret, storage) && !HiddenMarkCaret::isHidden(*caret - 2, storage))
        return false;
    view.setSelectedRange({HiddenMarkCaret::left(*caret, storage), 0});
    return true;
}

bool deleteBackward(TextView &view, const EmptiedPair &emptiedPair)
{
    const std::optional<qsizetype> caret = collapsedCaret(view);
    if (!caret)
        return false;
    const std::optional<TextRange> range = HiddenMarkCaret::backspaceRange(*caret, *view.textStorage());
    if (!range)
        return false;
    if (!range->isEmpty() && deleteRange(view, *range)) {
        view.setSelectedRange({range->location, 0});
        removeEmptiedPair(view, emptiedPair);
    }
    // The key counts as taken even when the range is empty or the view refused the deletion, so
    // the standard Backspace does not run as well.
    return true;
}

bool deleteForward(TextView &view, const EmptiedPair &emptiedPair)
{
    const std::optional<qsizetype> caret = collapsedCaret(view);
    if (!caret)
        return false;
    const std::optional<TextRange> range = HiddenMarkCaret::forwardDeleteRange(*caret, *view.textStorage());
    if (!range)
        return false;
    if (!range->isEmpty() && deleteRange(view, *range)) {
        // The deleted range starts at or after the caret, so the caret keeps its place.
        view.setSelectedRange({std::min(range->location, *caret), 0});
        removeEmptiedPair(view, emptiedPair);
    }
    return true;
}

} // namespace HiddenMarkEditing
