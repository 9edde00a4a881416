/*
 * Looks its symbol up once, at construction, but asks the role for a colour whenever it draws.
 */
#include "Shared/UIComponents/SymbolView.h"

#include <QPainter>

#include <cmath>

SymbolView::SymbolView(const QString &name, qreal pointSize, std::function<Color()> role, QWidget *parent)
    : QWidget(parent), m_symbol(SymbolIcon::named(name)), m_pointSize(pointSize), m_role(std::move(role))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setMinimumSize(sizeHint());
}

QSize SymbolView::sizeHint() const
{
    // Rounded up so a fractional size still fits: 12.5 gives a side of 13, and the symbol then
    // starts at 0.25.
    const int side = int(std::ceil(m_pointSize));
    return QSize(side, side);
}

void SymbolView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF box((width() - m_pointSize) / 2, (height() - m_pointSize) / 2, m_pointSize, m_pointSize);
    m_symbol.paint(painter, box, m_role().resolved());
}
