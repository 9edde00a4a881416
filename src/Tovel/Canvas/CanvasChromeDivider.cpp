/*
 * Paints a fixed-size strip in the theme's divider colour, which is asked for at each paint and
 * not stored.
 */
#include "Tovel/Canvas/CanvasChromeDivider.h"

#include "Shared/Themes/ZanthTheme.h"

#include <QPainter>

CanvasChromeDivider::CanvasChromeDivider(const QString &objectName, QSize size, QWidget *parent) : QWidget(parent)
{
    setObjectName(objectName);
    setFixedSize(size);
}

void CanvasChromeDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ZanthTheme::dividerColor().resolved());
}
