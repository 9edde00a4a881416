/*
 * Arranges status items in a horizontal row closed by a stretch and paints the window colour
 * behind them.
 */
#include "Shared/UIComponents/ZanthStatusBar.h"

#include "Shared/Themes/ViewHelpers.h"
#include "Shared/Themes/ZanthTheme.h"

#include <QHBoxLayout>
#include <QPainter>

ZanthStatusBar::ZanthStatusBar(QWidget *parent) : QWidget(parent), m_row(new QHBoxLayout(this))
{
    m_row->setContentsMargins(12, 4, 12, 4);
    m_row->setSpacing(16);
    m_row->addStretch(1);
    m_divider = zanthDivider(this, Edge::top);
}

// With two items and the stretch in the row, count() is 3, so the new item goes in at index 2.
void ZanthStatusBar::addItem(QWidget *item)
{
    // Before the closing stretch, so that items keep to the leading edge.
    m_row->insertWidget(m_row->count() - 1, item, 0, Qt::AlignVCenter);
}

void ZanthStatusBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ZanthTheme::windowBg().resolved());
}
