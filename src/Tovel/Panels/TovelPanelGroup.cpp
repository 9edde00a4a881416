/*
 * Stacks the rows in a vertical layout and paints a faint tint of the text colour behind them. The
 * fill and the mask share roundedShape(), so the rows are cut at the box's own corners.
 */
#include "Tovel/Panels/TovelPanelGroup.h"

#include "Shared/Themes/ZanthTheme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

QPainterPath roundedShape(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

TovelPanelGroup::TovelPanelGroup(QWidget *parent) : QWidget(parent)
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void TovelPanelGroup::addContent(QWidget *content)
{
    // The cast relies on the constructor having installed a QVBoxLayout; another kind of layout
    // there would break it.
    static_cast<QVBoxLayout *>(layout())->addWidget(content);
}

void TovelPanelGroup::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor fill = ZanthTheme::textPrimary().resolved();
    // The factor scales the colour's own alpha: opaque text gives a 4.5 % fill, half-transparent
    // text 2.25 %.
    fill.setAlphaF(fill.alphaF() * 0.045);
    painter.setBrush(fill);
    painter.drawPath(roundedShape(rect(), cornerRadius));
}

void TovelPanelGroup::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Children (hover backgrounds included) stay inside the rounded corners.
    setMask(QRegion(roundedShape(rect(), cornerRadius).toFillPolygon().toPolygon()));
}
