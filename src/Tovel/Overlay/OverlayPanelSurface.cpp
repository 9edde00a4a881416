/*
 * Lays the content out inside margins that leave room for the shadow, and paints the shadow and
 * the filled panel beneath it. The content's geometry is the panel's rectangle: resizeEvent first
 * settles the layout, then clips the content to rounded corners and puts the border child over it,
 * while paintEvent reads the same rectangle. The finished shadow and the small image it is put
 * together from are kept between paints, so that repainting at an unchanged size and appearance
 * blurs nothing.
 */
#include "Tovel/Overlay/OverlayPanelSurface.h"

#include "Tovel/Overlay/OverlayPanelBackground.h"
#include "Tovel/Overlay/PanelShadow.h"
#include "Tovel/Overlay/SearchPalette.h"

#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

// The edge, drawn over the content; clicks go through it.
class OverlayPanelSurface::Border : public QWidget {
public:
    Border(qreal cornerRadius, QWidget *parent) : QWidget(parent), m_cornerRadius(cornerRadius)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const bool dark = overlayIsDark();
        const qreal width = OverlayPanelSurface::borderWidth(dark);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset by half the line, so that the stroke lies wholly within the shape.
        const QRectF inner = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
        painter.setPen(QPen(SearchPalette(SearchPalette::tokens(dark)).edge.color(), width));
        painter.setBrush(Qt::NoBrush);
        // The stroke's centre line lies half a line further in, so its radius shrinks by as much,
        // but not below 0.
        painter.drawPath(PanelShadow::roundedRect(inner, std::max<qreal>(0, m_cornerRadius - width / 2)));
    }

private:
    qreal m_cornerRadius;
};

OverlayPanelSurface::OverlayPanelSurface(QWidget *content, qreal cornerRadius, QWidget *parent)
    : QWidget(parent), m_content(content), m_cornerRadius(cornerRadius)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(this);
    // For radius 30 and offset 16 these are 30 left and right, 14 above and 46 below.
    const QMarginsF margins = PanelShadow::margins(shadowRadius, shadowOffsetY);
    layout->setContentsMargins(margins.toMargins());
    layout->setSpacing(0);
    layout->addWidget(content);
    content->setAutoFillBackground(false);
    m_border = new Border(cornerRadius, this);
    m_border->raise();
}

QRect OverlayPanelSurface::panelRect() const
{
    return m_content->geometry();
}

void OverlayPanelSurface::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The mask and the border follow the content's geometry, which may still be the old one until
    // the layout has run.
    if (QLayout *l = layout())
        l->activate();
    m_content->setMask(PanelShadow::roundedRegion(QRectF(QPointF(0, 0), QSizeF(m_content->size())), m_cornerRadius));
    m_border->setGeometry(panelRect());
    m_border->raise();
}

void OverlayPanelSurface::paintEvent(QPaintEvent *)
{
    const bool dark = overlayIsDark();
    const QRectF panel = panelRect();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (shadowOpacity(dark) > 0) {
        if (m_shadow.isNull() || m_shadowSize != panel.size().toSize() || m_shadowDark != dark) {
            // The panel grows and shrinks with its rows: each size is put together from one blur.
            if (m_stretchable.isNull() || m_shadowDark != dark)
                m_stretchable = PanelShadow::stretchable(m_cornerRadius, shadowRadius, shadowOpacity(dark));
            m_shadow = PanelShadow::stretched(m_stretchable, panel.size(), m_cornerRadius, shadowRadius);
            // Small panels cannot be put together: a corner radius of 12 gives a band of 12 + 45 +
            // 1 = 58, so both sides must exceed 2 * 58 + 1 = 117.
            if (m_shadow.isNull())
                m_shadow = PanelShadow::blurredImage(panel.size(), m_cornerRadius, shadowRadius, shadowOpacity(dark));
            m_shadowSize = panel.size().toSize();
            m_shadowDark = dark;
        }
        const int pad = PanelShadow::imagePadding(shadowRadius);
        painter.drawImage(QPointF(panel.left() - pad, panel.top() - pad + shadowOffsetY), m_shadow);
    }
    painter.fillPath(PanelShadow::roundedRect(panel, m_cornerRadius), OverlayPanelBackground::color(dark));
}
