/*
 * Draws small flowcharts through TovelMermaidBlock and checks their colours, size and caching.
 * Colours come from the function installed in MermaidColourSource and reach the drawing as a
 * style; the picture is then kept in one cache shared by the tests, under theme key, dark flag and
 * source text. A cached picture outlives a change of colours, so a test that wants new colours
 * must ask under a new key. The pixel accounting is checked on a small cache of its own.
 */
#include "Shared/MermaidReading/MermaidColourSource.h"
#include "Shared/MermaidReading/MermaidPictureCache.h"
#include "Shared/MermaidReading/TovelMermaidBlock.h"

#include <gtest/gtest.h>

namespace {

// The fields are ink, secondary, page and accent. The three inks are pure red, green and blue, far
// enough apart that one pixel cannot count as near two of them.
const MermaidColours light{QColor(255, 0, 0), QColor(0, 0, 255), QColor(255, 255, 255), QColor(200, 120, 0)};
const MermaidColours dark{QColor(0, 255, 0), QColor(255, 0, 255), QColor(20, 20, 20), QColor(0, 200, 200)};
const MermaidColours sepia{QColor(0, 0, 255), QColor(90, 60, 30), QColor(240, 230, 200), QColor(120, 80, 0)};

// Opaque pixels close to `colour`.
int pixelsNear(const QImage &image, const QColor &colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The alpha test leaves out see-through edge pixels. The limit is strict in each
            // channel: against red (255, 0, 0) a pixel of (226, 0, 0) counts and (225, 0, 0) does
            // not.
            if (pixel.alpha() > 200 && std::abs(pixel.red() - colour.red()) < 30
                && std::abs(pixel.green() - colour.green()) < 30 && std::abs(pixel.blue() - colour.blue()) < 30)
                ++count;
        }
    }
    return count;
}

// Installs fixed colours per appearance and takes them away again, so no test sees another's.
class TovelMermaidBlockTest : public ::testing::Test {
protected:
    void SetUp() override { install(light, dark); }
    void TearDown() override { MermaidColourSource::install({}); }
    static void install(const MermaidColours &forLight, const MermaidColours &forDark)
    {
        // Captured by copy, because the function stays installed after the two references have
        // gone.
        MermaidColourSource::install([=](bool isDark) { return isDark ? forDark : forLight; });
    }
    // A source no other test draws, so the shared cache starts without it.
    static QString diagram(const char *name)
    {
        // The name goes into both node ids: "theme" gives themeA and themeB, which is enough for a
        // new cache key.
        return QStringLiteral("graph TD\n  %1A[Start] --> %1B[End]\n").arg(QString::fromUtf8(name));
    }
};

} // namespace

TEST_F(TovelMermaidBlockTest, LightAndDarkAreTwoEntriesInTheirOwnColours)
{
    const QString source = diagram("appearance");
    const auto lightPicture = TovelMermaidBlock::picture(source, QStringLiteral("system"), false);
    const auto darkPicture = TovelMermaidBlock::picture(source, QStringLiteral("system"), true);
    ASSERT_TRUE(lightPicture && darkPicture);
    EXPECT_TRUE(TovelMermaidBlock::cache().contains(QStringLiteral("system|false|") + source));
    EXPECT_TRUE(TovelMermaidBlock::cache().contains(QStringLiteral("system|true|") + source));

    EXPECT_EQ(lightPicture->bitmap.devicePixelRatio(), 2);
    EXPECT_EQ(lightPicture->bitmap.size(), (lightPicture->size * 2).toSize());
    EXPECT_GT(pixelsNear(lightPicture->bitmap, light.ink), 50);
    EXPECT_EQ(pixelsNear(lightPicture->bitmap, dark.ink), 0);
    EXPECT_GT(pixelsNear(darkPicture->bitmap, dark.ink), 50);
    EXPECT_EQ(pixelsNear(darkPicture->bitmap, light.ink), 0);

    // Asked again, the cached picture comes back even though the colours changed since.
    install(sepia, sepia);
    const auto again = TovelMermaidBlock::picture(source, QStringLiteral("system"), false);
    ASSERT_TRUE(again);
    // Comparing addresses rather than pixels shows that nothing was redrawn; constBits() does not
    // detach the shared image data.
    EXPECT_EQ(again->bitmap.constBits(), lightPicture->bitmap.constBits());
}

TEST_F(TovelMermaidBlockTest, ANewThemeKeyDrawsInTheNewColours)
{
    const QString source = diagram("theme");
    const auto before = TovelMermaidBlock::picture(source, QStringLiteral("system"), false);
    install(sepia, dark);
    // The appearance and source are those of the first call; the new theme key alone makes the
    // lookup miss, so the sepia colours show.
    const auto after = TovelMermaidBlock::picture(source, QStringLiteral("sepia"), false);
    ASSERT_TRUE(before && after);
    EXPECT_GT(pixelsNear(after->bitmap, sepia.ink), 50);
    EXPECT_EQ(pixelsNear(after->bitmap, light.ink), 0);
    EXPECT_TRUE(TovelMermaidBlock::cache().contains(QStringLiteral("sepia|false|") + source));
}

TEST_F(TovelMermaidBlockTest, UndrawnDiagramGivesNoPictureAndIsNotCached)
{
    // Other tests may have filled the shared cache already, so the count is compared with its
    // starting value, not with zero.
    const qsizetype entries = TovelMermaidBlock::cache().count();
    // An unknown diagram type, an empty text and a header with no nodes.
    for (const char *source : {"wobbleDiagram\n  a --> b\n", "", "graph TD\n"}) {
        EXPECT_FALSE(TovelMermaidBlock::picture(QString::fromUtf8(source), QStringLiteral("system"), false)) << source;
        EXPECT_FALSE(TovelMermaidBlock::cache().contains(TovelMermaidBlock::key(QString::fromUtf8(source),
                                                                                QStringLiteral("system"), false)));
    }
    EXPECT_EQ(TovelMermaidBlock::cache().count(), entries);
}

TEST_F(TovelMermaidBlockTest, StyleIsTheSourceColoursAtTheScreenSize)
{
    const MermaidStyle style = TovelMermaidBlock::style(true);
    EXPECT_EQ(style, (MermaidStyle{dark.ink, dark.secondary, dark.page, dark.accent, 12.5}));
    // With no function installed, both appearances fall back to the print colours while the size
    // stays 12.5.
    MermaidColourSource::install({});
    const MermaidStyle &print = MermaidStyle::print();
    for (bool isDark : {false, true})
        EXPECT_EQ(TovelMermaidBlock::style(isDark), (MermaidStyle{print.ink, print.secondary, print.page, print.accent, 12.5}));
}

TEST_F(TovelMermaidBlockTest, PictureBiggerThanTheWholeCacheIsStillReturned)
{
    MermaidPictureCache &cache = TovelMermaidBlock::cache();
    const qsizetype limit = cache.pixelLimit();
    EXPECT_EQ(limit, 32'000'000);
    cache.setPixelLimit(100);
    const QString source = diagram("huge");
    const auto picture = TovelMermaidBlock::picture(source, QStringLiteral("system"), false);
    // Restored before the assertion, which would leave the test on failure and keep the tiny limit
    // for later ones.
    cache.setPixelLimit(limit);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->hasBitmap());
    EXPECT_FALSE(cache.contains(TovelMermaidBlock::key(source, QStringLiteral("system"), false)));
}

TEST(MermaidPictureCache, EvictsTheLeastRecentlyUsedByPixels)
{
    const auto picture = [](int width, int height) {
        QImage bitmap(width, height, QImage::Format_ARGB32_Premultiplied);
        bitmap.fill(Qt::transparent);
        return MermaidPicture{QSizeF(width, height), bitmap};
    };
    MermaidPictureCache cache(1000);
    EXPECT_TRUE(cache.insert(QStringLiteral("a"), picture(20, 20)));
    EXPECT_TRUE(cache.insert(QStringLiteral("b"), picture(20, 20)));
    EXPECT_EQ(cache.pixels(), 800);
    EXPECT_TRUE(cache.picture(QStringLiteral("a"))); // a is now the more recently used
    // 800 + 300 would pass 1000, so the least recently used entry, b with its 400 pixels, goes and
    // 700 remain.
    EXPECT_TRUE(cache.insert(QStringLiteral("c"), picture(10, 30)));
    EXPECT_TRUE(cache.contains(QStringLiteral("a")));
    EXPECT_FALSE(cache.contains(QStringLiteral("b")));
    EXPECT_EQ(cache.pixels(), 700);
    // Over the whole limit, or without a bitmap: not kept, and nothing else goes.
    EXPECT_FALSE(cache.insert(QStringLiteral("d"), picture(40, 40)));
    EXPECT_FALSE(cache.insert(QStringLiteral("e"), MermaidPicture{QSizeF(5, 5), QImage()}));
    EXPECT_EQ(cache.count(), 2);
    // The 700 held must shrink: a alone is 400 and c alone 300, so dropping one entry is enough
    // whichever goes.
    cache.setPixelLimit(400);
    EXPECT_EQ(cache.count(), 1);
    EXPECT_LE(cache.pixels(), 400);
}
