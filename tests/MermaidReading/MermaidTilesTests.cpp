#include "Shared/MermaidReading/Mermaid.h"
#include "Shared/MermaidReading/MermaidColourSource.h"
#include "Shared/MermaidReading/MermaidTiles.h"
#include "Shared/MermaidReading/TovelMermaidBlock.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

QString chain(int nodes, const char *prefix)
{
    QString source = QStringLiteral("flowchart TD\n");
    for (int node = 0; node < nodes; ++node)
        source += QStringLiteral("    %1%2 --> %1%3\n").arg(QLatin1String(prefix)).arg(node).arg(node + 1);
    return source;
}

// The part of the scene from `top` (points) drawn into an image `pixels` tall at `scale` pixels a
// point, by `paint` given the target rectangle of the whole scene.
QImage drawnPart(const QSizeF &size, qreal top, int pixels, qreal scale, const std::function<void(QPainter &, const QRectF &)> &paint)
{
    QImage image(int(std::ceil(size.width() * scale)), pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    QPainter painter(&image);
    painter.scale(scale, scale);
    paint(painter, QRectF(QPointF(0, -top), size));
    return image;
}

int differingPixels(const QImage &a, const QImage &b)
{
    int count = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 60)
                ++count;
        }
    return count;
}

} // namespace

// A diagram taller than any sharp bitmap is drawn in tiles: a part far down, drawn from the tiles
// that meet it, matches the scene drawn there directly at the same scale, across tile seams, and
// only the tiles shown are made.
TEST(MermaidTiles, APartFarDownMatchesTheSceneDrawnThere)
{
    const MermaidStyle style = TovelMermaidBlock::style(false);
    const std::optional<MermaidScene> scene = Mermaid::scene(chain(1500, "T"), style);
    ASSERT_TRUE(scene);
    ASSERT_GT(scene->size.height() * TovelMermaidBlock::pictureScale, 16384);
    const MermaidTiles tiles(*scene, style);
    for (const qreal scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        const qreal top = std::floor(scene->size.height() - 700);
        const QImage fromTiles = drawnPart(scene->size, top, 1000, scale, [&](QPainter &painter, const QRectF &target) {
            tiles.paint(painter, target, QRectF(0, 0, scene->size.width(), 1000 / scale));
        });
        const QImage direct = drawnPart(scene->size, top, 1000, scale, [&](QPainter &painter, const QRectF &target) {
            painter.translate(target.topLeft());
            scene->draw(painter, style);
        });
        // Antialiased edges may differ by a shade; no shape or label may be missing or moved.
        EXPECT_LT(differingPixels(fromTiles, direct), fromTiles.width() * fromTiles.height() / 200);
        EXPECT_GT(differingPixels(fromTiles, drawnPart(scene->size, top, 1000, scale, [](QPainter &, const QRectF &) {})), 1000)
            << "the tiles drew next to nothing";
    }
    EXPECT_LE(tiles.keptTiles(), 2 * (int(1000 / MermaidTiles::tilePixels) + 2));
}

// The block's picture of such a diagram is tiles, kept in the shared cache like any picture.
TEST(MermaidTiles, TheBlockDrawsATallDiagramInTiles)
{
    const QString source = chain(1500, "B");
    const auto picture = TovelMermaidBlock::picture(source, QStringLiteral("system"), false);
    ASSERT_TRUE(picture);
    EXPECT_FALSE(picture->hasBitmap());
    ASSERT_TRUE(picture->tiles);
    EXPECT_TRUE(TovelMermaidBlock::cache().contains(TovelMermaidBlock::key(source, QStringLiteral("system"), false)));
    const auto small = TovelMermaidBlock::picture(chain(3, "S"), QStringLiteral("system"), false);
    ASSERT_TRUE(small);
    EXPECT_TRUE(small->hasBitmap());
    EXPECT_FALSE(small->tiles);
}
