/*
 * Stacks rows by a list of heights and holds widgets only for those near the viewport. Heights and
 * row widgets are parallel lists with one index; a null widget means the row is not built, yet its
 * height still counts. Scrolling and width changes lead to updateVisible, which builds and drops
 * rows, and heightChanged tells listeners that row positions may have moved. The constructor
 * builds no row itself.
 */
#include "Tovel/Reading/ReadingLazyColumn.h"

#include <QScrollArea>
#include <QScrollBar>

ReadingLazyColumn::ReadingLazyColumn(QScrollArea *area, int count, Make make, Estimate estimate, QWidget *parent)
    : QWidget(parent), m_area(area), m_make(std::move(make)), m_estimate(std::move(estimate))
{
    m_heights.fill(0, count);
    m_measured.fill(false, count);
    m_rows.fill(nullptr, count);
    m_width = 600;
    for (int i = 0; i < count; ++i)
        m_heights[i] = m_estimate(i, m_width);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateVisible(); });
}

int ReadingLazyColumn::builtCount() const
{
    return int(std::count_if(m_rows.cbegin(), m_rows.cend(), [](QWidget *row) { return row != nullptr; }));
}

// Sums the heights above the row, so heights of 40, 100 and 60 put row 2 at 140. An index past the
// end gives the total.
int ReadingLazyColumn::rowTop(int index) const
{
    int top = 0;
    for (int i = 0; i < index && i < m_heights.size(); ++i)
        top += m_heights[i];
    return top;
}

int ReadingLazyColumn::total() const
{
    return rowTop(int(m_heights.size()));
}

// The asked width is ignored: the heights belong to m_width, and resizeEvent renews them once the
// column really has another width.
int ReadingLazyColumn::heightForWidth(int) const
{
    return total();
}

QSize ReadingLazyColumn::sizeHint() const
{
    return {m_width, total()};
}

int ReadingLazyColumn::measure(QWidget *row) const
{
    return row->hasHeightForWidth() ? row->heightForWidth(m_width) : row->sizeHint().height();
}

// Builds a row wherever it lies, for instance to scroll to it. Don't keep the pointer: a later
// updateVisible drops the row if it is far from the viewport.
QWidget *ReadingLazyColumn::row(int index)
{
    if (index < 0 || index >= m_rows.size())
        return nullptr;
    if (!m_rows[index]) {
        QWidget *made = m_make(index);
        made->setParent(this);
        m_rows[index] = made;
        const int height = measure(made);
        m_measured[index] = true;
        if (height != m_heights[index]) {
            m_heights[index] = height;
            updateGeometry();
            emit heightChanged();
        }
        placeRows();
        // setParent hides a widget, so each new row has to be shown explicitly.
        made->show();
    }
    return m_rows[index];
}

void ReadingLazyColumn::placeRows()
{
    int top = 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i])
            m_rows[i]->setGeometry(0, top, m_width, m_heights[i]);
        top += m_heights[i];
    }
}

void ReadingLazyColumn::resizeEvent(QResizeEvent *)
{
    // A change of height alone needs no new measuring. It is what the column's own updateGeometry
    // brings about, and going on would measure every built row again.
    if (width() == m_width)
        return;
    m_width = width();
    // Heights measured at the old width no longer hold, so rows without a widget fall back to an
    // estimate.
    for (int i = 0; i < m_heights.size(); ++i)
        m_heights[i] = m_rows[i] ? measure(m_rows[i]) : m_estimate(i, m_width);
    placeRows();
    updateGeometry();
    emit heightChanged();
    updateVisible();
}

void ReadingLazyColumn::updateVisible()
{
    // Building rows can move the scroll bar and call back in here; the flag keeps a nested pass
    // from changing the lists in mid-loop.
    if (m_updating || !m_area->viewport())
        return;
    m_updating = true;
    // Scrolled down by 1000 in a viewport 800 high, rows touching 400 to 2400 are built, and rows
    // wholly above -200 or below 3000 are dropped. Rows in between stay as they are, so small
    // scrolls don't build and drop the same row repeatedly.
    const int offset = -mapTo(m_area->viewport(), QPoint(0, 0)).y();
    const int from = offset - margin;
    const int to = offset + m_area->viewport()->height() + margin;
    bool changed = false;
    int top = 0;
    for (int i = 0; i < m_heights.size(); ++i) {
        const int bottom = top + m_heights[i];
        const bool near = bottom >= from && top <= to;
        const bool far = bottom < from - margin || top > to + margin;
        if (near && !m_rows[i]) {
            QWidget *made = m_make(i);
            made->setParent(this);
            m_rows[i] = made;
            const int height = measure(made);
            m_measured[i] = true;
            changed |= height != m_heights[i];
            m_heights[i] = height;
            made->show();
        } else if (far && m_rows[i]) {
            m_rows[i]->hide();
            // The row leaves the column at once but is deleted later, since this call may come
            // from inside one of its own events.
            m_rows[i]->setParent(nullptr);
            m_rows[i]->deleteLater();
            m_rows[i] = nullptr;
        }
        // Uses the height just measured, so the rows below are judged by their corrected position
        // in the same pass.
        top += m_heights[i];
    }
    placeRows();
    m_updating = false;
    if (changed) {
        updateGeometry();
        emit heightChanged();
    }
}
