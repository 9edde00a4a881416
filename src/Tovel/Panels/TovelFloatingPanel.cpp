/*
 * Wraps a panel's content in one of two ways, chosen once per call by floatingAvailable(). The
 * floating way nests the content in a glass card and the card in an outer frame, whose margins
 * form the gap around it. cardShape() gives the outline for both the painting and the mask, so
 * background and content end at the same corners.
 */
#include "Tovel/Panels/TovelFloatingPanel.h"

#include "Shared/Themes/FloatingAvailability.h"
#include "Shared/Themes/LiquidGlassBackground.h"
#include "Shared/Themes/ViewHelpers.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWidget>

namespace {

constexpr qreal cardRadius = 12;

QPainterPath cardShape(const QRectF &rect)
{
    QPainterPath path;
    path.addRoundedRect(rect, cardRadius, cardRadius);
    return path;
}

// The glass card: its background in the rounded shape, its content clipped to it.
class GlassCard : public QWidget {
public:
    explicit GlassCard(QWidget *content)
    {
        auto *stack = new QVBoxLayout(this);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->addWidget(content);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipPath(cardShape(rect()));
        LiquidGlassBackground().paint(painter, rect());
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // The painter's clip does not reach child widgets; the mask does, and it must be rebuilt
        // for each size.
        setMask(QRegion(cardShape(rect()).toFillPolygon().toPolygon()));
    }
};

} // namespace

QWidget *tovelFloatingPanel(QWidget *content)
{
    if (!floatingAvailable()) {
        zanthDivider(content, Edge::leading);
        return content;
    }
    auto *frame = new QWidget;
    auto *stack = new QVBoxLayout(frame);
    // Leading, top, trailing, bottom, flipped for right-to-left by the layout.
    stack->setContentsMargins(0, 4, 8, 8);
    // The layouts reparent both widgets, so deleting the frame deletes the card and the content.
    stack->addWidget(new GlassCard(content));
    return frame;
}
