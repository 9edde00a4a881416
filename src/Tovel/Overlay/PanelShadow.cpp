#include "Tovel/Overlay/PanelShadow.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One box-blur pass over the alpha channel, along rows or along columns.
void boxBlur(std::vector<float> &alpha, int width, int height, int half, bool horizontal)
{
    const int length = horizontal ? width : height;
    const int lines = horizontal ? height : width;
    std::vector<float> line(static_cast<size_t>(length));
    const float span = float(2 * half + 1);
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> float & { return horizontal ? alpha[size_t(l * width + i)] : alpha[size_t(i * width + l)]; };
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = at(i);
        float sum = 0;
        for (int i = -half; i <= half; ++i)
            sum += (i >= 0 && i < length) ? line[size_t(i)] : 0;
        for (int i = 0; i < length; ++i) {
            at(i) = sum / span;
            const int out = i - half;
            const int in = i + half + 1;
            if (out >= 0)
                sum -= line[size_t(out)];
            if (in < length)
                sum += line[size_t(in)];
        }
    }
}

// Three box passes of this half width come close to a Gaussian of deviation radius / 2.
int blurHalfWidth(qreal radius)
{
    return std::max(1, int(std::round(radius / 2)));
}

} // namespace

namespace PanelShadow {

QMarginsF margins(qreal radius, qreal offsetY)
{
    return QMarginsF(radius, std::max<qreal>(0, radius - offsetY), radius, radius + offsetY);
}

int imagePadding(qreal radius)
{
    return int(std::ceil(radius * 1.5));
}

QImage blurredImage(const QSizeF &panelSize, qreal cornerRadius, qreal radius, qreal opacity)
{
    const int pad = imagePadding(radius);
    const int width = int(std::ceil(panelSize.width())) + 2 * pad;
    const int height = int(std::ceil(panelSize.height())) + 2 * pad;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (opacity <= 0 || width <= 0 || height <= 0)
        return image;
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(roundedRect(QRectF(QPointF(pad, pad), panelSize), cornerRadius), Qt::black);
    }
    std::vector<float> alpha(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            alpha[size_t(y * width + x)] = float(qAlpha(row[x]));
    }
    // Three box passes come close to a Gaussian of deviation radius / 2, which fades out at about
    // `radius` from the edge.
    const int half = blurHalfWidth(radius);
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(alpha, width, height, half, true);
        boxBlur(alpha, width, height, half, false);
    }
    for (int y = 0; y < height; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int a = int(std::lround(alpha[size_t(y * width + x)] * opacity));
            row[x] = qRgba(0, 0, 0, std::clamp(a, 0, 255));
        }
    }
    return image;
}

namespace {

// How far from the panel's edge the corner and the blur reach: past it, an edge is straight.
int cornerBand(qreal cornerRadius, qreal radius)
{
    return int(std::ceil(cornerRadius)) + 3 * blurHalfWidth(radius) + 1;
}

} // namespace

QImage stretchable(qreal cornerRadius, qreal radius, qreal opacity)
{
    const int side = 2 * cornerBand(cornerRadius, radius) + 1;
    return blurredImage(QSizeF(side, side), cornerRadius, radius, opacity);
}

QImage stretched(const QImage &stretchable, const QSizeF &panelSize, qreal cornerRadius, qreal radius)
{
    // Along a straight stretch of the edge, further from a corner than the blur reaches, every
    // row (or column) of the shadow is the same: the shadow of the smallest panel that has such a
    // stretch, its middle row and column repeated, is the shadow of any larger one.
    const int width = int(std::ceil(panelSize.width()));
    const int height = int(std::ceil(panelSize.height()));
    const int band = cornerBand(cornerRadius, radius);
    const int side = 2 * band + 1;
    const int pad = imagePadding(radius);
    if (width <= side || height <= side || panelSize != QSizeF(width, height) || stretchable.size() != QSize(side + 2 * pad, side + 2 * pad))
        return {};
    const int edge = pad + band; // from the image's border to the middle row of `stretchable`
    QImage image(width + 2 * pad, height + 2 * pad, QImage::Format_ARGB32_Premultiplied);
    const int length = stretchable.width();
    const auto from = [&](int at, int size) { return at < edge ? at : at >= size - edge ? at - (size - length) : edge; };
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *source = reinterpret_cast<const QRgb *>(stretchable.constScanLine(from(y, image.height())));
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        std::copy(source, source + edge, row);
        std::fill(row + edge, row + image.width() - edge, source[edge]);
        std::copy(source + length - edge, source + length, row + image.width() - edge);
    }
    return image;
}

QImage image(const QSizeF &panelSize, qreal cornerRadius, qreal radius, qreal opacity)
{
    if (opacity > 0) {
        const QImage made = stretched(stretchable(cornerRadius, radius, opacity), panelSize, cornerRadius, radius);
        if (!made.isNull())
            return made;
    }
    return blurredImage(panelSize, cornerRadius, radius, opacity);
}

QPainterPath roundedRect(const QRectF &rect, qreal cornerRadius)
{
    QPainterPath path;
    path.addRoundedRect(rect, cornerRadius, cornerRadius);
    return path;
}

QRegion roundedRegion(const QRectF &rect, qreal cornerRadius)
{
    return QRegion(roundedRect(rect, cornerRadius).toFillPolygon().toPolygon());
}

} // namespace PanelShadow
