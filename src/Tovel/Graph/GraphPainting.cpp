#include "Tovel/Graph/GraphPainting.h"

#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Graph/GraphPanelLayout.h"

#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>

void paintGraphDotGrid(QPainter &painter, const QSize &size)
{
    QColor dot = ZanthTheme::dividerColor().resolved();
    dot.setAlphaF(dot.alphaF() * 0.35);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dot);
    for (const QPointF &centre : GraphPanelGeometry::dotCentres(size))
        painter.drawEllipse(centre, 1, 1);
}

void fadeGraphChip(QWidget &chip, qreal &opacity, qreal target, int durationMs, QPointer<QVariantAnimation> &running)
{
    if (running)
        running->stop();
    if (durationMs <= 0 || qFuzzyCompare(opacity, target)) {
        opacity = target;
        chip.update();
        return;
    }
    // A child of the chip, so it never outlives the value it writes.
    auto *animation = new QVariantAnimation(&chip);
    animation->setStartValue(opacity);
    animation->setEndValue(target);
    animation->setDuration(durationMs);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    QObject::connect(animation, &QVariantAnimation::valueChanged, &chip, [&chip, &opacity](const QVariant &value) {
        opacity = value.toReal();
        chip.update();
    });
    running = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
