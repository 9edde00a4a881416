// The write paths of the editor's text view that keys and commands share, and its accessibility.
#include "Tovel/Editor/TovelNSTextView.h"

#include "Tovel/Editor/TovelTextViewCoordinator.h"
#include "TovelCore/Editing/MinimalEdit.h"
#include "TovelEditorKit/EditorAccessibilityProjection.h"
#include "TovelEditorKit/EditorFolding.h"
#include "TovelEditorKit/EditorMarkerLayoutDelegate.h"
#include "TovelEditorKit/TovelImageSources.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"

#include <QAbstractButton>

// Opens folds the edit touches, asks whether the change may go ahead and makes it. It does not
// call didChangeText: the caller does that after putting back pictures or the selection. On false
// the text is untouched, though a fold may have been opened.
bool TovelNSTextView::guardedReplace(TextRange range, const QString &text)
{
    folding().unfoldIfEdited(range);
    // Naming the base class makes the question go to its version, past any override in this class.
    if (!TextView::shouldChangeTextInRange(range, text))
        return false;
    replaceCharacters(range, text);
    return true;
}

void TovelNSTextView::replaceSelection(const QString &text)
{
    const TextRange range = selectedRange().clamped(string().size());
    // Collected before the replacement, which removes the characters that carry the pictures, and
    // put back before didChangeText, so that whoever hears of the change finds them in place.
    const QList<CarriedImage> images = TovelImageSources::collect(*textStorage(), range);
    if (!guardedReplace(range, text))
        return;
    TovelImageSources::reattach(*textStorage(), images, {range.location, text.size()});
    didChangeText();
}

// Replaces only the part in which the new text differs from the old, so pictures and attributes
// elsewhere stay. Returns false, with the selection unmoved, when the change is refused.
bool TovelNSTextView::replaceMinimally(const QString &text, TextRange selection)
{
    const MinimalEdit::Change change = MinimalEdit::change(string(), text);
    const QList<CarriedImage> images = TovelImageSources::collect(*textStorage(), change.range);
    if (!guardedReplace(change.range, change.replacement))
        return false;
    TovelImageSources::reattach(*textStorage(), images, {change.range.location, change.replacement.size()});
    didChangeText();
    setSelectedRange(selection.clamped(string().size()));
    // The new text must be laid out before scrolling, since the selection's place depends on it.
    layoutManager()->ensureLayoutForTextContainer(textContainer());
    scrollRangeToVisible(selectedRange());
    return true;
}

// Puts the text on lines of its own, adding a line break only on a side where there is neither one
// already nor an end of the text. Inserting "X" at 1 in "ab" makes "\nX\n", and the caret goes to
// 1 + 3 = 4, just before the "b".
void TovelNSTextView::insertAsBlock(const QString &text)
{
    const QString current = string();
    const TextRange selection = selectedRange().clamped(current.size());
    QString framed = text;
    if (selection.location > 0 && current.at(selection.location - 1) != u'\n')
        framed.prepend(QLatin1Char('\n'));
    if (selection.end() < current.size() && current.at(selection.end()) != u'\n')
        framed.append(QLatin1Char('\n'));
    if (!guardedReplace(selection, framed))
        return;
    // Typing goes on after what was pasted, as after any paste.
    setSelectedRange({selection.location + framed.size(), 0});
    didChangeText();
}

void TovelNSTextView::applyBlockResult(const BlockFormatCommand::Result &result)
{
    const TextRange edited = result.editedRange.clamped(string().size());
    // A result that changes nothing ends here, before any fold is opened or a change is announced;
    // its selection is not applied either.
    if (edited.of(string()) == result.replacement)
        return;
    const QList<CarriedImage> images = TovelImageSources::collect(*textStorage(), edited);
    if (!guardedReplace(edited, result.replacement))
        return;
    TovelImageSources::reattach(*textStorage(), images, {edited.location, result.replacement.size()});
    // The selection is known as pending while didChangeText runs, and is set for good afterwards,
    // clamped to the length the text has by then.
    setPendingSelection(result.selection);
    didChangeText();
    setSelectedRange(result.selection.clamped(string().size()));
    layoutManager()->ensureLayoutForTextContainer(textContainer());
    scrollRangeToVisible(selectedRange());
}

// The transform returns the whole text, of which only the differing part is written. When nothing
// differs, as when merely moving between cells, just the selection changes and no edit is
// announced.
void TovelNSTextView::applyTableEdit(const TableTransform &transform)
{
    if (!isEditable())
        return;
    const std::optional<TableEditResult> result = transform(string(), selectedRange());
    if (!result)
        return;
    const MinimalEdit::Change change = MinimalEdit::change(string(), result->text);
    if (change.isEmpty()) {
        setSelectedRange(result->selection.clamped(string().size()));
        return;
    }
    if (!guardedReplace(change.range, change.replacement))
        return;
    didChangeText();
    setSelectedRange(result->selection.clamped(string().size()));
}

QString TovelNSTextView::accessibilityString(TextRange range) const
{
    const auto *markers = layoutManager() ? dynamic_cast<const EditorMarkerLayoutDelegate *>(layoutManager()->delegate()) : nullptr;
    // The projection is used only while markers are hidden, so that what is read out matches what
    // is seen. With another delegate, or when no projection can be made, the plain text is given.
    if (markers && markers->hidesMarkers() && textStorage()) {
        if (const std::optional<QString> projected = EditorAccessibilityProjection::string(range, *textStorage()))
            return *projected;
    }
    return TextView::accessibilityString(range);
}

QList<QObject *> TovelNSTextView::accessibilityChildren() const
{
    QList<QObject *> children = TextView::accessibilityChildren();
    // The bar's buttons, at whatever depth, join the children only while the bar is not hidden.
    if (selectionBar && !selectionBar->isHidden()) {
        for (QAbstractButton *button : selectionBar->findChildren<QAbstractButton *>())
            children.append(button);
    }
    return children;
}
