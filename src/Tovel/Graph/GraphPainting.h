#pragma once

#include <QPointer>
#include <QSize>

class QPainter;
class QVariantAnimation;
class QWidget;

// Drawing shared by the local graph panel and the explore web.

// The faint dot grid behind a graph, fixed to the view.
void paintGraphDotGrid(QPainter &painter, const QSize &size);

// Eases a chip's `opacity` to `target` over `durationMs` (at once for 0, or when already there),
// repainting the chip at each step. `running` holds the animation, so a new target stops the old.
void fadeGraphChip(QWidget &chip, qreal &opacity, qreal target, int durationMs, QPointer<QVariantAnimation> &running);
