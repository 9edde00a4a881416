/*
 * Shows laid-out text in a scroll area and keeps the scroll range, scroll position, selection and
 * caret in step with it. The view finds its layout manager through its container and its storage
 * through that manager, so either may be absent. Layout signals mark the geometry dirty and gather
 * a changed span of heights; queued calls then settle the scroll bars and repaint that band. A
 * scroll anchor, taken on each scroll, holds the page still when heights above it change.
 * Container coordinates become document ones by adding the container origin, and viewport ones by
 * then subtracting the scroll position.
 */
#include "TovelText/TextView.h"

#include "TovelText/LayoutManager.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextViewDelegate.h"
#include "TovelText/TextViewPrivate.h"
#include "TovelCore/Support/TextLines.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QScrollBar>
#include <QStyleHints>
#include <QUndoStack>
#include <cmath>
#include <limits>

// -- Construction -----------------------------------------------------------------------------

TextView::TextView(QWidget *parent) : QAbstractScrollArea(parent)
{
    m_ownedStorage = std::make_unique<TextStorage>();
    m_ownedLayoutManager = std::make_unique<LayoutManager>();
    // The width starts at zero because updateGeometry() gives the container the viewport's width.
    m_ownedContainer = std::make_unique<TextContainer>(QSizeF(0, TextContainer::unboundedHeight));
    m_ownedContainer->setWidthTracksTextView(true);
    m_ownedLayoutManager->addTextContainer(m_ownedContainer.get());
    m_ownedStorage->addLayoutManager(m_ownedLayoutManager.get());
    // setUp() reaches the manager and storage through this pointer, so the three are linked and it
    // is set first; otherwise none of the connections would be made.
    m_container = m_ownedContainer.get();
    setUp();
}

TextView::TextView(TextContainer *container, QWidget *parent) : QAbstractScrollArea(parent), m_container(container)
{
    // Connects to the manager and storage the container has at this moment, so they should be
    // attached before the view is made.
    setUp();
}

TextView::~TextView()
{
    // The undo commands point at the view; drop them before the view goes, and stop listening to
    // a stack that is taken apart after it. A stack handed in may outlive the view.
    if (m_givenUndoStack)
        m_givenUndoStack->clear();
    m_ownUndoStack->clear();
    if (LayoutManager *manager = layoutManager())
        disconnect(manager, nullptr, this, nullptr);
    if (TextStorage *storage = textStorage())
        disconnect(storage, nullptr, this, nullptr);
}

void TextView::setUp()
{
    installTextViewAccessibility();
    m_ownUndoStack = new QUndoStack(this);
    m_undoStack = m_ownUndoStack;
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(false);
    setAcceptDrops(true);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
    if (LayoutManager *manager = layoutManager()) {
        connect(manager, &LayoutManager::layoutInvalidated, this, [this](TextRange range) {
            m_geometryDirty = true;
            noteChangedCharacters(range);
            // A burst of invalidations queues one call each; the first settles the geometry and
            // clears the dirty flag, and the rest return at once. Queuing also keeps the new
            // layout out of the code that invalidated the old one.
            QMetaObject::invokeMethod(this, &TextView::ensureGeometry, Qt::QueuedConnection);
        });
        connect(manager, &LayoutManager::layoutCompletedInBackground, this, [this, manager] {
            m_geometryDirty = true;
            // Laid out in the background means not shown: what moved above the page is put back
            // by the scroll anchor. An edit still waiting to be redrawn needs to know, though.
            if (!m_changedSpan)
                manager->takeTopOfMovedText();
            ensureGeometry();
        });
        // A display change leaves the geometry flag alone: the band is repainted, but the scroll
        // range need not be worked out again.
        connect(manager, &LayoutManager::displayInvalidated, this, &TextView::noteChangedCharacters);
    }
    if (TextStorage *storage = textStorage()) {
        connect(storage, &TextStorage::didProcessEditing, this, [this, storage] {
            // Assistive technology hears of every change of the text it reads.
            if (storage->editedMask() & TextStorage::editedCharacters)
                announceTextChange(storage->editedRange(), storage->changeInLength());
            else
                m_accessibility.reset();
            // Neither step below applies to such a batch: attributes do not move the scroll
            // anchor, and the selection is not clamped while m_pending is set.
            if (m_pending && (storage->editedMask() & TextStorage::editedCharacters) == 0)
                return;
            // The first visible line moves with the text edited above it.
            if ((storage->editedMask() & TextStorage::editedCharacters) && m_scrollAnchor >= 0) {
                const TextRange edited = storage->editedRange();
                const qsizetype delta = storage->changeInLength();
                // With the anchor at 100, ten characters inserted at 40 move it to 110. Seventy
                // deleted from 40 on would give 30, before the edit, so it stops at 40. An edit at
                // or after the anchor leaves it where it is.
                if (edited.location < m_scrollAnchor)
                    m_scrollAnchor = std::max(edited.location, m_scrollAnchor + delta);
                m_scrollAnchor = std::min(m_scrollAnchor, storage->length());
            }
            // Keep the selection inside the text after changes made behind the view's back.
            const qsizetype length = storage->length();
            bool outside = false;
            for (const TextRange &range : std::as_const(m_selectedRanges))
                outside = outside || range.end() > length;
            if (outside && !m_pending && !m_applyingUndo) {
                QList<TextRange> clamped;
                for (const TextRange &range : std::as_const(m_selectedRanges))
                    clamped.append(range.clamped(length));
                setSelectedRanges(clamped, m_affinity, false);
            }
        });
    }
    m_caretTimer.start(QGuiApplication::styleHints()->cursorFlashTime() / 2, this);
}

void TextView::setUndoStack(QUndoStack *stack)
{
    // Without this, the later destruction of the old stack would switch the view from the new one
    // back to its own.
    if (m_givenUndoStack)
        disconnect(m_givenUndoStack, &QObject::destroyed, this, nullptr);
    m_givenUndoStack = stack;
    m_undoStack = stack ? stack : m_ownUndoStack;
    // A stack destroyed before the view leaves it its own.
    if (stack)
        connect(stack, &QObject::destroyed, this, [this] { m_undoStack = m_ownUndoStack; });
    m_breakCoalescing = true;
}

TextStorage *TextView::textStorage() const
{
    LayoutManager *manager = layoutManager();
    return manager ? manager->textStorage() : nullptr;
}

LayoutManager *TextView::layoutManager() const
{
    return m_container ? m_container->layoutManager() : nullptr;
}

LayoutManagerDelegate *TextView::layoutManagerDelegate() const
{
    LayoutManager *manager = layoutManager();
    return manager ? manager->delegate() : nullptr;
}

QString TextView::string() const
{
    TextStorage *storage = textStorage();
    return storage ? storage->string() : QString();
}

// Loads a text rather than editing it: the undo history is dropped, the caret goes to the start,
// and the page does not scroll to the caret. Without a storage nothing happens.
void TextView::setString(const QString &text)
{
    TextStorage *storage = textStorage();
    if (!storage)
        return;
    unmarkText();
    // A new text is no edit above the first visible line: the line at the same offset stays in
    // view, so a text that only grew below keeps the reader where they were.
    const qsizetype anchor = m_scrollAnchor;
    // The slot on didProcessEditing shifts the anchor by the change in length: for an anchor of
    // 500 and a text growing from 2000 to 2100 characters it would end at 600. The value saved
    // above is therefore put back, cut to the new length.
    storage->replaceCharacters({0, storage->length()}, text, m_typingAttributes);
    if (anchor >= 0)
        m_scrollAnchor = std::min(anchor, storage->length());
    m_undoStack->clear();
    setSelectedRanges({TextRange{0, 0}}, SelectionAffinity::downstream, false);
}

// -- Geometry ---------------------------------------------------------------------------------

void TextView::setTextContainerInset(QSizeF inset)
{
    m_inset = inset;
    m_geometryDirty = true;
    // This inset narrows the text as well as padding the document, so the container's width has to
    // be set again before the scroll range is.
    updateGeometry();
}

void TextView::setContentInsets(const QMarginsF &insets)
{
    if (insets == m_contentInsets)
        return;
    m_contentInsets = insets;
    m_geometryDirty = true;
    // Content insets only widen the scroll range; the container keeps its width, so
    // updateGeometry() is not needed.
    ensureGeometry();
    viewport()->update();
}

void TextView::setMinimumDocumentHeight(qreal height)
{
    // Also when unchanged: a host sets it after laying the text out and scrolls right after, so
    // the range must follow that layout now rather than on the next turn of the event loop.
    m_minimumDocumentHeight = height;
    m_geometryDirty = true;
    ensureGeometry();
}

void TextView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Needed even when the container's width is fixed, because the page step and the scroll range
    // depend on the viewport's size.
    m_geometryDirty = true;
    updateGeometry();
}

void TextView::updateGeometry()
{
    if (m_container && m_container->widthTracksTextView()) {
        // A viewport 400 wide with an inset of 10 gives a container of 380. The floor of 1 keeps a
        // viewport narrower than its insets from producing a negative width. setSize() ignores a
        // size equal to the old one, so calling this often costs no layout.
        const qreal width = std::max<qreal>(1, viewport()->width() - 2 * m_inset.width());
        m_container->setSize({width, m_container->size().height()});
    }
    ensureGeometry();
}

void TextView::noteChangedCharacters(TextRange range)
{
    if (LayoutManager *manager = layoutManager())
        noteChangedSpan(manager->verticalSpanOfCharacterRange(range));
}

void TextView::noteChangedSpan(std::pair<qreal, qreal> span)
{
    // A span that is already waiting has its redraw queued, so only the first one queues a call.
    if (!m_changedSpan)
        QMetaObject::invokeMethod(this, &TextView::redrawChangedText, Qt::QueuedConnection);
    // Spans merge into the one that encloses them: 100 to 120 and then 300 to 320 give 100 to 320,
    // including the untouched heights between.
    m_changedSpan = m_changedSpan ? std::pair{std::min(m_changedSpan->first, span.first), std::max(m_changedSpan->second, span.second)} : span;
}

namespace {

// The band of the view's page that the container's heights cover, across its width.
QRegion regionOfSpan(const TextView &view, std::pair<qreal, qreal> span)
{
    const QWidget *viewport = view.viewport();
    // A little above and below: italics, waves and carets reach past their line.
    constexpr qreal overhang = 4;
    // The span is in container heights; the origin takes it to the document and viewportPoint() to
    // the page.
    const qreal originY = view.textContainerOrigin().y();
    const qreal y0 = view.viewportPoint({0, span.first + originY}).y() - overhang;
    // An infinite end means everything from the start down. It is replaced by the viewport's
    // height, because infinity cannot be converted to an int.
    const qreal y1 = std::isfinite(span.second) ? view.viewportPoint({0, span.second + originY}).y() + overhang : qreal(viewport->height());
    // Rounded outwards so that partly covered pixel rows are included: 96.3 to 140.2 becomes 96 to
    // 141. A span wholly above or below the page yields an empty region.
    const int first = std::max(0, int(std::floor(y0)));
    const int last = std::min(viewport->height(), int(std::ceil(y1)));
    if (y1 <= 0 || last <= first)
        return {};
    return QRegion(0, first, viewport->width(), last - first);
}

} // namespace

void TextView::redrawChangedText()
{
    if (!m_changedSpan)
        return;
    // Taken out before the work below, so that a change noted during it starts a new span and
    // queues another redraw instead of being lost.
    const std::pair<qreal, qreal> changed = *std::exchange(m_changedSpan, std::nullopt);
    LayoutManager *manager = layoutManager();
    if (!manager || !m_container) {
        viewport()->update();
        return;
    }
    // May scroll the page, so it comes before the visible rectangle and the regions, which are
    // measured from the scroll position.
    ensureGeometry();
    // Laying out what shows settles the heights the change altered.
    const QRectF shown(documentPoint({0, 0}), QSizeF(viewport()->size()));
    // Called for the layout it brings about; the range it returns is not used.
    manager->glyphRangeForBoundingRect(shown.translated(-textContainerOrigin()), m_container);
    QRegion region = regionOfSpan(*this, changed);
    // Asked after the layout above, which can still move text. If some moved, the page is redrawn
    // from the topmost moved height to its bottom; otherwise the changed band is enough.
    if (const qreal moved = manager->takeTopOfMovedText(); std::isfinite(moved))
        region += regionOfSpan(*this, {moved, std::numeric_limits<qreal>::infinity()});
    if (!region.isEmpty())
        viewport()->update(region);
}

void TextView::ensureGeometry()
{
    if (!m_geometryDirty)
        return;
    // Cleared before the layout is asked for, so that a change signalled meanwhile marks the
    // geometry dirty again instead of being wiped afterwards.
    m_geometryDirty = false;
    LayoutManager *manager = layoutManager();
    if (!manager || !m_container)
        return;
    const QRectF used = manager->usedRectForTextContainer(m_container);
    const qreal documentHeight = std::max(used.height() + 2 * m_inset.height(), m_minimumDocumentHeight);
    const qreal documentWidth = (m_container->widthTracksTextView() ? viewport()->width() : m_container->width() + 2 * m_inset.width());
    // A range that clamps the position must not move the anchor: it is put back just after.
    m_restoringAnchor = true;
    // Content insets widen the range on both ends; a view resting at the start stays at the start.
    const auto setRange = [](QScrollBar *bar, qreal before, qreal length, qreal after, int page) {
        // Read before the range changes. If a top inset grows from 0 to 50, the bar would
        // otherwise stay at 0 and leave the new inset scrolled out of sight.
        const bool atStart = bar->value() <= bar->minimum();
        const int minimum = -int(std::ceil(before));
        bar->setPageStep(page);
        // With insets of 50 above and 20 below, a document of 1000 and a page of 400, the bar runs
        // from -50 to 620. A document of 200 would end at -180, below the minimum, so the range
        // closes to -50 and nothing scrolls.
        bar->setRange(minimum, std::max(minimum, int(std::ceil(length + after)) - page));
        if (atStart)
            bar->setValue(minimum);
    };
    setRange(verticalScrollBar(), m_contentInsets.top(), documentHeight, m_contentInsets.bottom(), viewport()->height());
    setRange(horizontalScrollBar(), m_contentInsets.left(), documentWidth, m_contentInsets.right(), viewport()->width());
    m_restoringAnchor = false;
    restoreScrollAnchor();
    updateInputMethod(Qt::ImCursorRectangle | Qt::ImAnchorRectangle);
}

// The first visible line is the scroll anchor: when heights above it change (estimates replaced,
// a new width, edits) the view scrolls so that it stays where it was on screen.
void TextView::captureScrollAnchor()
{
    LayoutManager *manager = layoutManager();
    const int value = verticalScrollBar()->value();
    // At the start of the range there is no anchor, so the view stays at the top whatever happens
    // to the heights. While the view itself is restoring the position, the old anchor is kept.
    if (!manager || value <= std::min(0, verticalScrollBar()->minimum()) || m_restoringAnchor) {
        if (!m_restoringAnchor)
            m_scrollAnchor = -1;
        return;
    }
    const qreal top = value - m_inset.height();
    const TextRange visible = manager->glyphRangeForBoundingRect(QRectF(0, top, 1, 1), m_container);
    // The anchor is a glyph index here but is shifted and bounded as a character offset elsewhere,
    // so this view relies on the two being the same numbers.
    m_scrollAnchor = visible.location;
    // How far the top of the page lies inside the anchor's line. With an inset of 10 and a scroll
    // value of 225, the page starts at container height 215; a line top of 200 gives 15. If that
    // line later moves to 180, restoring scrolls to 180 + 15 + 10 = 205.
    m_scrollAnchorOffset = top - manager->lineFragmentRectForGlyph(m_scrollAnchor).top();
}

void TextView::restoreScrollAnchor()
{
    LayoutManager *manager = layoutManager();
    if (!manager || m_scrollAnchor < 0 || m_scrollAnchor >= string().size())
        return;
    const qreal top = manager->lineFragmentRectForGlyph(m_scrollAnchor).top() + m_scrollAnchorOffset + m_inset.height();
    // The scroll comes back through scrollContentsBy() to captureScrollAnchor(). Without the flag
    // the rounded position would become the new anchor, and the line could drift a little with
    // each restore.
    m_restoringAnchor = true;
    verticalScrollBar()->setValue(int(std::lround(top)));
    m_restoringAnchor = false;
}

QPointF TextView::documentPoint(QPointF point) const
{
    return point + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

QPointF TextView::viewportPoint(QPointF point) const
{
    return point - QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

QRectF TextView::visibleDocumentRect() const
{
    return QRectF(documentPoint({0, 0}), QSizeF(viewport()->size()));
}

qsizetype TextView::characterIndexForInsertionAtPoint(QPointF point) const
{
    LayoutManager *manager = layoutManager();
    return manager ? manager->insertionIndexForPoint(point - textContainerOrigin(), m_container) : 0;
}

QRectF TextView::firstRectForCharacterRange(TextRange range) const
{
    LayoutManager *manager = layoutManager();
    if (!manager)
        return {};
    QRectF first;
    // An empty range covers no glyphs to measure, so the caret's place stands for it.
    if (range.isEmpty())
        return caretRectForInsertionPoint(range.location, m_affinity);
    manager->enumerateLineFragmentsForGlyphRange(range, [&](QRectF, QRectF, TextContainer *, TextRange glyphs, bool &stop) {
        // Cuts the range to the first line it touches: 10 to 50 on a line holding 0 to 30 is
        // measured as 10 to 30. The enumeration then stops, so later lines do not count.
        const TextRange piece = glyphs.intersection(range).value_or(TextRange{range.location, 0});
        first = manager->boundingRectForGlyphRange(piece, m_container);
        stop = true;
    });
    return first.translated(textContainerOrigin());
}

void TextView::scrollContentsBy(int, int)
{
    // Each scroll, by the user or by code, sets the anchor anew unless m_restoringAnchor is set.
    // The pixels are not shifted; the whole viewport is repainted instead.
    captureScrollAnchor();
    viewport()->update();
    updateInputMethod(Qt::ImCursorRectangle | Qt::ImAnchorRectangle);
}

void TextView::scrollRangeToVisible(TextRange range)
{
    ensureGeometry();
    // A function rather than a value, because the layout further down can move the target and it
    // must then be measured again.
    const auto targetRect = [&] {
        return range.isEmpty() ? caretRectForInsertionPoint(range.location, m_affinity) : firstRectForCharacterRange(range);
    };
    QRectF target = targetRect();
    if (target.isNull())
        return;
    QRectF visible = visibleDocumentRect();
    // Scrolling to a place off screen needs exact heights above it. A place on screen stands where
    // it is drawn, estimates above or not: typing there while the rest of a long text is still
    // being laid out must not lay out everything above it first.
    LayoutManager *manager = layoutManager();
    const bool onScreen = target.top() >= visible.top() && target.bottom() <= visible.bottom();
    if (manager && !manager->hasLaidOutAll() && !onScreen) {
        // Everything from the start of the text to the end of the range is laid out, so that no
        // estimated height is left above the target.
        manager->ensureLayoutForCharacterRange(TextRange::fromBounds(0, range.end()));
        m_geometryDirty = true;
        ensureGeometry();
        target = targetRect();
        visible = visibleDocumentRect();
    }
    QScrollBar *vertical = verticalScrollBar();
    // Scrolls no further than needed: with a page showing 100 to 500, a target ending at 530 moves
    // it to 130. The top is tested first, so a target that sticks out at both ends is aligned by
    // its top.
    if (target.top() < visible.top())
        vertical->setValue(int(std::floor(target.top())));
    else if (target.bottom() > visible.bottom())
        vertical->setValue(int(std::ceil(target.bottom() - visible.height())));
    QScrollBar *horizontal = horizontalScrollBar();
    if (target.left() < visible.left())
        horizontal->setValue(int(std::floor(target.left())));
    else if (target.right() > visible.right())
        horizontal->setValue(int(std::ceil(target.right() - visible.width())));
}

void TextView::scrollCaretToVisible()
{
    const TextRange range = selectedRange();
    // The head is the end opposite the anchor, the one that moves: for a selection from 5 to 9 it
    // is 9 when the anchor is 5, and 5 when the anchor is 9.
    const qsizetype head = range.location == m_anchor ? range.end() : range.location;
    scrollRangeToVisible({head, 0});
}

// -- Selection --------------------------------------------------------------------------------

void TextView::setSelectedRanges(const QList<TextRange> &ranges, SelectionAffinity affinity, bool stillSelecting)
{
    const qsizetype length = string().size();
    // Applied to the caller's ranges and again to the delegate's answer, which may reach past the
    // text or be empty. An empty list becomes a caret at 0, so there is a first range to read
    // below.
    auto clampAll = [length](const QList<TextRange> &in) {
        QList<TextRange> out;
        for (const TextRange &range : in)
            out.append(range.clamped(length));
        if (out.isEmpty())
            out.append(TextRange{0, 0});
        return out;
    };
    QList<TextRange> wanted = clampAll(ranges);
    if (m_delegate)
        wanted = clampAll(m_delegate->willChangeSelection(*this, m_selectedRanges, wanted));
    const bool changed = wanted != m_selectedRanges || affinity != m_affinity;
    // Changes made while stillSelecting is true are not reported to the delegate or by the signal,
    // so the call that ends the gesture reports even when its ranges equal the last ones.
    const bool finished = m_stillSelecting && !stillSelecting;
    m_selectedRanges = wanted;
    m_affinity = affinity;
    m_stillSelecting = stillSelecting;
    if (!m_selectedRanges.isEmpty()) {
        const TextRange first = m_selectedRanges.first();
        // An anchor at neither end of the first range belongs to an earlier selection and is
        // replaced by the range's start. One at either end is kept, which preserves the direction
        // of a backward selection.
        if (m_anchor != first.location && m_anchor != first.end())
            m_anchor = first.location;
    }
    if (changed) {
        m_goalX.reset();
        // New typing takes the attributes of the character before the caret.
        if (TextStorage *storage = textStorage(); storage && storage->length() > 0 && !m_pending && !m_markedRange) {
            const TextRange first = m_selectedRanges.first();
            // A caret at 5 takes the attributes of character 4, a caret at 0 those of character 0,
            // and a selection those of its first character.
            const qsizetype from = first.isEmpty() ? std::max<qsizetype>(0, first.location - 1) : first.location;
            m_typingAttributes = storage->attributes(std::min(from, storage->length() - 1));
        }
        if (!m_pending && !m_applyingUndo && !m_typingEdit)
            m_breakCoalescing = true;
    }
    restartCaretBlink();
    // The old selection's place and the new one's, with the caret's whole paragraph: whatever
    // follows the caret (its line, its paragraph's marks) is drawn there.
    if (LayoutManager *manager = layoutManager()) {
        // The old span was stored when the selection was last set, so the old highlight is
        // repainted even if its ranges no longer exist in the text.
        QRegion region = m_selectionSpan ? regionOfSpan(*this, *m_selectionSpan) : QRegion();
        std::optional<std::pair<qreal, qreal>> span;
        for (const TextRange &range : std::as_const(m_selectedRanges)) {
            const auto [top, bottom] = manager->verticalSpanOfCharacterRange(range);
            span = span ? std::pair{std::min(span->first, top), std::max(span->second, bottom)} : std::pair{top, bottom};
        }
        m_selectionSpan = span;
        if (span)
            region += regionOfSpan(*this, *span);
        if (!region.isEmpty())
            viewport()->update(region);
    } else {
        viewport()->update();
    }
    if (changed) {
        updateInputMethod();
        announceSelectionChange();
    }
    // Reported last, so that a delegate or slot which reads the view, or sets another selection,
    // finds the new state in place.
    if ((changed || finished) && !stillSelecting) {
        if (m_delegate)
            m_delegate->textViewDidChangeSelection(*this);
        emit selectionChanged();
    }
}

void TextView::setSelectedRange(TextRange range)
{
    // Set beforehand because setSelectedRanges() keeps an anchor that lies at either end: an old
    // anchor of 9 would survive selecting 5 to 9, and the next extension would move the wrong end.
    m_anchor = range.location;
    setSelectedRanges({range}, SelectionAffinity::downstream, false);
}

void TextView::selectAll()
{
    setSelectedRange({0, string().size()});
}

// Applies `move` to the head of the selection. Extending selects between the anchor and the new
// head, in either order: anchor 9 with the head moved from 5 to 12 selects 9 to 12. Otherwise the
// selection collapses to a caret at the target.
void TextView::modifySelection(const std::function<qsizetype(qsizetype)> &move, bool extend, bool vertical)
{
    const TextRange range = selectedRange();
    const qsizetype head = range.location == m_anchor ? range.end() : range.location;
    const qsizetype target = move(head);
    // setSelectedRanges() resets the goal when the selection changes, so a vertical move puts it
    // back afterwards and a run of such moves keeps its horizontal position. It is read after
    // `move` has run, so a goal set there is kept too.
    const std::optional<qreal> goal = m_goalX;
    if (extend) {
        const qsizetype anchor = m_anchor;
        setSelectedRanges({TextRange::fromBounds(std::min(anchor, target), std::max(anchor, target))}, SelectionAffinity::downstream, false);
        // If the delegate altered the range, setSelectedRanges() may have replaced the anchor;
        // restoring it lets the next extension start from the same place.
        m_anchor = anchor;
    } else {
        m_anchor = target;
        setSelectedRanges({TextRange{target, 0}}, vertical ? m_affinity : SelectionAffinity::downstream, false);
    }
    if (vertical)
        m_goalX = goal;
    scrollCaretToVisible();
}


void TextView::setEditable(bool editable)
{
    m_editable = editable;
    setAttribute(Qt::WA_InputMethodEnabled, editable);
    viewport()->update();
}


// -- Focus and caret --------------------------------------------------------------------------

void TextView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    restartCaretBlink();
    viewport()->update();
}

void TextView::focusOutEvent(QFocusEvent *event)
{
    // Leaving the view ends a composition, keeping what was composed (a popup of the input
    // method itself takes focus without ending it).
    if (event->reason() != Qt::PopupFocusReason)
        commitMarkedText();
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void TextView::setCaretBlinks(bool blinks)
{
    m_caretBlinks = blinks;
    restartCaretBlink();
}

void TextView::setCaretPhaseNeeded(bool needed)
{
    if (needed == m_caretPhaseNeeded)
        return;
    m_caretPhaseNeeded = needed;
    restartCaretBlink();
}

void TextView::restartCaretBlink()
{
    // A restart shows the caret at once, so it stays visible while the selection keeps changing.
    m_caretOn = true;
    // The flash time covers a whole cycle of on and off, so 1000 ms means a change every 500. A
    // time of zero turns blinking off, and the caret then stays on.
    if (m_caretBlinks && m_caretPhaseNeeded && QGuiApplication::styleHints()->cursorFlashTime() > 0)
        m_caretTimer.start(QGuiApplication::styleHints()->cursorFlashTime() / 2, this);
    else
        m_caretTimer.stop();
}

void TextView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_caretTimer.timerId()) {
        m_caretOn = !m_caretOn;
        // The phase turns regardless, but a repaint is requested only where a caret can show: an
        // empty selection in a focused view.
        if (selectedRange().isEmpty() && hasFocus()) {
            const QRectF caret = caretRectForInsertionPoint(selectedRange().location, m_affinity);
            setNeedsDisplay(caret.adjusted(-2, -2, 2, 2));
        }
        return;
    }
    if (event->timerId() == m_spellingSliceTimer.timerId()) {
        // Stopped before the check, so that each start runs one slice and a restart made by
        // checkSpellingSlice() is not cancelled.
        m_spellingSliceTimer.stop();
        checkSpellingSlice();
        return;
    }
    QAbstractScrollArea::timerEvent(event);
}

void TextView::setNeedsDisplay(const QRectF &documentRect)
{
    // The rectangle grows to whole pixels, so that fractional edges are repainted too.
    viewport()->update(QRectF(viewportPoint(documentRect.topLeft()), documentRect.size()).toAlignedRect());
}

QRectF TextView::caretRectForInsertionPoint(qsizetype index, SelectionAffinity affinity) const
{
    LayoutManager *manager = layoutManager();
    if (!manager)
        return {};
    // Where a line wraps, one index has two places: the end of the upper line and the start of the
    // lower. Upstream affinity asks for the upper one.
    QRectF rect = manager->insertionPointRect(index, affinity == SelectionAffinity::upstream);
    // A place without a height of its own gets the line height of the font before it; at index 0
    // the font is looked up at 0.
    if (rect.height() <= 0)
        rect.setHeight(manager->defaultLineHeightForFont(manager->fontAt(std::max<qsizetype>(0, index - 1))));
    return rect.translated(textContainerOrigin());
}

