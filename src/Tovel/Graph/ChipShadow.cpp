/*
 * Draws a rounded rectangle into a transparent image, blurs its alpha and keeps the image in a
 * static cache, so a later call with the same key only has to draw it. Opacity and offset are
 * applied while drawing and stay out of the key. The cache has no lock, so calls must come from
 * one thread.
 */
#include "Tovel/Graph/ChipShadow.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

// One horizontal then one vertical box pass over the alpha channel, three times: close to a
// gaussian of the same radius, and cheap for chip-sized images.
void boxBlurAlpha(QImage &image, int radius)
{
    if (radius < 1)
        return;
    const int w = image.width();
    const int h = image.height();
    QList<int> line;
    for (int pass = 0; pass < 3; ++pass) {
        for (int horizontal = 1; horizontal >= 0; --horizontal) {
            const int outer = horizontal ? h : w;
            const int inner = horizontal ? w : h;
            line.resize(inner);
            for (int o = 0; o < outer; ++o) {
                auto pixel = [&](int i) -> QRgb & {
                    const int x = horizontal ? i : o;
                    const int y = horizontal ? o : i;
                    return reinterpret_cast<QRgb *>(image.scanLine(y))[x];
                };
                // The window below still needs the old values of pixels already overwritten, so
                // the line is copied first.
                for (int i = 0; i < inner; ++i)
                    line[i] = qAlpha(pixel(i));
                // Pixels beyond the ends count as transparent, which lets the shadow fade out
                // towards the image's edge.
                int sum = 0;
                for (int i = -radius; i <= radius; ++i)
                    sum += (i >= 0 && i < inner) ? line[i] : 0;
                // The sum slides along instead of being added up anew. With radius 2, going from
                // pixel 3 to 4 drops line[1] and adds line[6].
                for (int i = 0; i < inner; ++i) {
                    pixel(i) = qRgba(0, 0, 0, sum / (2 * radius + 1));
                    const int drop = i - radius;
                    const int add = i + radius + 1;
                    sum += (add < inner ? line[add] : 0) - (drop >= 0 ? line[drop] : 0);
                }
            }
        }
    }
}

} // namespace

namespace ChipShadow {

void paint(QPainter &painter, const QRectF &rect, qreal cornerRadius, qreal blurRadius, qreal opacity, const QPointF &offset)
{
    static QHash<QString, QImage> cache;
    // The margin must hold the spread of the blur. A blurRadius of 5 gives a margin of 10 and a
    // box radius of 3, which three passes spread over 9 pixels.
    const int margin = int(std::ceil(blurRadius * 2));
    const QSize size(int(std::ceil(rect.width())) + 2 * margin, int(std::ceil(rect.height())) + 2 * margin);
    const QString key = QStringLiteral("%1x%2/%3/%4").arg(size.width()).arg(size.height()).arg(cornerRadius).arg(blurRadius);
    auto found = cache.constFind(key);
    if (found == cache.constEnd()) {
        QImage image(size, QImage::Format_ARGB32);
        // A new QImage holds undefined pixels until it is filled.
        image.fill(Qt::transparent);
        {
            // The inner block ends the painter before the blur writes to the image directly.
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addRoundedRect(QRectF(margin, margin, rect.width(), rect.height()), cornerRadius, cornerRadius);
            p.fillPath(path, Qt::black);
        }
        boxBlurAlpha(image, std::max(1, int(std::lround(blurRadius / 2))));
        // Clearing comes before the insert, so the new entry survives and `found` stays valid.
        if (cache.size() > 200)
            cache.clear();
        found = cache.insert(key, image);
    }
    painter.save();
    // Multiplying keeps the painter's own opacity, so the shadow fades along with its chip.
    painter.setOpacity(painter.opacity() * opacity);
    painter.drawImage(rect.topLeft() + offset - QPointF(margin, margin), *found);
    painter.restore();
}

} // namespace ChipShadow
