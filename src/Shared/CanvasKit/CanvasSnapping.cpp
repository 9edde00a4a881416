#include "Shared/CanvasKit/CanvasSnapping.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace CanvasSnapping {

namespace {

using Lines = std::array<double, 3>;

// Least, middle and greatest: the rectangles come in normalised.
Lines xLines(const QRectF &rect) { return {rect.left(), rect.center().x(), rect.right()}; }
Lines yLines(const QRectF &rect) { return {rect.top(), rect.center().y(), rect.bottom()}; }

// The offset of least size within the threshold that lines one of `moving` up with one of
// `other`, across all other rectangles; the earliest on equal sizes.
void keepNearest(std::optional<double> &kept, const Lines &moving, const Lines &other, double threshold)
{
    for (double value : moving) {
        for (double target : other) {
            const double candidate = target - value;
            if (std::abs(candidate) <= threshold && (!kept || std::abs(candidate) < std::abs(*kept)))
                kept = candidate;
        }
    }
}

// A guide at each of the moved rectangle's lines that another rectangle shares (within half a
// unit), spanning both rectangles across the other axis.
void addGuides(QList<Guide> &guides, bool vertical, const Lines &moved, const Lines &other, double from, double to)
{
    for (double value : moved) {
        for (double target : other) {
            if (std::abs(target - value) < 0.5) {
                guides.append(Guide{vertical, value, from, to});
                break;
            }
        }
    }
}

} // namespace

Result snap(const QRectF &moving, const QList<QRectF> &to, double threshold)
{
    if (!(threshold > 0) || to.isEmpty())
        return Result::none();
    const QRectF start = moving.normalized();
    QList<QRectF> others;
    others.reserve(to.size());
    for (const QRectF &other : to)
        others.append(other.normalized());
    std::optional<double> dx;
    std::optional<double> dy;
    const Lines startX = xLines(start);
    const Lines startY = yLines(start);
    for (const QRectF &other : std::as_const(others)) {
        keepNearest(dx, startX, xLines(other), threshold);
        keepNearest(dy, startY, yLines(other), threshold);
    }
    const QPointF offset(dx.value_or(0), dy.value_or(0));
    if (offset.x() == 0 && offset.y() == 0)
        return Result::none();

    Result result;
    result.offset = offset;
    const QRectF moved = start.translated(offset);
    for (const QRectF &other : std::as_const(others)) {
        if (dx)
            addGuides(result.guides, true, xLines(moved), xLines(other), std::min(moved.top(), other.top()),
                      std::max(moved.bottom(), other.bottom()));
        if (dy)
            addGuides(result.guides, false, yLines(moved), yLines(other), std::min(moved.left(), other.left()),
                      std::max(moved.right(), other.right()));
    }
    return result;
}

} // namespace CanvasSnapping
