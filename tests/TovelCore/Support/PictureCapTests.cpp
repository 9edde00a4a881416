#include "TovelCore/Support/PictureCap.h"

#include <gtest/gtest.h>

TEST(PictureCap, LowersTheScaleUntilThePictureFits)
{
    struct Case
    {
        QSizeF size;
        qreal scale;
        qreal expected; // negative: only check the cap
    };
    const Case cases[] = {
        {{100, 50}, 2, 2},
        {{16384, 10}, 1, 1},
        {{20000, 10}, 1, -1},
        {{10, 40000}, 2, -1},
        {{10000, 10000}, 1, -1}, // 100 million pixels
        {{16384, 1}, 1, 1},
        {{0, 10}, 1, 1}, // a zero side is one pixel wide, not a reason to refuse
        {{-5, 40000}, 1, -1},
        {{10, 10}, 0, 0},
        {{10, 10}, -2, 0},
        {{10, 10}, qInf(), 0},
        {{qQNaN(), 10}, 1, 0},
        {{10, qInf()}, 1, 0},
    };
    for (const Case &c : cases) {
        const qreal scale = PictureCap::fittedScale(c.size, c.scale);
        if (c.expected >= 0) {
            EXPECT_DOUBLE_EQ(scale, c.expected) << c.size.width() << "x" << c.size.height();
            continue;
        }
        ASSERT_GT(scale, 0);
        EXPECT_LT(scale, c.scale);
        const QSize pixels = PictureCap::pixelSize(c.size, scale);
        EXPECT_LE(pixels.width(), PictureCap::maxSide);
        EXPECT_LE(pixels.height(), PictureCap::maxSide);
        EXPECT_LE(qint64(pixels.width()) * pixels.height(), PictureCap::maxPixels);
        // Not needlessly small: close to one side or the total.
        EXPECT_TRUE(pixels.width() > PictureCap::maxSide * 0.99 || pixels.height() > PictureCap::maxSide * 0.99
                    || qint64(pixels.width()) * pixels.height() > PictureCap::maxPixels * 0.98);
    }
}
