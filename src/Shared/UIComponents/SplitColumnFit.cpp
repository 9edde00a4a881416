#include "Shared/UIComponents/SplitColumnFit.h"

#include <QWidget>

#include <cmath>

SplitColumnFit::SplitColumnFit(qreal min, QWidget *parent) : QLayout(parent), m_min(min)
{
    setContentsMargins(0, 0, 0, 0);
}

SplitColumnFit::~SplitColumnFit()
{
    delete m_item;
}

QSizeF SplitColumnFit::size(qreal min, Proposal proposal)
{
    return QSizeF(std::max(proposal.width.value_or(min), min), proposal.height.value_or(0));
}

void SplitColumnFit::addItem(QLayoutItem *item)
{
    // One child: a later one takes the place of the earlier.
    delete m_item;
    m_item = item;
}

QLayoutItem *SplitColumnFit::itemAt(int index) const
{
    return index == 0 ? m_item : nullptr;
}

QLayoutItem *SplitColumnFit::takeAt(int index)
{
    if (index != 0 || !m_item)
        return nullptr;
    QLayoutItem *item = m_item;
    m_item = nullptr;
    return item;
}

int SplitColumnFit::count() const
{
    return m_item ? 1 : 0;
}

QSize SplitColumnFit::sizeHint() const
{
    // The child's own size plays no part.
    const QSizeF ideal = size(m_min, {});
    return QSize(int(std::ceil(ideal.width())), int(std::ceil(ideal.height())));
}

QSize SplitColumnFit::minimumSize() const
{
    return sizeHint();
}

void SplitColumnFit::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    if (!m_item)
        return;
    // Exactly the bounds, even below the child's own minimum: the column may be made narrower
    // than it asked for, and its content still fills it.
    if (QWidget *child = m_item->widget())
        child->setGeometry(rect);
    else
        m_item->setGeometry(rect);
}

QWidget *splitColumn(QWidget *view, qreal min)
{
    auto *column = new QWidget;
    auto *fit = new SplitColumnFit(min, column);
    fit->addWidget(view);
    return column;
}
