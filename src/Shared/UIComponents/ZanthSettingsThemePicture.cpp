/*
 * Paints a miniature page with a card on it, in light colours, dark colours, or one half of each.
 * The paint handler clips to a rounded outline, calls half() once or twice depending on the kind,
 * then lifts the clip and strokes a thin border over the result. The scale is read again on each
 * call, so nothing here has to be refreshed when it changes.
 */
#include "Shared/UIComponents/ZanthSettingsThemePicture.h"

#include "Shared/UIComponents/ZanthSettingsScale.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

ZanthSettingsThemePicture::ZanthSettingsThemePicture(Kind kind, QWidget *parent) : QWidget(parent), m_kind(kind)
{
    setAccessibleName(QString());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ZanthSettingsThemePicture::sizeHint() const
{
    const qreal m = zanthSettingsScale(this).metric;
    // At a metric of 1.25 this gives 110 by 70.
    return QSize(int(std::round(88 * m)), int(std::round(56 * m)));
}

void ZanthSettingsThemePicture::half(QPainter &painter, const QRectF &rect, bool dark) const
{
    const qreal m = zanthSettingsScale(this).metric;
    painter.fillRect(rect, dark ? QColor(44, 44, 46) : QColor(232, 232, 237));

    // Only the top-leading corner of the card is rounded.
    const QRectF card = rect.adjusted(8 * m, 8 * m, 0, 0);
    const qreal r = 4 * m;
    QPainterPath path;
    path.moveTo(card.left(), card.bottom());
    path.lineTo(card.left(), card.top() + r);
    // Qt measures angles counter-clockwise from three o'clock, so the arc starts at the leftmost
    // point and sweeps clockwise to the top, ending at (left + r, top), where the next line takes
    // over.
    path.arcTo(QRectF(card.left(), card.top(), 2 * r, 2 * r), 180, -90);
    path.lineTo(card.right(), card.top());
    path.lineTo(card.right(), card.bottom());
    path.closeSubpath();
    painter.setBrush(dark ? QColor(30, 30, 30) : QColor(Qt::white));
    painter.setPen(QPen(dark ? QColor(255, 255, 255, qRound(0.12 * 255)) : QColor(0, 0, 0, qRound(0.1 * 255)), 0.5));
    painter.drawPath(path);
}

void ZanthSettingsThemePicture::paintEvent(QPaintEvent *)
{
    const qreal m = zanthSettingsScale(this).metric;
    const QRectF bounds(QPointF(0, 0), QSizeF(88 * m, 56 * m));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(bounds, 7 * m, 7 * m);
    painter.setClipPath(clip);

    const bool both = m_kind == Kind::automatic;
    const qreal halfWidth = both ? bounds.width() / 2 : bounds.width();
    qreal x = 0;
    // x moves on only after a light half. At scale 1 the automatic kind therefore starts its dark
    // half at 44, while the dark kind alone starts at 0 and fills the full width.
    if (m_kind != Kind::dark) {
        half(painter, QRectF(x, 0, halfWidth, bounds.height()), false);
        x += halfWidth;
    }
    if (m_kind != Kind::light)
        half(painter, QRectF(x, 0, halfWidth, bounds.height()), true);

    painter.setClipping(false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 0, 0, qRound(0.18 * 255)), 0.5));
    // The inset is half the 0.5 pen, so the outer edge of the stroke falls on the bounds and is
    // not cut off by the widget's edge.
    painter.drawRoundedRect(bounds.adjusted(0.25, 0.25, -0.25, -0.25), 7 * m, 7 * m);
}
