/*
 * Draws a decoration line into a small image and counts dark rows, so that thickness is compared
 * in pixels rather than by style value.
 */
#include "TovelText/LayoutManager.h"
#include "TovelText/TextAttributes.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// How many pixel rows the line covers in a column through its middle.
int linePixelRows(int style)
{
    QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    LayoutManager::drawDecorationLine(painter, style, 0, 40, 10, 2, Qt::black);
    // Painting has to end before the pixels are read. Half-covered black on white still counts as
    // dark, being below 160.
    painter.end();
    int rows = 0;
    for (int y = 0; y < image.height(); ++y)
        rows += image.pixelColor(20, y).lightness() < 160;
    return rows;
}

} // namespace

TEST(DecorationLine, AnyStyleWithTheThickBitDrawsThick)
{
    const int single = linePixelRows(UnderlineStyle::single);
    const int thick = linePixelRows(UnderlineStyle::thick);
    EXPECT_GT(thick, single);
    EXPECT_EQ(linePixelRows(UnderlineStyle::single | UnderlineStyle::thick), thick);
    EXPECT_EQ(linePixelRows(UnderlineStyle::single | UnderlineStyle::patternSolid), single);
}
