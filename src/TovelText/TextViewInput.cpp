// Keys, input methods, the mouse and drag and drop.
#include "TovelText/TextView.h"

#include "TovelText/LayoutManager.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextViewDelegate.h"
#include "TovelText/TextViewPrivate.h"
#include "TovelCore/Support/TextLines.h"
#include "TovelText/Pasteboard.h"

#include <QDateTime>
#include <QDrag>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QStyleHints>
#include <QUndoStack>

namespace {

// Whether a key's text begins with a printable character. Its first character is read whole: an
// emoji or any character beyond the first plane comes as two halves, neither printable alone.
bool startsPrintable(const QString &text)
{
    // Empty text counts as not printable, and testing for it first keeps at(0) within range.
    if (text.isEmpty())
        return false;
    if (text.size() > 1 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate())
        return QChar::isPrint(QChar::surrogateToUcs4(text.at(0), text.at(1)));
    return text.at(0).isPrint();
}

// The combining mark each dead key puts on the next letter.
QChar combiningMarkForDeadKey(int key)
{
    switch (key) {
    case Qt::Key_Dead_Grave:
        return QChar(0x0300);
    case Qt::Key_Dead_Acute:
        return QChar(0x0301);
    case Qt::Key_Dead_Circumflex:
        return QChar(0x0302);
    case Qt::Key_Dead_Tilde:
        return QChar(0x0303);
    case Qt::Key_Dead_Macron:
        return QChar(0x0304);
    case Qt::Key_Dead_Breve:
        return QChar(0x0306);
    case Qt::Key_Dead_Abovedot:
        return QChar(0x0307);
    case Qt::Key_Dead_Diaeresis:
        return QChar(0x0308);
    case Qt::Key_Dead_Abovering:
        return QChar(0x030A);
    case Qt::Key_Dead_Doubleacute:
        return QChar(0x030B);
    case Qt::Key_Dead_Caron:
        return QChar(0x030C);
    case Qt::Key_Dead_Cedilla:
        return QChar(0x0327);
    case Qt::Key_Dead_Ogonek:
        return QChar(0x0328);
    default:
        // A null character says that the key is not a dead key; keyPressEvent tests for it with
        // isNull.
        return {};
    }
}

// The spacing form of a dead key, typed when the next key cannot take the mark.
QString spacingFormOf(QChar mark)
{
    switch (mark.unicode()) {
    case 0x0300:
        return QStringLiteral("`");
    case 0x0301:
        return QStringLiteral("\u00B4");
    case 0x0302:
        return QStringLiteral("^");
    case 0x0303:
        return QStringLiteral("~");
    case 0x0308:
        return QStringLiteral("\u00A8");
    default:
        // A mark without a spacing form above is put on a space: a dead caron followed by x types
        // a space carrying U+030C, then the x.
        return QString(QChar(u' ')) + mark;
    }
}
} // namespace

// -- Keys and input methods -------------------------------------------------------------------

bool TextView::event(QEvent *event)
{
    // Qt sends ShortcutOverride before it runs a shortcut, and accepting it makes the key arrive
    // as an ordinary key press instead. A key is claimed when it has a command here or types
    // something without Ctrl or Alt, so a plain S goes to the text while a Ctrl+S with no command
    // here is left to the window.
    if (event->type() == QEvent::ShortcutOverride) {
        // Editing keys belong to the text, not to window shortcuts.
        auto *key = static_cast<QKeyEvent *>(event);
        if (!commandForKey(*key).isEmpty() || (startsPrintable(key->text())
                                               && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // QWidget's own event handling uses Tab and Backtab to move the focus, so both go straight
        // to keyPressEvent.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

// Keeps m_currentMouseEvent pointing at the mouse event while the base class passes it to the
// handlers below. The guard puts back the earlier pointer rather than null, so a mouse event
// handled inside another leaves the outer one in place, and no pointer to a finished event
// remains.
bool TextView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        const QMouseEvent *previous = m_currentMouseEvent;
        m_currentMouseEvent = static_cast<QMouseEvent *>(event);
        const auto restore = qScopeGuard([&] { m_currentMouseEvent = previous; });
        return QAbstractScrollArea::viewportEvent(event);
    }
    default:
        return QAbstractScrollArea::viewportEvent(event);
    }
}

// Takes a key as a dead key, a command or typed text, tried in that order. A command drops a
// waiting mark. A key that is ignored, such as Shift alone with its empty text, leaves the mark
// waiting, so a dead acute followed by Shift+E still gives É.
void TextView::keyPressEvent(QKeyEvent *event)
{
    const QKeyEvent *previous = m_currentKeyEvent;
    m_currentKeyEvent = event;
    const auto restore = qScopeGuard([&] { m_currentKeyEvent = previous; });

    const QChar mark = combiningMarkForDeadKey(event->key());
    if (!mark.isNull()) {
        m_deadKey = mark;
        event->accept();
        return;
    }
    const QString selector = commandForKey(*event);
    if (!selector.isEmpty()) {
        m_deadKey = QChar();
        doCommandBySelector(selector);
        event->accept();
        return;
    }
    QString text = event->text();
    // A tab is a control character and not printable, so it needs a test of its own. What is
    // ignored here can go on to the parent widget.
    if (!(startsPrintable(text) || text.startsWith(u'\t')) || (event->modifiers() & Qt::ControlModifier)) {
        event->ignore();
        return;
    }
    if (!m_deadKey.isNull()) {
        // A combining mark follows its letter, hence the order. With U+0301, e composes to é, one
        // unit like the text itself, and is used; q has no composed form, stays at two units and
        // is typed as ´q.
        const QString composed = (text + m_deadKey).normalized(QString::NormalizationForm_C);
        // A letter that takes the mark becomes one character; anything else is typed after the
        // mark's spacing form.
        text = composed.size() == text.size() ? composed : spacingFormOf(m_deadKey) + text;
        m_deadKey = QChar();
    }
    insertText(text);
    event->accept();
}

// -- Mouse ------------------------------------------------------------------------------------

int TextView::clickCountForPress(const QMouseEvent &event) const
{
    // The distance is measured in document coordinates, so scrolling between two presses moves the
    // point away and can start a new count.
    const QPointF point = documentPoint(event.position());
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const bool repeated = now - m_lastClickTime <= QGuiApplication::styleHints()->mouseDoubleClickInterval()
        && (point - m_lastClickPoint).manhattanLength() <= QGuiApplication::styleHints()->startDragDistance();
    // The count stops at 3. With a 400 ms interval, presses on one spot at 0, 200 and 400 ms count
    // 1, 2 and 3, and one at 600 ms is 3 again; a press too late or too far away is 1.
    return repeated ? std::min(m_clickCount + 1, 3) : 1;
}

// Makes this press the one that the next is measured against. The count has to be taken first: it
// compares with the time and point overwritten here, and afterwards any press would look like a
// repeat of itself.
void TextView::countHandledPress(const QMouseEvent &event)
{
    m_clickCount = clickCountForPress(event);
    m_lastClickTime = QDateTime::currentMSecsSinceEpoch();
    m_lastClickPoint = documentPoint(event.position());
}

// Sets up what the moves and the release carry on. A press inside the selection leaves it alone
// and fills m_dragStart; other presses select at once and record m_dragOrigin, m_granularity and
// m_anchor. The composition is committed before the index is looked up, because the commit edits
// the text and can shift positions.
void TextView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // A click ends a composition: what is composed so far stays, as typed.
    commitMarkedText();
    const QPointF point = documentPoint(event->position());
    countHandledPress(*event);

    const qsizetype index = characterIndexForInsertionAtPoint(point);
    LayoutManager *manager = layoutManager();
    // A click on a link goes to the delegate first.
    if (m_clickCount == 1 && m_delegate && manager && textStorage() && !(event->modifiers() & Qt::ShiftModifier)) {
        // The box test keeps a press beside the text from opening a link whose character the
        // lookup returned. If the delegate returns true, the press ends here; it has been counted
        // already, so a quick second press counts 2 and passes over this branch.
        const qsizetype character = manager->characterIndexForPoint(point - textContainerOrigin(), m_container);
        const std::optional<QUrl> link = textStorage()->attribute(TextAttribute::link, character).url();
        const QRectF box = manager->boundingRectForGlyphRange({character, 1}, m_container).translated(textContainerOrigin());
        if (link && box.contains(point) && m_delegate->clickedOnLink(*this, *link, character))
            return;
    }
    // A press inside the selection may start dragging it.
    const TextRange selection = selectedRange();
    if (m_clickCount == 1 && !selection.isEmpty() && selection.contains(index) && !(event->modifiers() & Qt::ShiftModifier)) {
        m_dragStart = event->position();
        return;
    }
    m_granularity = m_clickCount == 3 ? SelectionGranularity::paragraph
        : m_clickCount == 2          ? SelectionGranularity::word
                                     : SelectionGranularity::character;
    SelectionAffinity affinity = SelectionAffinity::downstream;
    // At a wrapped line's end one index has two places: the end of the upper line and the start of
    // the lower. If the upper line holds characters 0 to 9 and index is 10, a press above that
    // line's bottom edge takes the upstream place, and one below it the downstream place. The
    // bounds on index keep index - 1 from going below zero.
    if (manager && index > 0 && index < string().size()) {
        TextRange fragment;
        manager->lineFragmentRectForGlyph(index - 1, &fragment);
        const QRectF rect = manager->lineFragmentRectForGlyph(index - 1).translated(textContainerOrigin());
        if (fragment.end() == index && point.y() < rect.bottom())
            affinity = SelectionAffinity::upstream;
    }
    if (event->modifiers() & Qt::ShiftModifier) {
        // Shift keeps the anchor and moves the other end: with the anchor at 12, a press at 5
        // selects 5 to 12 and a later one at 20 selects 12 to 20. The anchor is written back after
        // setSelectedRanges so that this holds whatever the call does to it.
        const qsizetype anchor = m_anchor;
        m_dragOrigin = anchor;
        setSelectedRanges({TextRange::fromBounds(std::min(anchor, index), std::max(anchor, index))}, affinity, true);
        m_anchor = anchor;
    } else {
        const TextRange unit = rangeForGranularity(index, m_granularity);
        // The pressed index is kept, not the unit around it, because mouseMoveEvent works out the
        // unit again from m_dragOrigin and m_granularity.
        m_dragOrigin = index;
        m_anchor = unit.location;
        setSelectedRanges({unit}, affinity, true);
    }
}

void TextView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Counted in the press handler, like every other click.
    mousePressEvent(event);
}

// Without the left button a move just updates the pointer shape. With it, a filled m_dragStart
// means the selection itself may be dragged away; otherwise the move extends the selection from
// m_dragOrigin.
void TextView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        updatePointerShape(event->position());
        return;
    }
    if (m_dragStart) {
        if ((event->position() - *m_dragStart).manhattanLength() < QGuiApplication::styleHints()->startDragDistance())
            return;
        // Cleared before exec, which runs until the drag ends; left set, it would make a later
        // release place the caret as if nothing had been dragged.
        m_dragStart.reset();
        // Drag the selection out; a move within this view deletes the source after the drop.
        const TextRange selection = selectedRange();
        MemoryPasteboard pasteboard;
        writeSelectionToPasteboard(pasteboard);
        auto *drag = new QDrag(this);
        auto *data = new QMimeData;
        // The pasteboard lives on this stack frame, so its data is copied into the QMimeData,
        // which the QDrag then owns.
        for (const QString &format : pasteboard.types())
            data->setData(format, pasteboard.data(format));
        drag->setMimeData(data);
        const Qt::DropAction action = drag->exec(m_editable ? Qt::CopyAction | Qt::MoveAction : Qt::CopyAction, Qt::CopyAction);
        Q_UNUSED(action);
        Q_UNUSED(selection);
        return;
    }
    const QPointF point = documentPoint(event->position());
    const qsizetype index = characterIndexForInsertionAtPoint(point);
    // Whole units are joined at both ends. When dragging by words from one at 10 to 15, reaching a
    // word at 20 to 25 selects 10 to 25 with the anchor at 10; going back to one at 2 to 6 selects
    // 2 to 15 with the anchor at 15, so the starting word stays selected in both directions.
    const TextRange origin = rangeForGranularity(m_dragOrigin, m_granularity);
    const TextRange current = rangeForGranularity(index, m_granularity);
    const TextRange united = origin.united(current);
    const qsizetype anchor = index < m_dragOrigin ? united.end() : united.location;
    setSelectedRanges({united}, SelectionAffinity::downstream, true);
    m_anchor = anchor;
    scrollRangeToVisible({index, 0});
}

void TextView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_dragStart) {
        // A click inside the selection without dragging puts the caret there.
        m_dragStart.reset();
        const qsizetype index = characterIndexForInsertionAtPoint(documentPoint(event->position()));
        m_anchor = index;
        setSelectedRanges({TextRange{index, 0}}, SelectionAffinity::downstream, false);
        return;
    }
    // Repeats the selection with the last argument false, where the press and the moves passed
    // true, to mark it as final. The anchor is kept across the call so that a later Shift press
    // extends from the same end.
    if (m_stillSelecting) {
        const qsizetype anchor = m_anchor;
        setSelectedRanges(m_selectedRanges, m_affinity, false);
        m_anchor = anchor;
    }
}

void TextView::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (m_editable && data && (data->hasText() || data->hasUrls() || data->hasImage()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// The formats are not looked at again: Qt sends moves to a widget that accepted the drag's entry,
// and dragEnterEvent has checked them there.
void TextView::dragMoveEvent(QDragMoveEvent *event)
{
    if (!m_editable) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void TextView::dropEvent(QDropEvent *event)
{
    if (!m_editable) {
        event->ignore();
        return;
    }
    const bool fromHere = event->source() == this;
    const TextRange source = selectedRange();
    const qsizetype at = characterIndexForInsertionAtPoint(documentPoint(event->position()));
    // Dropping the selection onto itself changes nothing, so the drop is refused before anything
    // is edited.
    if (fromHere && source.contains(at)) {
        event->ignore();
        return;
    }
    MemoryPasteboard dropped;
    auto *copy = new QMimeData;
    for (const QString &format : event->mimeData()->formats())
        copy->setData(format, event->mimeData()->data(format));
    if (event->mimeData()->hasUrls())
        copy->setUrls(event->mimeData()->urls());
    dropped.setMimeData(copy);
    // It counts as a move when the drag began in this view; a drop from elsewhere has no source
    // here to remove, even if its action is a move.
    dropPasteboard(dropped, at, fromHere && event->dropAction() == Qt::MoveAction);
    event->acceptProposedAction();
}

void TextView::dropPasteboard(const Pasteboard &pasteboard, qsizetype index, bool moveSelection)
{
    const TextRange source = selectedRange();
    bool move = moveSelection && !source.isEmpty() && !source.contains(index);
    if (move) {
        // Remove the dragged text first, then insert where the drop lands (moved by the removal);
        // both halves are one undo step.
        breakUndoCoalescing();
        // The removal may leave the text as it was, so its length is compared. If nothing went,
        // the drop carries on as a plain insertion at the index given. The undo group is continued
        // when the removal added a command to the stack.
        const int steps = undoStack()->count();
        const qsizetype lengthBefore = string().size();
        deleteRange(source, QStringLiteral("Move"));
        move = string().size() < lengthBefore;
        if (move && undoStack()->count() > steps)
            continueUndoGroup();
    }
    // Removing text before the drop point shifts it back: with 3 characters taken from 2, a drop
    // at 10 lands at 7, while a drop at 1 stays at 1.
    const qsizetype target = move && index > source.location ? index - source.length : index;
    m_anchor = target;
    setSelectedRanges({TextRange{target, 0}}, SelectionAffinity::downstream, false);
    // A plain drop must not merge with the typing before it. After a move this break would part
    // the insertion from its removal, so it is left out there.
    if (!move)
        breakUndoCoalescing();
    if (readSelectionFromPasteboard(pasteboard))
        setUndoActionName(move ? QStringLiteral("Move") : QStringLiteral("Drop"));
}
