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
// The shadow of the smallest panel whose edges run straight past the corners and the blur's
// reach, which larger panels' shadows are put together from: kept by a panel that changes size.
QImage stretchable(qreal cornerRadius, qreal radius, qreal opacity);
// `image` for a panel of `panelSize`, put together from `stretchable`; null when the panel is too
// small for that or of a fractional size (then only the blur gives it).
QImage stretched(const QImage &stretchable, const QSizeF &panelSize, qreal cornerRadius, qreal radius);

QPainterPath roundedRect(const QRectF &rect, qreal cornerRadius);
// The pixels whose centres lie inside the rounded rectangle: a clip for child widgets.
QRegion roundedRegion(const QRectF &rect, qreal cornerRadius);

} // namespace PanelShadow
