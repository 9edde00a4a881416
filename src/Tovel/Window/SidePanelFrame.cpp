#include "Tovel/Window/SidePanelFrame.h"

#include "Shared/Themes/ZanthMotion.h"
#include "Tovel/Window/SurfaceSlot.h"

#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>

SidePanelFrame::SidePanelFrame(int fullWidth, QWidget *parent)
    : QWidget(parent), m_fullWidth(fullWidth), m_slot(new SurfaceSlot(this)), m_opacity(new QGraphicsOpacityEffect(this)),
      m_animation(new QVariantAnimation(this))
{
    m_opacity->setOpacity(1);
    // An effect draws the whole panel again, through a picture of it, on every change of any
    // part of it: it is on only while it changes something.
    m_opacity->setEnabled(false);
    m_slot->setGraphicsEffect(m_opacity);
    setFixedWidth(0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) { setFixedWidth(value.toInt()); });
}

void SidePanelFrame::setFullWidth(int width)
{
    if (width == m_fullWidth)
        return;
    m_fullWidth = width;
    if (m_shown && m_animation->state() != QAbstractAnimation::Running)
        setFixedWidth(width);
    placeSlot();
}

void SidePanelFrame::setShown(bool shown, bool reduceMotion)
{
    const qreal opacity = reduceMotion && !shown ? 0 : 1;
    m_opacity->setOpacity(opacity);
    m_opacity->setEnabled(opacity < 1);
    const int target = shown ? m_fullWidth : 0;
    if (shown == m_shown && (m_animation->state() == QAbstractAnimation::Running || width() == target))
        return;
    m_shown = shown;
    m_animation->stop();
    const Animation motion = ZanthTheme::panelMotion(reduceMotion);
    if (motion.isNone() || !isVisible()) {
        setFixedWidth(target);
        return;
    }
    m_animation->setStartValue(width());
    m_animation->setEndValue(target);
    motion.applyTo(*m_animation);
    m_animation->start();
}

qreal SidePanelFrame::panelOpacity() const
{
    return m_opacity->opacity();
}

void SidePanelFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeSlot();
}

void SidePanelFrame::placeSlot()
{
    // The panel keeps its full width whatever the frame's; the frame clips it.
    m_slot->setGeometry(0, 0, m_fullWidth, height());
}
