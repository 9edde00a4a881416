#include "Tovel/Overlay/PanelShadow.h"

#include <gtest/gtest.h>

// A large panel's shadow is put together from the blur of a small one: it must read as the
// shadow blurred pixel by pixel, at every size a panel takes (the switcher grows with its rows),
// up to the rounding of the blur's running sums.
TEST(PanelShadow, ALargePanelsShadowIsTheOneBlurredPixelByPixel)
{
    struct Case {
        QSizeF panel;
        qreal corner;
        qreal radius;
        qreal opacity;
    };
    const Case cases[] = {
        {{600, 400}, 12, 30, 0.22},  // the switcher's surface
        {{163, 163}, 12, 30, 0.22},  // just past the smallest panel with a straight stretch
        {{900, 140}, 12, 30, 0.22},  // wide and short
        {{140, 700}, 12, 30, 0.22},  // narrow and tall
        {{320, 64}, 10, 12, 0.3},    // the undo banner's card
        {{80, 50}, 10, 12, 0.3},     // too small to be put together: blurred whole
        {{600.5, 400}, 12, 30, 0.22} // a fractional size: blurred whole
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2, corner %3, radius %4").arg(c.panel.width()).arg(c.panel.height()).arg(c.corner).arg(c.radius).toStdString());
        const QImage made = PanelShadow::image(c.panel, c.corner, c.radius, c.opacity);
        const QImage blurred = PanelShadow::blurredImage(c.panel, c.corner, c.radius, c.opacity);
        ASSERT_EQ(made.size(), blurred.size());
        ASSERT_EQ(made.format(), blurred.format());
        int worst = 0;
        bool shaded = false;
        for (int y = 0; y < made.height(); ++y) {
            const QRgb *a = reinterpret_cast<const QRgb *>(made.constScanLine(y));
            const QRgb *b = reinterpret_cast<const QRgb *>(blurred.constScanLine(y));
            for (int x = 0; x < made.width(); ++x) {
                worst = std::max(worst, std::abs(qAlpha(a[x]) - qAlpha(b[x])));
                EXPECT_EQ(qRed(a[x]) | qGreen(a[x]) | qBlue(a[x]), 0);
                shaded = shaded || qAlpha(b[x]) > 0;
            }
        }
        EXPECT_TRUE(shaded);
        EXPECT_LE(worst, 1);
    }
}
