/*
 * Checks the two ways to make a BlockPicture, from an image and from a drawing closure, by
 * painting onto a small canvas and reading single pixels back. It also checks that a picture
 * survives as a text attribute.
 */
#include "TovelEditorKit/BlockPicture.h"
#include "TovelEditorKit/EditorAttributes.h"

#include "TovelText/TextStorage.h"

#include <QPainter>
#include <gtest/gtest.h>

TEST(BlockPicture, FromImageDrawsAtItsDeviceIndependentSize)
{
    QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    image.setDevicePixelRatio(2);
    const auto picture = BlockPicture::fromImage(image);
    // At a pixel ratio of 2 the 40 by 20 image counts as 20 by 10. Drawn at (5, 5) it covers x
    // from 5 to 25 and y from 5 to 15, so (24, 14) is red and (26, 6) is not.
    EXPECT_EQ(picture->size(), QSizeF(20, 10));

    QImage canvas(40, 40, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    picture->draw(painter, {5, 5}, false);
    painter.end();
    EXPECT_EQ(canvas.pixelColor(6, 6), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(24, 14), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(26, 6), QColor(Qt::white));
    EXPECT_EQ(canvas.pixelColor(6, 16), QColor(Qt::white));
}

TEST(BlockPicture, DrawingPaintsAfreshForTheAppearance)
{
    int paints = 0;
    const auto picture = BlockPicture::fromDrawing({10, 10}, [&](QPainter &painter, const QRectF &rect, bool dark) {
        ++paints;
        painter.fillRect(rect, dark ? Qt::black : Qt::yellow);
    });
    QImage canvas(10, 10, QImage::Format_ARGB32_Premultiplied);
    for (const bool dark : {false, true}) {
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        picture->draw(painter, {0, 0}, dark);
        painter.end();
        EXPECT_EQ(canvas.pixelColor(5, 5), dark ? QColor(Qt::black) : QColor(Qt::yellow));
    }
    // One call per draw: the picture keeps no painted copy that could show the wrong appearance.
    EXPECT_EQ(paints, 2);

    // As an attribute value it reads back as the same object.
    TextStorage storage(QStringLiteral("x"));
    storage.addAttribute(EditorAttribute::tovelBlockImage, picture, {0, 1});
    EXPECT_EQ(storage.attribute(EditorAttribute::tovelBlockImage, 0).object<BlockPicture>(), picture);
}
