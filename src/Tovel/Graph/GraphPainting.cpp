#include "Tovel/Graph/GraphPainting.h"

#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Graph/GraphPanelLayout.h"

#include <QImage>
#include <QList>
#include <algorithm>
#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>

void paintGraphDotGrid(QPainter &painter, const QSize &size)
{
    QColor dot = ZanthTheme::dividerColor().resolved();
    dot.setAlphaF(dot.alphaF() * 0.35);
    // The grid stays still while chips and links move over it on every frame: it is drawn once
    // per size, colour and pixel density and then copied.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    struct Grid {
        QSize size;
        QRgb colour = 0;
        qreal ratio = 0;
        QImage image;
    };
    // The panel and the explore web may both be shown, each with its own size.
    static QList<Grid> grids;
    auto found = std::find_if(grids.begin(), grids.end(), [&](const Grid &g) {
        return g.size == size && g.colour == dot.rgba() && g.ratio == ratio;
    });
    if (found == grids.end()) {
        QImage image((QSizeF(size) * ratio).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter dots(&image);
        dots.setRenderHint(QPainter::Antialiasing);
        dots.setPen(Qt::NoPen);
        dots.setBrush(dot);
        for (const QPointF &centre : GraphPanelGeometry::dotCentres(size))
            dots.drawEllipse(centre, 1, 1);
        dots.end();
        if (grids.size() >= 4)
            grids.removeFirst();
        grids.append(Grid{size, dot.rgba(), ratio, image});
        found = grids.end() - 1;
    }
    const Grid &grid = *found;
    painter.drawImage(QPointF(0, 0), grid.image);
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
