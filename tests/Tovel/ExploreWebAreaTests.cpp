#include "Tovel/Graph/ExploreWebArea.h"
#include "Tovel/Graph/GraphPainting.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// The web as its look is defined: the grid, then for each opacity its strokes drawn solid on a
// clear layer the size of the area, laid over the whole area at that opacity.
QImage wholeLayers(const QList<ExploreWebArea::Stroke> &strokes, QSize size)
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    paintGraphDotGrid(painter, size);
    QList<qreal> opacities;
    for (const ExploreWebArea::Stroke &stroke : strokes)
        if (!opacities.contains(stroke.color.alphaF()))
            opacities.append(stroke.color.alphaF());
    for (const qreal opacity : opacities) {
        QImage layer(size, QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        {
            QPainter onLayer(&layer);
            onLayer.setRenderHint(QPainter::Antialiasing);
            for (const ExploreWebArea::Stroke &stroke : strokes) {
                if (stroke.color.alphaF() != opacity)
                    continue;
                QColor solid = stroke.color;
                solid.setAlphaF(1);
                QPen pen(solid, stroke.width, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
                pen.setMiterLimit(10);
                if (!stroke.dashes.isEmpty()) {
                    QList<qreal> pattern;
                    for (qreal length : stroke.dashes)
                        pattern.append(length / stroke.width);
                    pen.setDashPattern(pattern);
                    pen.setCapStyle(Qt::FlatCap);
                }
                onLayer.setPen(pen);
                onLayer.drawLine(stroke.line);
            }
        }
        painter.setOpacity(opacity);
        painter.drawImage(QPoint(0, 0), layer);
    }
    return picture;
}

QImage drawnByTheArea(ExploreWebArea &area)
{
    QImage picture(area.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    area.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture;
}

} // namespace

// The area lays over only the part of each layer its strokes reach: what it draws is the whole
// layers' picture, for thick and thin strokes, round caps at the area's edges, dashes, steep and
// flat lines, several opacities, one stroke alone, and none.
TEST(ExploreWebArea, DrawsEachOpacitysStrokesAsWholeLayersDo)
{
    const QColor accent(40, 110, 220);
    const auto tinted = [](QColor colour, qreal alpha) {
        colour.setAlphaF(alpha);
        return colour;
    };
    struct Case {
        const char *name;
        QList<ExploreWebArea::Stroke> strokes;
    };
    const QList<Case> cases{
        {"none", {}},
        {"one short thick stroke", {{QLineF(200, 150, 203, 151), tinted(accent, 1), 6, {}}}},
        {"strokes at the edges",
         {{QLineF(0, 0, 120, 40), tinted(accent, 0.45), 3, {}}, {QLineF(399, 299, 300, 299), tinted(accent, 0.45), 4, {}},
          {QLineF(10, 290, 10, 5), tinted(accent, 1), 1.5, {}}}},
        {"three opacities, dashes",
         {{QLineF(50, 60, 340, 250), tinted(accent, 1), 2.5, {}}, {QLineF(60, 240, 330, 70), tinted(Qt::gray, 1), 1, {4, 4}},
          {QLineF(200, 20, 205, 280), tinted(accent, 0.45 * 0.2), 1, {}}, {QLineF(20, 150, 380, 152), tinted(accent, 0.45), 2, {}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ExploreWebArea area;
        area.resize(400, 300);
        area.setStrokes(c.strokes);
        const QImage expected = wholeLayers(c.strokes, area.size());
        EXPECT_EQ(drawnByTheArea(area), expected);
        // Drawn again after the strokes moved away: nothing of the first drawing is left.
        QList<ExploreWebArea::Stroke> moved = c.strokes;
        for (ExploreWebArea::Stroke &stroke : moved)
            stroke.line.translate(7, -5);
        area.setStrokes(moved);
        EXPECT_EQ(drawnByTheArea(area), wholeLayers(moved, area.size()));
    }
}
