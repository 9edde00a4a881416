#include "Shared/MermaidReading/MermaidBitmap.h"

#include <gtest/gtest.h>
#include <thread>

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

// A large bitmap's memory is handed to the next large one once let go: it must come back cleared,
// for a picture of the same size and for a smaller one, and from another thread.
TEST(MermaidBitmap, ReusedMemoryComesBackTransparent)
{
    const auto painted = [](QSize size) {
        QImage image = MermaidBitmap::cleared(size);
        image.fill(Qt::red);
        return image.constBits();
    };
    for (const QSize next : {QSize(2000, 1500), QSize(1900, 1200)}) {
        const uchar *before = painted(QSize(2000, 1500));
        const QImage image = MermaidBitmap::cleared(next);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.constBits(), before) << "the memory let go is the memory reused";
        EXPECT_TRUE(allZero(image)) << next.width();
    }
    {
        painted(QSize(2000, 1500));
        QImage fromThread;
        std::thread([&] { fromThread = MermaidBitmap::cleared(QSize(2000, 1500)); }).join();
        EXPECT_TRUE(allZero(fromThread));
    }
}
