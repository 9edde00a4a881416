// What assistive technology reads of a text view.
#include "TovelText/TextView.h"

#include "TovelText/LayoutManager.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextViewDelegate.h"
#include "TovelText/TextViewPrivate.h"
#include "TovelCore/Support/TextLines.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

// -- The accessible interface ------------------------------------------------------------------

// The view as an editable text to assistive technology: every offset is one of the accessibility
// string, mapped to and from the storage.
class TextViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface, public QAccessibleEditableTextInterface {
public:
    // The widget handed to the base class is the one view() casts back. That static_cast holds
    // only because this constructor takes nothing but a TextView.
    explicit TextViewAccessible(TextView *view) : QAccessibleWidget(view, QAccessible::EditableText) {}
    TextView *view() const { return static_cast<TextView *>(widget()); }
    // The view owns the projection and announceTextChange() destroys the old one after an edit, so
    // fetch it afresh each time and never keep the reference across a change of text.
    const TextView::AccessibilityProjection &projection() const { return view()->accessibilityProjection(); }

    // Each interface is a separate base class with its own address inside the object. The
    // static_cast moves the pointer to that base before it becomes void *; returning plain this
    // would hand Qt the wrong address.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        // The value comes from the same projected text that the offsets count in, so a reader can
        // index into it with them.
        if (t == QAccessible::Value)
            return projection().text;
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return int(view()->accessibilityChildren().size()); }
    QAccessibleInterface *child(int index) const override
    {
        // The list is fetched anew on each call, and an index outside it gives null rather than an
        // assertion in operator[].
        const QList<QObject *> children = view()->accessibilityChildren();
        return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // indexOf() gives -1 for an object that is not in the list, which is also the answer for a
        // null child.
        return child ? int(view()->accessibilityChildren().indexOf(child->object())) : -1;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // The two flags are opposites, read from the view at the time of the query, so a later
        // change of isEditable() needs no bookkeeping here.
        s.editable = view()->isEditable();
        s.readOnly = !view()->isEditable();
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }

    // -- Selection and caret
    QList<TextRange> selections() const
    {
        // A caret is an empty range in selectedRanges(). It is left out, so a view with only a
        // caret reports a selection count of 0, and the indexes used by selection() count
        // non-empty ranges only.
        QList<TextRange> ranges;
        for (const TextRange &range : view()->selectedRanges()) {
            if (!range.isEmpty())
                ranges.append(range);
        }
        return ranges;
    }
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        const QList<TextRange> ranges = selections();
        // value() returns a default range for an index past the end, where operator[] would
        // assert. The offsets are then reported as 0 and 0.
        const TextRange range = ranges.value(selectionIndex);
        *startOffset = selectionIndex < ranges.size() ? view()->accessibilityOffsetForCharacterIndex(range.location) : 0;
        *endOffset = selectionIndex < ranges.size() ? view()->accessibilityOffsetForCharacterIndex(range.end()) : 0;
    }
    int selectionCount() const override { return int(selections().size()); }
    // Goes through setSelection(), which ignores its index and sets a single range, so the new
    // selection takes the place of the current one.
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    // Collapses to a caret at the start of the selected range, whichever index is asked for.
    void removeSelection(int) override { view()->setSelectedRange({view()->selectedRange().location, 0}); }
    void setSelection(int, int startOffset, int endOffset) override
    {
        // The offsets may come in either order: 9 and 4 select the same text as 4 and 9. They are
        // ordered before mapping, so from never lies beyond to.
        const qsizetype from = view()->characterIndexForAccessibilityOffset(std::min(startOffset, endOffset));
        const qsizetype to = view()->characterIndexForAccessibilityOffset(std::max(startOffset, endOffset));
        view()->setSelectedRange(TextRange::fromBounds(from, to));
    }
    int cursorPosition() const override
    {
        // The caret is the end of the selection away from the anchor. For a selection from 3 to 8
        // it is 8 when the anchor is 3, and 3 when the anchor is 8. announceSelectionChange() uses
        // the same rule, and the two must agree.
        const TextRange range = view()->selectedRange();
        return view()->accessibilityOffsetForCharacterIndex(range.location == view()->m_anchor ? range.end() : range.location);
    }
    void setCursorPosition(int position) override { view()->setSelectedRange({view()->characterIndexForAccessibilityOffset(position), 0}); }

    // -- Text
    QString text(int startOffset, int endOffset) const override
    {
        // Both offsets are forced into the text, and the end is never below the start. In a text
        // of 10 characters, 7 to 99 reads the last three, and 8 to 2 reads nothing.
        const QString &text = projection().text;
        const int from = std::clamp(startOffset, 0, int(text.size()));
        const int to = std::clamp(endOffset, from, int(text.size()));
        return text.mid(from, to - from);
    }
    int characterCount() const override { return int(projection().text.size()); }

    // Lines are the lines on screen (wrapped), not paragraphs.
    TextRange lineAt(int offset) const
    {
        // Layout works in storage indexes, while callers pass and expect accessible offsets, so
        // the offset is mapped on the way in and the range on the way out.
        LayoutManager *manager = view()->layoutManager();
        const qsizetype index = view()->characterIndexForAccessibilityOffset(offset);
        if (!manager || view()->string().isEmpty())
            return {0, 0};
        TextRange line;
        // The position after the last character has nothing laid out at it, so the last character
        // stands in for it. The character index is passed as a glyph index, which relies on the
        // two being the same.
        manager->lineFragmentRectForGlyph(std::min(index, view()->string().size() - 1), &line);
        // After a final paragraph break the caret stands on an empty last line. In "ab\n" index 3
        // gives the empty range at 3, not the line holding "ab".
        if (index == view()->string().size() && index > 0 && TextLines::isParagraphSeparator(view()->string().back()))
            line = {index, 0};
        return TextRange::fromBounds(view()->accessibilityOffsetForCharacterIndex(line.location),
                                     view()->accessibilityOffsetForCharacterIndex(line.end()));
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset, int *endOffset) const override
    {
        // Only lines depend on layout. The other boundaries go to Qt's own implementation, which
        // works on what text() and characterCount() return and so stays in accessible offsets.
        if (boundary != QAccessible::LineBoundary)
            return QAccessibleTextInterface::textAtOffset(offset, boundary, startOffset, endOffset);
        const TextRange line = lineAt(offset);
        *startOffset = int(line.location);
        *endOffset = int(line.end());
        return text(*startOffset, *endOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset, int *endOffset) const override
    {
        if (boundary != QAccessible::LineBoundary)
            return QAccessibleTextInterface::textBeforeOffset(offset, boundary, startOffset, endOffset);
        const TextRange current = lineAt(offset);
        // The first line has nothing before it, which is reported as offsets of -1 with an empty
        // string.
        if (current.location == 0) {
            *startOffset = *endOffset = -1;
            return {};
        }
        return textAtOffset(int(current.location) - 1, boundary, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset, int *endOffset) const override
    {
        if (boundary != QAccessible::LineBoundary)
            return QAccessibleTextInterface::textAfterOffset(offset, boundary, startOffset, endOffset);
        const TextRange current = lineAt(offset);
        if (current.end() >= characterCount() && !(current.isEmpty() && current.end() < characterCount())) {
            *startOffset = *endOffset = -1;
            return {};
        }
        // A line's range stops where the next one starts, so its end offset already lies in the
        // following line.
        return textAtOffset(int(current.end()), boundary, startOffset, endOffset);
    }

    QRect characterRect(int offset) const override
    {
        // At the end of the text there is no character to measure, so an empty range is asked for
        // and the rectangle is that of the insertion point.
        const qsizetype index = view()->characterIndexForAccessibilityOffset(offset);
        const QRectF rect = view()->firstRectForCharacterRange({index, index < view()->string().size() ? 1 : 0});
        // The rectangle passes through viewport coordinates to screen coordinates, which is what
        // Qt expects here. offsetAtPoint() takes the same path the other way round.
        const QRectF local(view()->viewportPoint(rect.topLeft()), rect.size());
        return QRect(view()->viewport()->mapToGlobal(local.topLeft().toPoint()), local.size().toSize());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        const QPointF local = view()->viewport()->mapFromGlobal(point);
        return view()->accessibilityOffsetForCharacterIndex(view()->characterIndexForInsertionAtPoint(view()->documentPoint(local)));
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        // An end before the start is raised to the start, so the range never runs backwards.
        const qsizetype from = view()->characterIndexForAccessibilityOffset(startIndex);
        view()->scrollRangeToVisible(TextRange::fromBounds(from, std::max(from, view()->characterIndexForAccessibilityOffset(endIndex))));
    }
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = offset;
        *endOffset = offset;
        return {};
    }

    // -- Editing, through the same brackets as typing
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        // The target is passed to the view explicitly instead of being taken from its selection.
        // An end below the start counts as the start, so offsets 5 and 2 insert at 5 and remove
        // nothing.
        const qsizetype from = view()->characterIndexForAccessibilityOffset(startOffset);
        const qsizetype to = view()->characterIndexForAccessibilityOffset(std::max(startOffset, endOffset));
        view()->insertText(text, TextRange::fromBounds(from, to));
    }
    // Deletion and insertion are both special cases of replacement: one has an empty text, the
    // other an empty range.
    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, QString()); }
    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }
};

namespace {

// Returning null for any other object lets Qt go on to ask the other factories. A returned
// interface passes into the care of Qt's accessibility cache, so nothing here deletes it.
QAccessibleInterface *textViewAccessibleFactory(const QString &, QObject *object)
{
    if (auto *view = qobject_cast<TextView *>(object))
        return new TextViewAccessible(view);
    return nullptr;
}

} // namespace

void installTextViewAccessibility()
{
    // The initialiser of a function static runs once, even with several threads calling, so this
    // may be called for every view.
    static const bool installed = [] {
        QAccessible::installFactory(textViewAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

// -- Accessibility ----------------------------------------------------------------------------

QString TextView::accessibilityString(TextRange range) const
{
    // AccessibilityProjection::of() asks for the whole text first, and for single characters only
    // if the whole differs from the storage. What is returned for {i, 1} therefore has to fit what
    // is returned for the full range.
    return range.clamped(string().size()).of(string());
}

QList<QObject *> TextView::accessibilityChildren() const
{
    return {};
}

// -- The projection -----------------------------------------------------------------------------

TextView::AccessibilityProjection TextView::AccessibilityProjection::of(const TextView &view)
{
    AccessibilityProjection projection;
    const QString storage = view.string();
    // The offsets need one entry per storage character and one for the end, so 5 characters take 6
    // entries. Any other count discards the given text as well, and the projection is built
    // through accessibilityString() below.
    if (std::optional<std::pair<QString, std::vector<int>>> given = view.accessibilityTextAndOffsets();
        given && given->second.size() == size_t(storage.size()) + 1) {
        projection.text = std::move(given->first);
        // Equal texts leave both tables empty, which the two offset methods read as a one-to-one
        // mapping.
        if (projection.text == storage)
            return projection;
        projection.toAccessible = std::move(given->second);
        // Each accessible offset belongs to the last storage offset that falls at or before it.
        projection.toStorage.assign(size_t(projection.text.size()) + 1, storage.size());
        // Storage "a*b" read as "ab" has the offsets 0, 1, 1, 2. Walking down from the end, i = 3
        // claims accessible offset 2, i = 2 claims 1, i = 1 finds it taken, and i = 0 claims 0.
        // The result is 0, 2, 3, so offset 1 lands after the hidden mark.
        qsizetype k = qsizetype(projection.text.size());
        for (qsizetype i = storage.size(); i >= 0; --i) {
            // k indexes toStorage, so a given offset outside the text is pulled into range before
            // it steers the loop.
            const qsizetype at = std::clamp<qsizetype>(projection.toAccessible[size_t(i)], 0, projection.text.size());
            for (; k >= at; --k)
                projection.toStorage[size_t(k)] = i;
        }
        return projection;
    }
    projection.text = view.accessibilityString({0, storage.size()});
    if (projection.text == storage)
        return projection;
    // Character by character: what each one reads as (nothing for a hidden mark).
    projection.text.clear();
    // For "a*b" with a hidden star this gives toAccessible 0, 1, 1, 2 and toStorage 0, 2, 3. A
    // character read as three characters puts its own index into toStorage three times, so an
    // offset inside the piece maps back to that character.
    projection.toAccessible.resize(size_t(storage.size()) + 1);
    projection.toStorage.reserve(size_t(storage.size()) + 1);
    for (qsizetype i = 0; i < storage.size(); ++i) {
        projection.toAccessible[size_t(i)] = int(projection.text.size());
        const QString piece = view.accessibilityString({i, 1});
        for (qsizetype k = 0; k < piece.size(); ++k)
            projection.toStorage.push_back(i);
        projection.text += piece;
    }
    // The closing entries map the end of one text to the end of the other. Without them the end of
    // a range reaching the last character could not be mapped.
    projection.toAccessible[size_t(storage.size())] = int(projection.text.size());
    projection.toStorage.push_back(storage.size());
    return projection;
}

int TextView::AccessibilityProjection::accessibleOffset(qsizetype storageOffset) const
{
    // An empty table stands for identical texts, where the offset only needs clamping: in a text
    // of 10 characters, 50 becomes 10 and -1 becomes 0.
    if (toAccessible.empty())
        return int(std::clamp<qsizetype>(storageOffset, 0, text.size()));
    return toAccessible[size_t(std::clamp<qsizetype>(storageOffset, 0, qsizetype(toAccessible.size()) - 1))];
}

qsizetype TextView::AccessibilityProjection::storageOffset(int accessibleOffset) const
{
    if (toStorage.empty())
        return std::clamp<qsizetype>(accessibleOffset, 0, text.size());
    // Out-of-range offsets fall to the first or last entry, and the last one is the end of the
    // storage.
    return toStorage[size_t(std::clamp<qsizetype>(accessibleOffset, 0, qsizetype(toStorage.size()) - 1))];
}

const TextView::AccessibilityProjection &TextView::accessibilityProjection() const
{
    // Built on first use and kept. Its existence also tells the announce methods that somebody has
    // read the text, so calling this without need turns the events on.
    if (!m_accessibility)
        m_accessibility = std::make_unique<AccessibilityProjection>(AccessibilityProjection::of(*this));
    return *m_accessibility;
}

qsizetype TextView::characterIndexForAccessibilityOffset(int offset) const
{
    return accessibilityProjection().storageOffset(offset);
}

int TextView::accessibilityOffsetForCharacterIndex(qsizetype index) const
{
    return accessibilityProjection().accessibleOffset(index);
}

// Tells assistive technology what an edit changed, in its offsets: the old projection against the
// new one over the edited range.
void TextView::announceTextChange(TextRange editedRange, qsizetype changeInLength)
{
    // Only once assistive technology has read the text (the projection exists): nobody else
    // listens, and long notes pay nothing.
    std::unique_ptr<AccessibilityProjection> old = std::move(m_accessibility);
    // The move has already emptied m_accessibility, so the next call to accessibilityProjection()
    // builds from the current text. This has to run after the storage holds the edit.
    if (!old)
        return;
    const AccessibilityProjection &now = accessibilityProjection();
    // editedRange describes the text after the edit, so its old end is found by taking the change
    // in length off. Replacing "cat" at 4 with "horses" gives the range 4 to 10 and a change of 3:
    // old 4 to 7, new 4 to 10.
    const int oldFrom = old->accessibleOffset(editedRange.location);
    const int oldTo = old->accessibleOffset(editedRange.end() - changeInLength);
    const int newFrom = now.accessibleOffset(editedRange.location);
    const int newTo = now.accessibleOffset(editedRange.end());
    const QString removed = old->text.mid(oldFrom, oldTo - oldFrom);
    const QString inserted = now.text.mid(newFrom, newTo - newFrom);
    // An edit that alters only hidden characters leaves both strings empty, and then no event is
    // sent.
    if (!removed.isEmpty() && !inserted.isEmpty()) {
        QAccessibleTextUpdateEvent event(this, newFrom, removed, inserted);
        postAccessibilityEvent(event);
    } else if (!removed.isEmpty()) {
        QAccessibleTextRemoveEvent event(this, newFrom, removed);
        postAccessibilityEvent(event);
    } else if (!inserted.isEmpty()) {
        QAccessibleTextInsertEvent event(this, newFrom, inserted);
        postAccessibilityEvent(event);
    }
}

void TextView::postAccessibilityEvent(QAccessibleEvent &event)
{
    // The events are locals of the callers and end with them, so no pointer to one may be kept.
    QAccessible::updateAccessibility(&event);
}

void TextView::announceSelectionChange()
{
    // As with text changes, nothing is announced until the projection exists, and asking for an
    // offset before this check would create it.
    if (!m_accessibility)
        return;
    const TextRange range = selectedRange();
    const qsizetype head = range.location == m_anchor ? range.end() : range.location;
    QAccessibleTextCursorEvent moved(this, accessibilityOffsetForCharacterIndex(head));
    postAccessibilityEvent(moved);
    // An empty range gives equal start and end offsets, which tells a reader that the earlier
    // selection is gone.
    QAccessibleTextSelectionEvent selected(this, accessibilityOffsetForCharacterIndex(range.location),
                                           accessibilityOffsetForCharacterIndex(range.end()));
    postAccessibilityEvent(selected);
}
