/*
 * Gives a pane a fixed width and a height taken from its first item. The hint is clamped by
 * `height`, and the fixed-size constraint makes the parent widget take exactly that hint. The
 * layout owns its items until `takeAt` hands one to the caller.
 */
#include "Shared/UIComponents/ZanthSettingsPaneSizer.h"

#include <algorithm>
#include <cmath>

ZanthSettingsPaneSizer::ZanthSettingsPaneSizer(qreal width, qreal maxHeight, QWidget *parent)
    : QLayout(parent), m_width(width), m_maxHeight(maxHeight)
{
    setContentsMargins(0, 0, 0, 0);
    setSizeConstraint(QLayout::SetFixedSize);
}

ZanthSettingsPaneSizer::~ZanthSettingsPaneSizer()
{
    // `takeAt` shortens the list each time, so index 0 is the next item until it returns null.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

qreal ZanthSettingsPaneSizer::height(qreal wanted, qreal maxHeight)
{
    // The floor of 1 is applied last, so it wins even over a smaller maximum. With a maximum of
    // 400, 120.2 gives 121, 900 gives 400 and 0 gives 1.
    return std::max(std::min(std::ceil(wanted), maxHeight), qreal(1));
}

void ZanthSettingsPaneSizer::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem *ZanthSettingsPaneSizer::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

QLayoutItem *ZanthSettingsPaneSizer::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

int ZanthSettingsPaneSizer::count() const { return int(m_items.size()); }

QSize ZanthSettingsPaneSizer::sizeHint() const
{
    if (m_items.isEmpty())
        return QSizeF(m_width, 1).toSize();
    // The content's height at the fixed width: its height-for-width when it has one, else its hint.
    QLayoutItem *first = m_items.first();
    const int width = int(std::round(m_width));
    const qreal wanted = first->hasHeightForWidth() ? first->heightForWidth(width) : first->sizeHint().height();
    return QSize(width, int(height(wanted, m_maxHeight)));
}

void ZanthSettingsPaneSizer::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    for (QLayoutItem *item : m_items)
        item->setGeometry(rect);
}
