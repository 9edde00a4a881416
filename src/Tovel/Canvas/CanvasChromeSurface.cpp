/*
 * Stacks a toolbar's background from child widgets: the material at the bottom, the content in the
 * middle and, in the classic presentation, a border on top. The constructor decides once which of
 * these exist. layoutLayers() then fits and restacks them on every resize and show, because
 * neither the material nor the border is in the layout.
 */
#include "Tovel/Canvas/CanvasChromeSurface.h"

#include "Shared/Themes/FloatingAvailability.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Shared/UIComponents/VisualEffectBackground.h"
#include "Tovel/Overlay/PanelShadow.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>

// Drawn over the content, so that the stroke stays whole where content reaches the edge.
class CanvasChromeSurface::Border : public QWidget {
public:
    Border(double radius, QWidget *parent) : QWidget(parent), m_radius(radius)
    {
        // The border covers the whole surface above the content and would otherwise take the
        // clicks meant for the controls.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(ZanthTheme::dividerColor().resolved(), 1));
        painter.setBrush(Qt::NoBrush);
        // A pen 1 wide is centred on its path, so insetting by 0.5 keeps the stroke inside the
        // widget. The radius shrinks by the same 0.5, from 9 to 8.5, to keep the curve parallel to
        // the material's edge.
        painter.drawPath(PanelShadow::roundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius - 0.5));
    }

private:
    double m_radius;
};

CanvasChromeSurface::CanvasChromeSurface(Outline outline, double cornerRadius, bool lifted, QWidget *parent)
    : QWidget(parent), m_outline(outline), m_cornerRadius(cornerRadius), m_lifted(lifted),
      m_floating(floatingAvailable())
{
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::ArrowCursor);
    m_material = new VisualEffectBackground(VisualEffectBackground::Material::popover,
                                            VisualEffectBackground::BlendingMode::withinWindow,
                                            VisualEffectBackground::State::followsWindowActiveState, this);
    // m_border stays null in the floating presentation, so code that uses it must test it first.
    if (!m_floating) {
        m_border = new Border(classicRadius, this);
        if (lifted) {
            auto *shadow = new QGraphicsDropShadowEffect(this);
            shadow->setColor(QColor::fromRgbF(0, 0, 0, shadowOpacity));
            shadow->setBlurRadius(shadowRadius * 2);
            shadow->setOffset(0, shadowOffsetY);
            setGraphicsEffect(shadow);
        }
    }
}

// A capsule's radius follows the current height, 18 for a height of 36, so it is worked out on
// each call. The classic presentation ignores both the outline and the radius passed in.
double CanvasChromeSurface::drawnRadius() const
{
    if (!m_floating)
        return classicRadius;
    return m_outline == Outline::capsule ? height() / 2.0 : m_cornerRadius;
}

void CanvasChromeSurface::layoutLayers()
{
    m_material->setGeometry(rect());
    m_material->setMask(PanelShadow::roundedRegion(QRectF(rect()), drawnRadius()));
    // New children are stacked above older ones, so content added after construction covers the
    // border until it is raised again here.
    m_material->lower();
    if (m_border) {
        m_border->setGeometry(rect());
        m_border->raise();
    }
}

void CanvasChromeSurface::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutLayers();
}

void CanvasChromeSurface::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Catches content that was added since the last resize, so the border is on top when the
    // surface appears.
    layoutLayers();
}

void CanvasChromeSurface::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    setCursor(Qt::ArrowCursor);
}
