#include "Shared/MermaidReading/MermaidBitmap.h"

#include <gtest/gtest.h>

namespace {

bool allZero(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const uchar *row = image.constScanLine(y);
        for (qsizetype i = 0; i < qsizetype(image.width()) * 4; ++i)
            if (row[i] != 0)
                return false;
    }
    return true;
}

} // namespace

// Small bitmaps come from the allocator and are cleared; large ones are mapped memory the system
// zeroed. Both must be transparent, writable, and owned like any image: a copy detaches.
TEST(MermaidBitmap, LargeAndSmallBitmapsStartTransparentAndBehaveLikeImages)
{
    for (const QSize size : {QSize(3, 2), QSize(2000, 1500)}) {
        QImage image = MermaidBitmap::cleared(size);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), size);
        EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_TRUE(allZero(image));
        QImage copy = image;
        copy.setPixel(1, 1, 0xff102030);
        EXPECT_EQ(image.pixel(1, 1), 0u) << "a copy must detach";
        image.fill(Qt::red);
        EXPECT_EQ(image.pixelColor(size.width() - 1, size.height() - 1), QColor(Qt::red));
    }
    EXPECT_TRUE(MermaidBitmap::cleared(QSize(0, 10)).isNull());
}
