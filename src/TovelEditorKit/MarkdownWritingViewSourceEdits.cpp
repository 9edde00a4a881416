// Edits of the writing view given in Markdown source: the stretch of source a selection stands
// for, copy, cut, delete and paste over it, task toggles, object replacement, the composition,
// and their undo steps.
#include "TovelEditorKit/MarkdownWritingView.h"

#include "TovelCore/Support/Regex.h"
#include "TovelEditorKit/EditorAttributes.h"
#include "TovelEditorKit/EditorEditing.h"
#include "TovelEditorKit/SourceSelectionWidening.h"
#include "TovelEditorKit/WritingTextView.h"
#include "TovelText/TextStorage.h"

#include <QUndoCommand>
#include <QUndoStack>

#include <algorithm>

namespace {

// Ranges are half-open, so an inner range that shares an edge still counts as inside: {4, 6} holds
// {8, 2}, since both end at 10, but not {9, 2}, which ends at 11.
bool contains(TextRange outer, TextRange inner)
{
    return inner.location >= outer.location && inner.end() <= outer.end();
}

// At least one character must be shared. {2, 3} and {5, 1} only touch, min(5, 6) - max(2, 5) being
// 0, so they do not overlap, and an empty range overlaps nothing.
bool overlaps(TextRange a, TextRange b)
{
    return std::min(a.end(), b.end()) - std::max(a.location, b.location) > 0;
}

// Letters and digits only, with letters or digits (or the text's ends) on both sides. A construct
// widens a range only where the range meets its marks: the marks before a construct's inside end
// in punctuation, white space or a line end ("**", "[", "# ", "- [ ] ", "[[target|"), and those
// after it begin with one ("**", "](", "\n"). So no construct can widen such a range, and the
// parse that a Backspace inside a word would otherwise cost is skipped.
bool insideOneWord(TextRange range, const QString &text)
{
    // Looks at one UTF-16 unit at a time. Half of a surrogate pair is no letter here, so a word
    // with such characters merely goes on to the full parse. The range must lie inside the text;
    // sourceBackedRange checks that before it calls.
    const auto wordUnit = [&](qsizetype at) { return text.at(at).isLetterOrNumber(); };
    if (range.location > 0 && !wordUnit(range.location - 1))
        return false;
    if (range.end() < text.size() && !wordUnit(range.end()))
        return false;
    // In "**word**" the range {3, 2} ("or") has w before it and d after it and passes. {2, 4}
    // ("word") has already failed above, as the unit before it is an asterisk.
    for (qsizetype at = range.location; at < range.end(); ++at) {
        if (!wordUnit(at))
            return false;
    }
    return true;
}

// Works on a copy: the callers pass the current projection's source, which must stay as it is for
// the undo step. The range counts in the text before the replacement.
QString replaced(const QString &text, TextRange range, const QString &replacement)
{
    QString result = text;
    result.replace(range.location, range.length, replacement);
    return result;
}

} // namespace

// -- Undo steps -----------------------------------------------------------------------------------

// A whole source before and after; each direction installs its side as a snapshot. Pushing it
// installs the new side.
//
// Each side is kept as the projection it was, not only as its source. The text view's own steps
// (typing above all) replay at display positions, so undoing one is right only on the display it
// was recorded on. A fresh projection of the same source can show another display: typing just
// before a table can unmake it as a table, and a rebuild would then spell it out in full, moving
// everything after it. Putting back the projection itself puts back that display exactly.
class MarkdownWritingView::SnapshotStep : public QUndoCommand {
public:
    SnapshotStep(MarkdownWritingView *view, MarkdownRichProjection before, TextRange selectionBefore, MarkdownRichProjection after,
                 TextRange selectionAfter, TextRange editRange, qsizetype replacementLength, const QString &name)
        : QUndoCommand(name), m_view(view), m_before(std::move(before)), m_after(std::move(after)),
          m_selectionBefore(selectionBefore), m_selectionAfter(selectionAfter), m_editRange(editRange),
          m_replacementLength(replacementLength)
    {
    }
    // The edit is reported the other way round. Where redo turned {10, 4} into 7 characters, undo
    // reports that {10, 7} became 4 characters, so the range always counts in the source that is
    // about to be replaced.
    void undo() override
    {
        if (m_view)
            m_view->installRichSourceSnapshot(m_before, m_selectionBefore, {m_editRange.location, m_replacementLength},
                                              m_editRange.length);
    }
    // QUndoStack::push calls this too, so the first install and a later redo take the same path,
    // callbacks included.
    void redo() override
    {
        if (m_view)
            m_view->installRichSourceSnapshot(m_after, m_selectionAfter, m_editRange, m_replacementLength);
    }

private:
    // Goes null when the view is destroyed; a step still on a stack then does nothing.
    QPointer<MarkdownWritingView> m_view;
    MarkdownRichProjection m_before;
    MarkdownRichProjection m_after;
    // Both selections are source ranges. They are turned into display ranges only at install time,
    // through the projection being installed.
    TextRange m_selectionBefore;
    TextRange m_selectionAfter;
    // Counts in the source of m_before, while m_replacementLength is the length of what stands at
    // the same location in the source of m_after.
    TextRange m_editRange;
    qsizetype m_replacementLength;
};

// One object's source before and after, at a display location that the replacement keeps. As
// with a snapshot, each side is the projection it was, so that undoing puts back the very objects
// the later steps saw, even where a fresh build of that source would find others.
class MarkdownWritingView::ObjectStep : public QUndoCommand {
public:
    ObjectStep(MarkdownWritingView *view, qsizetype location, QString before, MarkdownRichProjection beforeProjection, QString after,
               MarkdownRichProjection afterProjection, const QString &name)
        : QUndoCommand(name), m_view(view), m_location(location), m_before(std::move(before)), m_after(std::move(after)),
          m_beforeProjection(std::move(beforeProjection)), m_afterProjection(std::move(afterProjection))
    {
    }
    // The projection is passed by value, so the step keeps its own copy for the next undo or redo.
    void undo() override
    {
        if (m_view)
            m_view->installReplacedObject(m_location, m_before, m_beforeProjection);
    }
    void redo() override
    {
        if (m_view)
            m_view->installReplacedObject(m_location, m_after, m_afterProjection);
    }

private:
    QPointer<MarkdownWritingView> m_view;
    // A display location, and the key by which installReplacedObject finds the object. It serves
    // both directions because the object starts at the same place on either side.
    qsizetype m_location;
    // The object's own source, not the whole note's. Its length is what gets reported through
    // onTextEdit when this side is put back.
    QString m_before;
    QString m_after;
    MarkdownRichProjection m_beforeProjection;
    MarkdownRichProjection m_afterProjection;
};

// -- Hooks ----------------------------------------------------------------------------------------

void MarkdownWritingView::installTextViewHooks(bool projected)
{
    // The hooks are stored in the text view and hold a guarded pointer, so one that fires after
    // this view is gone answers "not handled" instead of reaching a dead object.
    QPointer<MarkdownWritingView> view = this;
    m_textView->onCopySource = [view](TextRange range) { return view ? view->copySource(range) : std::nullopt; };
    m_textView->onCutRichSelection = [view](TextRange range) {
        return view && view->removeSourceBackedSelection(range, QStringLiteral("Cut"));
    };
    m_textView->onTaskClick = [view](qsizetype location) { return view && view->toggleTask(location); };
    // Pasting as source and following a composition need a projection to work on. Without one both
    // hooks are cleared, so that a view switched from projected to plain keeps none from before.
    if (projected) {
        m_textView->onPastePlainText = [view](const QString &text) { return view && view->pasteRichSource(text); };
        m_textView->onMarkedTextChange = [view] {
            if (view)
                view->followComposition();
        };
    } else {
        m_textView->onPastePlainText = nullptr;
        m_textView->onMarkedTextChange = nullptr;
    }
}

// -- Source selection -----------------------------------------------------------------------------

TextRange MarkdownWritingView::sourceSelectedRange() const
{
    const TextRange selection = m_textView->selectedRange();
    if (!m_richProjection)
        return selection;
    // With a projection the display and the source have different lengths, so a display range has
    // to be mapped before it can be used on the source.
    if (const std::optional<TextRange> source = m_richProjection->sourceRange(selection))
        return *source;
    // A selection that maps to no source becomes a caret at its display location, held within the
    // source so that callers can index with it.
    return {std::min(m_richProjection->source().size(), selection.location), 0};
}

// The counterpart of sourceSelectedRange. A range the projection cannot map is used as a display
// range unchanged.
void MarkdownWritingView::setSourceSelectedRange(TextRange range)
{
    if (m_richProjection)
        m_textView->setSelectedRange(m_richProjection->displayRange(range).value_or(range));
    else
        m_textView->setSelectedRange(range);
}

// -- The stretch a selection stands for -------------------------------------------------------------

std::optional<TextRange> MarkdownWritingView::sourceBackedRange(TextRange displayRange) const
{
    // An answer means that copy, cut and delete must work on that stretch of source; nullopt means
    // that the selection has no source of its own to offer and the caller declines. The tests run
    // from cheap to costly, with the parse for widening last.
    const TextStorage *storage = m_textView->textStorage();
    if (displayRange.length <= 0 || !storage)
        return std::nullopt;
    const QString source = text();
    const TextRange original = m_richProjection ? m_richProjection->sourceRange(displayRange).value_or(displayRange) : displayRange;
    // The fallback above may hand a display range to a source of another length, so the bounds are
    // checked here, before insideOneWord and the widening index into the source.
    if (original.location < 0 || original.end() > source.size())
        return std::nullopt;

    bool touchesObject = false;
    if (m_richProjection) {
        for (const Object &object : m_richProjection->objects()) {
            // Relies on the objects being in display order: once one starts at or after the
            // selection's end, no later one can overlap it.
            if (object.displayRange.location >= displayRange.end())
                break;
            if (overlaps(object.displayRange, displayRange)) {
                touchesObject = true;
                break;
            }
        }
    }

    const TextRange inStorage = displayRange.clamped(storage->length());
    bool holdsHiddenMarks = false;
    // One marked run is enough, so the walk stops at the first. Runs without the attribute come
    // with an invalid value and are passed over.
    storage->enumerateAttribute(EditorAttribute::tovelHiddenMarker, inStorage, [&](const AttributeValue &value, TextRange, bool &stop) {
        if (value.isValid())
            holdsHiddenMarks = stop = true;
    });

    // A footnote reference is drawn as one raised number over its hidden text: any part of the
    // number stands for all of it.
    std::optional<TextRange> footnote;
    storage->enumerateAttribute(EditorAttribute::tovelFootnoteReferenceGlyph, inStorage,
                                [&](const AttributeValue &value, TextRange run, bool &stop) {
                                    if (!value.isValid())
                                        return;
                                    TextRange hidden;
                                    // The limit is the whole storage, not the selection, so that
                                    // the hidden run comes back in full even where the selection
                                    // covers only part of it.
                                    storage->attribute(EditorAttribute::tovelHiddenMarker, run.location, &hidden, {0, storage->length()});
                                    // Only a selection that lies wholly within the hidden text
                                    // stands for the reference alone. One that reaches into the
                                    // words around it goes on to the widening below.
                                    if (contains(hidden, displayRange)) {
                                        footnote = m_richProjection ? m_richProjection->sourceRange(hidden).value_or(hidden) : hidden;
                                        stop = true;
                                    }
                                });
    if (footnote)
        return footnote;

    // The shortcut holds only when the display spells out the source. With an object or hidden
    // marks in the selection, the visible characters say too little about what they stand for.
    if (!touchesObject && !holdsHiddenMarks && insideOneWord(original, source))
        return std::nullopt;
    // Widening one construct can bring its parent's inside wholly in: widened until nothing grows.
    const TextRange candidate = SourceSelectionWidening::widened(source, original);
    // An object's display text is not its source, so the source is handed out even where widening
    // added nothing.
    if (touchesObject)
        return candidate;
    // Nothing is hidden and no construct was taken in, so the selected text is already its own
    // source and ordinary handling does the same job. In "a **b** c" the selection {4, 1} fails
    // the word test because of the asterisks beside it, and it is the widening that decides.
    if (!holdsHiddenMarks && candidate == original)
        return std::nullopt;
    return candidate;
}

// Answers with Markdown source, marks included, rather than with the displayed text. nullopt tells
// the hook that this selection has no such source.
std::optional<QString> MarkdownWritingView::copySource(TextRange displayRange) const
{
    const std::optional<TextRange> range = sourceBackedRange(displayRange);
    if (!range)
        return std::nullopt;
    return range->of(text());
}

bool MarkdownWritingView::removeSourceBackedSelection(TextRange displayRange, const QString &actionName)
{
    if (!m_textView->isEditable() || displayRange.isEmpty())
        return false;
    // Uses the same stretch as copySource, so what a cut removes is what a copy would have given.
    const std::optional<TextRange> range = sourceBackedRange(displayRange);
    if (!range)
        return false;
    // With a projection the source is rewritten whole and installed as a snapshot, the caret going
    // to where the removed stretch began. Without one the text view holds the source itself, so
    // the range applies to it directly.
    if (m_richProjection)
        applyRichSourceSnapshot(replaced(m_richProjection->source(), *range, QString()), {range->location, 0}, *range, 0, actionName);
    else
        m_textView->insertText(QString(), *range);
    return true;
}

bool MarkdownWritingView::pasteRichSource(const QString &pasted)
{
    // A running composition owns the marked text, and replacing the source beneath it would pull
    // that text away, so the paste is declined.
    if (!m_textView->isEditable() || m_textView->hasMarkedText() || !m_richProjection)
        return false;
    // A first test on the pasted text alone: without an object in it there is no reason to parse
    // the whole note, and the paste is left to ordinary handling.
    if (MarkdownRichProjection(pasted, m_richProjectionKinds).objects().isEmpty())
        return false;
    const std::optional<MarkdownRichProjection::SourceEdit> edit = m_richProjection->editText(m_textView->selectedRange(), pasted);
    if (!edit)
        return false;
    const QString source = replaced(m_richProjection->source(), edit->range, pasted);
    // The stretch counts in the new source. Pasting 30 characters at 20 gives {20, 30}, and the
    // caret later goes to its end at 50.
    const TextRange stretch{edit->range.location, pasted.size()};
    const MarkdownRichProjection after(source, m_richProjectionKinds);
    const auto &objects = after.objects();
    // The second test, in context: text that holds an object by itself may hold none once it
    // stands among its surroundings. Objects elsewhere in the note, or merely touching the
    // stretch, do not count.
    if (std::none_of(objects.cbegin(), objects.cend(), [&](const Object &object) { return overlaps(object.sourceRange, stretch); }))
        return false;
    applyRichSourceSnapshot(source, {stretch.end(), 0}, edit->range, pasted.size(), QStringLiteral("Paste"));
    return true;
}

// -- Snapshots ------------------------------------------------------------------------------------

void MarkdownWritingView::applyRichSourceSnapshot(const QString &source, TextRange selection, TextRange editRange,
                                                  qsizetype replacementLength, const QString &actionName)
{
    if (!m_richProjection)
        return;
    MarkdownRichProjection after(source, m_richProjectionKinds);
    QUndoStack *stack = m_textView->undoStack();
    // Without undo there is nothing to push, so the install that the step's redo would have done
    // is made directly.
    if (!stack || !m_textView->allowsUndo()) {
        installRichSourceSnapshot(after, selection, editRange, replacementLength);
        return;
    }
    // The step's push installs the new source; typing after it starts a step of its own.
    m_textView->breakUndoCoalescing();
    // The old projection and the old selection are copied into the step before push runs its redo,
    // which replaces both in the view. The stack owns the step from here on.
    stack->push(new SnapshotStep(this, *m_richProjection, sourceSelectedRange(), std::move(after), selection, editRange,
                                 replacementLength, actionName));
}

void MarkdownWritingView::installRichSourceSnapshot(const MarkdownRichProjection &projection, TextRange selection, TextRange editRange,
                                                    qsizetype replacementLength)
{
    if (!m_richProjection)
        return;
    // Told before the projection is swapped, because editRange counts in the old source.
    if (onTextEdit)
        onTextEdit(editRange, replacementLength);
    // The new projection has to be in place before the display is replaced. If that replacement
    // reaches textDidChange, followDisplay then finds both texts equal and accepts them; otherwise
    // it would try to read the change as an edit of the old projection.
    m_richProjection = projection;
    const QString source = m_richProjection->source();
    const QString display = m_richProjection->display();
    m_suppressesChangeCallback = true;
    replaceDisplayKeepingHistory(display);
    // A selection that the new projection cannot map becomes a caret at the end of the display.
    m_textView->setSelectedRange(m_richProjection->displayRange(selection).value_or(TextRange{display.size(), 0}));
    m_suppressesChangeCallback = false;
    forgetHighlighted();
    highlight();
    setNeedsLayout();
    // Called once the flag is down and the view holds the new projection, display and selection,
    // so a listener that asks the view finds them in agreement.
    if (onTextChange)
        onTextChange(source);
    if (onRichObjectChange)
        onRichObjectChange();
}

// Brings the text storage to the given display without recording an undo step: the caller's own
// step, or the one being taken back, already accounts for the change.
void MarkdownWritingView::replaceDisplayKeepingHistory(const QString &display)
{
    TextStorage *storage = m_textView->textStorage();
    if (!storage)
        return;
    // Only the stretch that differs is replaced, so the layout before and after it stands.
    const QString &old = storage->string();
    const qsizetype shorter = std::min(old.size(), display.size());
    qsizetype prefix = 0;
    while (prefix < shorter && old.at(prefix) == display.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    // The suffix may not run into the prefix. From "aa" to "aaa" the prefix is 2 and leaves no
    // room for a suffix, so one "a" is inserted at 2; without the limit the suffix would also be 2
    // and the range would run backwards from 2 to 0.
    while (suffix < shorter - prefix && old.at(old.size() - 1 - suffix) == display.at(display.size() - 1 - suffix))
        ++suffix;
    const bool allows = m_textView->allowsUndo();
    m_textView->setAllowsUndo(false);
    storage->replaceCharacters(TextRange::fromBounds(prefix, old.size() - suffix),
                               display.mid(prefix, display.size() - suffix - prefix), m_textView->typingAttributes());
    // Puts back the setting found on entry rather than plain true, since undo may have been off
    // already.
    m_textView->setAllowsUndo(allows);
}

// -- Source edits ---------------------------------------------------------------------------------

bool MarkdownWritingView::applySourceEdit(const EditorEdit &edit, const std::optional<QString> &actionName, bool breakUndoCoalescing)
{
    if (!m_richProjection)
        return EditorEditing::apply(*m_textView, edit, actionName, breakUndoCoalescing);
    const MarkdownRichProjection &projection = *m_richProjection;
    // Both the range and the replacement must be acceptable to the projection before anything is
    // touched, so a refusal leaves the text as it was.
    const std::optional<TextRange> displayRange = projection.displayRange(edit.range);
    if (!displayRange || !projection.editText(*displayRange, edit.replacement))
        return false;
    const qsizetype from = edit.range.location;
    const qsizetype length = edit.replacement.size();
    const qsizetype sourceDelta = length - edit.range.length;
    const qsizetype displayDelta = length - displayRange->length;
    using Affinity = MarkdownRichProjection::Affinity;
    // edit.selection counts in the source after the edit, but the projection still knows only the
    // one before. Say {10, 2} is replaced by 5 characters and shows at display {6, 2}. Position 8
    // lies before the edit and maps as it stands; 12 lies inside the replacement and becomes 6 + 2
    // = 8; 20 lies after it, so it is looked up as 17 and the result moved on by 3.
    const auto toDisplay = [&](qsizetype position) -> std::optional<qsizetype> {
        if (position <= from)
            return projection.displayLocation(position, Affinity::before);
        if (position <= from + length)
            return displayRange->location + (position - from);
        const std::optional<qsizetype> before = projection.displayLocation(position - sourceDelta, Affinity::before);
        return before ? std::optional<qsizetype>(*before + displayDelta) : std::nullopt;
    };
    const std::optional<qsizetype> start = toDisplay(edit.selection.location);
    const std::optional<qsizetype> end = toDisplay(edit.selection.end());
    // Both ends must map and stay in order, or no range could be built from them.
    if (!start || !end || *end < *start)
        return false;
    return EditorEditing::apply(*m_textView, {*displayRange, edit.replacement, TextRange::fromBounds(*start, *end)}, actionName,
                                breakUndoCoalescing);
}

bool MarkdownWritingView::applySourceEdits(const QList<EditorEdit> &edits, const QString &actionName)
{
    if (!m_textView->isEditable() || edits.isEmpty())
        return false;
    const qsizetype sourceLength = text().size();
    // The edits have to come last place first and must not overlap: each must end at or before the
    // start of the one before it. {20, 3} then {10, 5} passes, as 15 is not past 20; the other way
    // round, 23 is past 10 and the whole list is refused. In this order an edit never shifts the
    // ranges of those still to come.
    qsizetype bound = sourceLength;
    for (const EditorEdit &edit : edits) {
        if (edit.range.location < 0 || edit.range.length < 0 || edit.range.end() > bound)
            return false;
        // Checked for the whole list before the first edit is made, so that a refusal that can be
        // foreseen costs no rollback.
        if (m_richProjection) {
            const std::optional<TextRange> display = m_richProjection->displayRange(edit.range);
            if (!display || !m_richProjection->editText(*display, edit.replacement))
                return false;
        }
        bound = edit.range.location;
    }
    QUndoStack *stack = m_textView->undoStack();
    m_textView->breakUndoCoalescing();
    const int stepsBefore = stack->count();
    // The macro gathers the edits into one undo step under one name. Every way out of the loop has
    // to call endMacro, or the steps that follow would be swallowed by the open group.
    stack->beginMacro(actionName);
    for (const EditorEdit &edit : edits) {
        if (!applySourceEdit(edit, std::nullopt, false)) {
            stack->endMacro();
            if (stack->count() > stepsBefore) {
                stack->undo();
                // A redo of the half-made group would bring back an edit nobody asked for.
                auto *dropped = const_cast<QUndoCommand *>(stack->command(stack->count() - 1));
                // QUndoStack deletes an obsolete command when asked to redo it, without running
                // it. The redo below therefore takes the undone group off the stack and changes no
                // text. The cast is needed because command() gives a const pointer.
                dropped->setObsolete(true);
                stack->redo();
            }
            return false;
        }
        // The selection counts in the source after this edit, so it is mapped only now. Each round
        // sets its own, and the last edit's selection is the one that stands.
        const TextRange selection =
            m_richProjection ? m_richProjection->displayRange(edit.selection).value_or(edit.selection) : edit.selection;
        m_textView->setSelectedRange(selection);
    }
    stack->endMacro();
    return true;
}

// -- Tasks and objects ----------------------------------------------------------------------------

bool MarkdownWritingView::toggleTask(qsizetype displayLocation)
{
    if (!m_textView->isEditable())
        return false;
    const QString source = text();
    const qsizetype location = m_richProjection ? m_richProjection->sourceLocation(displayLocation).value_or(displayLocation) : displayLocation;
    const TextStorage *storage = m_textView->textStorage();
    // The click has a place in the display and another in the source, two texts of different
    // length with a projection, so each is checked against its own.
    if (location < 0 || location >= source.size() || !storage || displayLocation < 0 || displayLocation >= storage->length())
        return false;
    // Finds the line around the click, without its line end, so that only this line's box can
    // match. Either \n or \r ends a line.
    qsizetype start = location;
    while (start > 0 && source.at(start - 1) != u'\n' && source.at(start - 1) != u'\r')
        --start;
    qsizetype end = location;
    while (end < source.size() && source.at(end) != u'\n' && source.at(end) != u'\r')
        ++end;
    static const Regex task(QStringLiteral("^[ \\t]*[-*+][ \\t]+\\[([ xX])\\]"));
    const std::optional<Regex::Match> match = task.firstMatch(source, TextRange::fromBounds(start, end));
    // The group is the single character between the brackets. For a line "  - [x] milk" at the
    // start of the note that is {5, 1}, and only this character is replaced.
    const std::optional<TextRange> box = match ? match->range(1) : std::nullopt;
    if (!box)
        return false;
    // The line holding a box is not enough: the clicked character itself must carry the task
    // attribute, so a click elsewhere on the line does not toggle it.
    if (!storage->attribute(EditorAttribute::tovelTaskChecked, displayLocation).isValid())
        return false;
    const QChar mark = source.at(box->location);
    const QString replacement = mark == u'x' || mark == u'X' ? QStringLiteral(" ") : QStringLiteral("x");
    // One character replaces one character, so every source position stays put and the present
    // selection can be passed on as the selection after the edit.
    return applySourceEdit({*box, replacement, sourceSelectedRange()}, QStringLiteral("Toggle Task"), true);
}

// Replaces the source of the one object that starts exactly at this display location. A location
// inside or beside an object finds nothing and returns false.
bool MarkdownWritingView::replaceRichObject(qsizetype displayLocation, const QString &source, const QString &actionName)
{
    if (!m_richProjection)
        return false;
    const auto &objects = m_richProjection->objects();
    const auto object = std::find_if(objects.cbegin(), objects.cend(),
                                     [&](const Object &candidate) { return candidate.displayRange.location == displayLocation; });
    if (object == objects.cend())
        return false;
    // Worked out before anything is pushed: if the projection cannot take the new source, no undo
    // step is left behind.
    std::optional<MarkdownRichProjection> replacedProjection = m_richProjection->replacingObject(displayLocation, source);
    if (!replacedProjection)
        return false;
    QUndoStack *stack = m_textView->undoStack();
    if (!stack || !m_textView->allowsUndo())
        return installReplacedObject(displayLocation, source, std::move(replacedProjection));
    m_textView->breakUndoCoalescing();
    // The object belongs to the current projection, which push replaces by running redo, so its
    // source is copied into the step first.
    stack->push(new ObjectStep(this, displayLocation, object->source, *m_richProjection, source, std::move(*replacedProjection),
                               actionName));
    return true;
}

bool MarkdownWritingView::installReplacedObject(qsizetype displayLocation, const QString &source,
                                                std::optional<MarkdownRichProjection> replacedProjection)
{
    if (!m_richProjection)
        return false;
    // A caller may leave the projection out, and then it is built here from the current one. The
    // undo steps pass theirs, so that no fresh build takes its place.
    if (!replacedProjection)
        replacedProjection = m_richProjection->replacingObject(displayLocation, source);
    const auto &objects = m_richProjection->objects();
    const auto object = std::find_if(objects.cbegin(), objects.cend(),
                                     [&](const Object &candidate) { return candidate.displayRange.location == displayLocation; });
    if (!replacedProjection || object == objects.cend())
        return false;
    // The object's range counts in the old source, and the object itself is part of the old
    // projection, so this has to come before the assignment below. The object must not be used
    // after it.
    if (onTextEdit)
        onTextEdit(object->sourceRange, source.size());
    m_richProjection = std::move(replacedProjection);
    // The display keeps its one object character: only the attachment over it changes.
    m_textView->setSelectedRange({displayLocation + 1, 0});
    forgetHighlighted();
    highlight();
    setNeedsLayout();
    if (onTextChange)
        onTextChange(m_richProjection->source());
    if (onRichObjectChange)
        onRichObjectChange();
    return true;
}

// -- Composition ----------------------------------------------------------------------------------

bool MarkdownWritingView::followDisplay(const QString &display)
{
    if (!m_richProjection)
        return false;
    // Already in step, so there is nothing to do. This is what lets textDidChange run after
    // followComposition has brought the projection up to date.
    if (display == m_richProjection->display())
        return true;
    const std::optional<MarkdownRichProjection::SourceEdit> edit = m_richProjection->edit(display);
    // Works on a separate value: when the change cannot be followed, m_richProjection is left
    // untouched and textDidChange can restore the display from it.
    std::optional<MarkdownRichProjection> changed = edit ? m_richProjection->applyingProseEdit(*edit, display) : std::nullopt;
    if (!changed)
        return false;
    m_richProjection = std::move(changed);
    return true;
}

// Keeps the projection in step with the display while text is being composed, but holds back the
// report: onTextChange is not called from here until no marked text is left.
void MarkdownWritingView::followComposition()
{
    if (!m_richProjection)
        return;
    const QString display = displayText();
    if (display != m_richProjection->display() && followDisplay(display))
        m_compositionUnreported = true;
    // Once the composition is over, textDidChange makes a single report for all its steps and
    // clears the flag. The flag, not a difference in the text, decides this, because the
    // projection has followed along and no difference remains to be seen.
    if (m_compositionUnreported && !m_textView->hasMarkedText())
        textDidChange(*m_textView);
}
