/*
 * Paints a plain opaque background; the material settings are stored and trigger a repaint, but do
 * not affect the colour.
 */
#include "Shared/UIComponents/VisualEffectBackground.h"

#include "Shared/Themes/ZanthTheme.h"

#include <QPainter>

VisualEffectBackground::VisualEffectBackground(Material material, BlendingMode blendingMode, State state,
                                               QWidget *parent)
    : QWidget(parent), m_material(material), m_blendingMode(blendingMode), m_state(state)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // Clicks go through to whatever lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void VisualEffectBackground::update(Material material, BlendingMode blendingMode, State state)
{
    m_material = material;
    m_blendingMode = blendingMode;
    m_state = state;
    // Qualified because this class's own update() hides the repaint call of QWidget.
    QWidget::update();
}

void VisualEffectBackground::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ZanthTheme::windowBg().resolved());
}
