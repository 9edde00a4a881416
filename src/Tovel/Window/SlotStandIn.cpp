/*
 * Draws a placeholder box: a filled background, a thin outline and one centred line of text.
 */
#include "Tovel/Window/SlotStandIn.h"

#include "Shared/Themes/ZanthTheme.h"

#include <QPainter>

SlotStandIn::SlotStandIn(const QString &name, const QString &detail, int height, QWidget *parent)
    : QWidget(parent), m_name(name), m_detail(detail)
{
    setObjectName(name);
    if (height > 0)
        setFixedHeight(height);
    // With a height of 0 or less nothing is fixed, and the widget grows in both directions.
    setSizePolicy(QSizePolicy::Expanding, height > 0 ? QSizePolicy::Fixed : QSizePolicy::Expanding);
}

void SlotStandIn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = rect();
    painter.fillRect(area, ZanthTheme::windowBg().resolved());
    painter.setPen(ZanthTheme::dividerColor().resolved());
    // A one pixel outline extends past its rectangle's right and bottom, so a full-size one would
    // lose those edges.
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    painter.setPen(ZanthTheme::textSecondary().resolved());
    QFont font = painter.font();
    font.setPixelSize(12);
    painter.setFont(font);
    // The separator appears only when there is a detail.
    const QString text = m_detail.isEmpty() ? m_name : m_name + QStringLiteral(" · ") + m_detail;
    painter.drawText(area.adjusted(8, 0, -8, 0), Qt::AlignCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(text, Qt::ElideRight, area.width() - 16));
}
