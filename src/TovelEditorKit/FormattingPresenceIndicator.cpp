/*
 * Turns a format's presence in the selection into colours, an accessible value and a selected
 * flag, then paints them in two passes around a control's content. Parts that do not apply get
 * zero alpha or no bar, and the paint methods skip them.
 */
#include "TovelEditorKit/FormattingPresenceIndicator.h"

#include <QPainter>
#include <QPainterPath>

QColor formattingOpacity(QColor color, qreal opacity)
{
    // Scales the alpha the colour already has: a tint at 0.5 with opacity 0.12 ends at 0.06.
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

FormattingPresenceDecoration FormattingPresenceDecoration::of(FormattingPresence presence, const QColor &tint)
{
    FormattingPresenceDecoration d;
    const bool on = presence == FormattingPresence::on;
    d.fill = formattingOpacity(tint, on ? 0.12 : 0);
    d.stroke = formattingOpacity(tint, on ? 0.65 : 0);
    if (presence == FormattingPresence::mixed)
        d.bar = tint;
    d.accessibleValue = presence.rawValue();
    d.selected = on;
    return d;
}

void FormattingPresenceDecoration::paintBackground(QPainter &painter, const QRectF &rect) const
{
    if (fill.alpha() == 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, radius, radius);
    painter.restore();
}

void FormattingPresenceDecoration::paintOverlay(QPainter &painter, const QRectF &rect) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (stroke.alpha() != 0) {
        // Stroked inside the edge: the pen's centre runs half a line inwards.
        painter.setPen(QPen(stroke, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    }
    if (bar && bar->alpha() != 0) {
        // Centred, with its lower edge barLift above the bottom: in a rectangle 24 by 20 at the
        // origin the bar starts at (8, 17) and ends at y = 19.
        const QRectF barRect(rect.center().x() - barSize.width() / 2, rect.bottom() - barLift - barSize.height(),
                             barSize.width(), barSize.height());
        painter.fillRect(barRect, *bar);
    }
    painter.restore();
}
