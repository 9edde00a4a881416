/*
 * Paints a flat, partly transparent fill behind a widget's content. liquidGlass makes a child
 * widget that Qt deletes with the view; it follows the view's size through an event filter and
 * leaves painting to LiquidGlassBackground, which looks the colour up on each paint.
 */
#include "Shared/Themes/LiquidGlassBackground.h"

#include "Shared/Themes/ZanthTheme.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

namespace {

class GlassWidget : public QWidget {
public:
    GlassWidget(QWidget *view, LiquidGlassBackground background) : QWidget(view), m_background(background)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        view->installEventFilter(this);
        setGeometry(view->rect());
        // Goes under the siblings present now; children added later stack above it by themselves.
        lower();
        show();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        // False lets the view handle its own resize as well.
        return false;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_background.paint(painter, rect());
    }

private:
    LiquidGlassBackground m_background;
};

} // namespace

void LiquidGlassBackground::paint(QPainter &painter, const QRectF &rect) const
{
    QColor color = ZanthTheme::windowBg().resolved();
    color.setAlphaF(float(color.alphaF() * ZanthTheme::liquidGlassOpacity));
    painter.fillRect(rect, color);
}

QWidget *liquidGlass(QWidget *view, VisualEffectMaterial material, VisualEffectBlendingMode blendingMode)
{
    return new GlassWidget(view, LiquidGlassBackground{material, blendingMode});
}
