#pragma once

#include <QImage>
#include <QMarginsF>
#include <QPainterPath>
#include <QRegion>

// Soft shadows and rounded clips for the floating panels, painted by the panels themselves: a
// widget cannot draw outside its own rectangle, so a panel keeps margins for its shadow.
namespace PanelShadow {

// Room around a panel for a shadow blurred over `radius` and moved `offsetY` downwards.
QMarginsF margins(qreal radius, qreal offsetY);

// How far the shadow image reaches past the panel on each side.
int imagePadding(qreal radius);
// The panel's rounded rectangle filled black at `opacity` and blurred over `radius`; drawn with
// its top-left corner at the panel's top-left minus the padding (plus the offset).
QImage image(const QSizeF &panelSize, qreal cornerRadius, qreal radius, qreal opacity);
// The same image blurred pixel by pixel, whatever the panel's size; `image` gives it for a large
// panel from the blur of a small one.
QImage blurredImage(const QSizeF &panelSize, qreal cornerRadius, qreal radius, qreal opacity);

QPainterPath roundedRect(const QRectF &rect, qreal cornerRadius);
// The pixels whose centres lie inside the rounded rectangle: a clip for child widgets.
QRegion roundedRegion(const QRectF &rect, qreal cornerRadius);

} // namespace PanelShadow
