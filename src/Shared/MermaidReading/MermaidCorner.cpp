#include "Shared/MermaidReading/MermaidCorner.h"

#include <algorithm>
#include <cmath>

std::optional<MermaidCorner> MermaidCorner::at(QPointF a, QPointF p, QPointF c)
{
    const QPointF din = p - a;
    const QPointF dout = c - p;
    const qreal lin = std::hypot(din.x(), din.y());
    const qreal lout = std::hypot(dout.x(), dout.y());
    if (!(lin > 0) || !(lout > 0))
        return std::nullopt;
    const QPointF uin = din / lin;
    const QPointF uout = dout / lout;
    const qreal dot = std::clamp(QPointF::dotProduct(uin, uout), qreal(-1), qreal(1));
    const qreal theta = std::acos(dot);
    if (!(theta > 0.001 && theta < M_PI - 0.001))
        return std::nullopt;
    const qreal t = radius * std::tan(theta / 2);
    MermaidCorner corner;
    corner.start = p - t * uin;
    corner.end = p + t * uout;
    corner.in = uin;
    corner.out = uout;
    corner.angle = theta;
    corner.sweep = uin.x() * uout.y() > uin.y() * uout.x();
    return corner;
}
