/*
 * Keeps a long column cheap by giving views only to rows near the shown part. Scrolling, resizing,
 * showing, moving and painting all lead to updateVisible(), which builds near rows, drops far ones
 * and has layOut() turn row heights into positions. Those positions in turn decide which rows are
 * near, so a layout has to exist before rowAt() is asked. Mouse events on rows the subclass draws
 * itself are passed to a live widget, which keeps them from press to release.
 */
#include "LazyRowsView.h"
#include "ShownPart.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>

LazyRowsView::LazyRowsView(QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void LazyRowsView::setRowCount(int count)
{
    m_views.resize(count);
    m_built.fill(false, count);
    m_measured.fill(false, count);
    m_heights.clear();
    m_tops.clear();
    // No real width is negative, so this forces a full layout before positions are used again.
    m_width = -1;
}

int LazyRowsView::builtRowCount() const
{
    return int(std::count(m_built.cbegin(), m_built.cend(), true));
}

// Hidden at once, but deleted only back in the event loop, as one of the view's own events may
// still be running.
void LazyRowsView::dropRow(int, const QList<QWidget *> &views)
{
    for (QWidget *view : views) {
        view->hide();
        view->deleteLater();
    }
}

void LazyRowsView::buildRow(int row)
{
    m_views[row] = makeRow(row);
    m_built[row] = true;
    // A rebuilt row has new views, so the height kept from its earlier ones is measured again.
    m_measured[row] = false;
}

void LazyRowsView::ensureBuilt(int row)
{
    if (isBuilt(row))
        return;
    buildRow(row);
    // Without a width yet there is nothing to measure or place the row by.
    if (m_width < 0)
        return;
    if (layOut(m_width))
        updateGeometry();
    placeBuiltRows();
    if (isVisible())
        for (QWidget *view : std::as_const(m_views.at(row)))
            view->show();
}

bool LazyRowsView::layOut(int width)
{
    // The -1 makes the first layout report a change even when the column is empty.
    const qreal before = m_tops.isEmpty() ? -1 : m_tops.last();
    const bool newWidth = width != m_width || m_heights.size() != m_views.size();
    m_width = width;
    m_heights.resize(rowCount());
    // Measuring a row lays its text out: each row is measured once per width, when it is built.
    for (int row = 0; row < rowCount(); ++row) {
        const bool built = m_built.at(row);
        if (built && (newWidth || !m_measured.at(row))) {
            m_heights[row] = layOutRow(row, m_views.at(row), width);
            m_measured[row] = true;
        } else if (newWidth) {
            m_heights[row] = estimatedHeight(row, width);
            m_measured[row] = false;
        }
    }
    // Each gap counts towards the row above it: heights 20 and 30 with gaps of 5 give tops 0 and
    // 25 and a total of 60.
    m_tops.resize(rowCount() + 1);
    qreal y = 0;
    for (int row = 0; row < rowCount(); ++row) {
        m_tops[row] = y;
        y += m_heights.at(row) + gapBelow(row);
    }
    m_tops[rowCount()] = y;
    return y != before;
}

void LazyRowsView::ensureLaidOut()
{
    if (m_width != width() && layOut(width()))
        updateGeometry();
}

void LazyRowsView::placeRow(int row)
{
    if (m_built.at(row))
        placeRow(row, m_views.at(row), QRectF(0, m_tops.at(row), m_width, m_heights.at(row)));
}

void LazyRowsView::placeBuiltRows()
{
    for (int row = 0; row < rowCount(); ++row)
        placeRow(row);
}

// Needs a row and a finished layout. With tops 0, 25 and a total of 60, y = 30 gives row 1; -5 and
// 100 are clamped to rows 0 and 1.
int LazyRowsView::rowAt(qreal y) const
{
    // m_tops holds one more entry than there are rows: the column's bottom.
    const auto found = std::upper_bound(m_tops.cbegin(), m_tops.cend() - 1, y);
    return std::clamp(int(found - m_tops.cbegin()) - 1, 0, rowCount() - 1);
}

void LazyRowsView::updateVisible()
{
    // Building, placing and showing views can send events that lead back here while the row lists
    // are being changed.
    if (m_updating || rowCount() == 0)
        return;
    m_updating = true;
    if (m_width != width())
        layOut(width());
    const QRect shown = shownPartOf(*this);
    bool built = false;
    if (!shown.isEmpty()) {
        const int first = rowAt(shown.top() - margin);
        const int last = rowAt(shown.bottom() + margin);
        for (int row = first; row <= last; ++row) {
            if (!isBuilt(row)) {
                buildRow(row);
                built = true;
            }
        }
        // Far rows go, unless the user is in one of their views.
        const qreal keepTop = shown.top() - 3 * margin;
        const qreal keepBottom = shown.bottom() + 3 * margin;
        QWidget *focus = QApplication::focusWidget();
        for (int row = 0; row < rowCount(); ++row) {
            const QList<QWidget *> &views = m_views.at(row);
            // Rows are built within 600 points but kept within 1800, so scrolling back and forth
            // around one edge does not keep making and dropping the same views.
            if (!m_built.at(row) || (m_tops.at(row + 1) >= keepTop && m_tops.at(row) <= keepBottom))
                continue;
            const bool holdsFocus = focus && std::any_of(views.cbegin(), views.cend(), [focus](QWidget *view) {
                return view == focus || view->isAncestorOf(focus);
            });
            if (holdsFocus)
                continue;
            // `views` refers to the list cleared next, so the row is dropped first. Its height
            // stays, and nothing below it shifts.
            dropRow(row, views);
            m_views[row].clear();
            m_built[row] = false;
        }
    }
    if (built) {
        const bool grew = layOut(m_width);
        // Measured heights replace estimates and move the rows below, so every built row is placed
        // again. Views made under a visible parent stay hidden until shown.
        for (int row = 0; row < rowCount(); ++row) {
            placeRow(row);
            for (QWidget *view : std::as_const(m_views.at(row)))
                view->show();
        }
        if (grew)
            updateGeometry();
        update();
    }
    m_updating = false;
}

void LazyRowsView::scheduleUpdate()
{
    // Many requests in one turn of the event loop become a single update.
    if (m_updatePending)
        return;
    m_updatePending = true;
    QTimer::singleShot(0, this, [this] {
        m_updatePending = false;
        updateVisible();
    });
}

// Runs at each show because the ancestors may differ by then; the unique connections keep repeated
// shows from adding duplicates.
void LazyRowsView::watchScrollAreas()
{
    // Scrolling moves an ancestor, not the column: the scroll areas say when other rows come into view.
    for (QWidget *widget = parentWidget(); widget; widget = widget->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(widget)) {
            connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &LazyRowsView::updateVisible, Qt::UniqueConnection);
            connect(area->horizontalScrollBar(), &QScrollBar::valueChanged, this, &LazyRowsView::updateVisible, Qt::UniqueConnection);
        }
    }
}

int LazyRowsView::heightForWidth(int width) const
{
    if (width == m_width && !m_tops.isEmpty())
        return int(std::ceil(m_tops.last()));
    // Another width: the built rows are measured at it, the others estimated.
    qreal height = 0;
    // Works the sum out without storing it, since a parent layout may ask about widths the column
    // never takes.
    for (int row = 0; row < rowCount(); ++row) {
        height += (m_built.at(row) ? measuredHeight(row, m_views.at(row), width) : estimatedHeight(row, width)) + gapBelow(row);
    }
    return int(std::ceil(height));
}

QSize LazyRowsView::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : 400;
    return {width, heightForWidth(width)};
}

QSize LazyRowsView::minimumSizeHint() const
{
    return {0, 0};
}

void LazyRowsView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (layOut(width()))
        updateGeometry();
    // updateVisible() places rows only when it builds some, so those already built are placed
    // here.
    placeBuiltRows();
    updateVisible();
}

void LazyRowsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    watchScrollAreas();
    // Built now, so the first frame has its rows; again once the page has placed the column.
    updateVisible();
    scheduleUpdate();
}

void LazyRowsView::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    scheduleUpdate();
}

void LazyRowsView::paintEvent(QPaintEvent *event)
{
    // Rows came into view without a scroll bar moving (the page grew or was laid out again).
    if (rowCount() == 0 || m_tops.isEmpty())
        return;
    const int last = rowAt(event->rect().bottom());
    for (int row = rowAt(event->rect().top()); row <= last; ++row) {
        if (!isBuilt(row)) {
            // Deferred, because making and showing views does not belong inside a paint event.
            scheduleUpdate();
            return;
        }
    }
}

void LazyRowsView::forward(QMouseEvent *event, QWidget *live)
{
    QWidget *target = mouseTargetOf(live);
    const QPointF local = target->mapFrom(this, event->position());
    QMouseEvent moved(event->type(), local, target->mapToGlobal(local), event->button(), event->buttons(), event->modifiers(),
                      event->pointingDevice());
    QCoreApplication::sendEvent(target, &moved);
    // The copy's answer goes back to the original event, so an ignored one can still travel on to
    // the column's parents.
    event->setAccepted(moved.isAccepted());
}

void LazyRowsView::mouseMoveEvent(QMouseEvent *event)
{
    // A drag stays with the widget pressed, even when the pointer leaves it. The pointer is null
    // once that widget is destroyed, and the move then counts as hovering.
    if (m_pressed && (event->buttons() & Qt::LeftButton)) {
        forward(event, m_pressed);
        return;
    }
    liveWidgetAt(event->position());
    QWidget::mouseMoveEvent(event);
}

void LazyRowsView::mousePressEvent(QMouseEvent *event)
{
    // A press that reaches the column itself (no move brought the live widget first) goes on to it.
    QWidget *live = liveWidgetAt(event->position());
    if (!live) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = live;
    live->setFocus(Qt::MouseFocusReason);
    forward(event, live);
}

void LazyRowsView::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget *live = m_pressed;
    // Cleared before forwarding, so code run by the release already sees no press.
    m_pressed = nullptr;
    if (live)
        forward(event, live);
    else
        QWidget::mouseReleaseEvent(event);
}

void LazyRowsView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (QWidget *live = liveWidgetAt(event->position())) {
        // Qt sends a double click in place of the second press, so the release that follows needs
        // this target too.
        m_pressed = live;
        forward(event, live);
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}
