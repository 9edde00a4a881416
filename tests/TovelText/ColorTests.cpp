/*
 * Checks how a Color picks its value for an appearance, when two colours are equal, and what alpha
 * and sRGB conversion keep. A colour is resolved either for an appearance passed in or for the
 * current one, which comes from the innermost DrawingAppearance scope on the thread or else from a
 * shared default. The last test follows that state through the layout manager's drawing. Tests
 * that change the appearance must leave it light, since others assert that on entry or exit.
 */
#include "TovelText/Color.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"
#include "common/TestEnvironment.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <thread>

namespace {

// The two colours differ in every channel, so one component is enough to tell which was picked:
// red is 10 for light and 200 for dark.
const QColor kLight(10, 20, 30);
const QColor kDark(200, 210, 220);

TEST(Color, PairsTakeTheLightValueForEveryAppearanceButDark)
{
    const Color pair(kLight, kDark);
    const Color provider = Color::dynamic([](Appearance a) { return a == Appearance::dark ? kDark : kLight; });
    for (const Color &color : {pair, provider}) {
        EXPECT_EQ(color.resolved(Appearance::light), kLight);
        EXPECT_EQ(color.resolved(Appearance::unmatched), kLight);
        EXPECT_EQ(color.resolved(Appearance::dark), kDark);
        // The bool overload takes true as dark.
        EXPECT_EQ(color.resolved(true), kDark);
        EXPECT_TRUE(color.isDynamic());
    }
}

TEST(Color, ProviderRunsAtEveryResolutionWithTheAppearanceAsked)
{
    int calls = 0;
    QList<Appearance> seen;
    // The call count becomes the red channel, so a cached result would show as a repeated 1 where
    // the second resolution must give 2.
    const Color color = Color::dynamic([&](Appearance a) {
        ++calls;
        seen.append(a);
        return QColor(calls, 0, 0);
    });
    EXPECT_EQ(color.resolved(Appearance::unmatched), QColor(1, 0, 0));
    EXPECT_EQ(color.resolved(Appearance::unmatched), QColor(2, 0, 0));
    // The provider receives unmatched itself, not light in its place.
    EXPECT_EQ(seen, (QList<Appearance>{Appearance::unmatched, Appearance::unmatched}));
}

TEST(Color, ProviderColoursAreEqualOnlyWhenTheyShareTheirProvider)
{
    auto provider = [](Appearance) { return kLight; };
    const Color a = Color::dynamic(provider);
    const Color copy = a;
    // Built from the same lambda, yet a provider of its own: equality follows the shared provider,
    // not the code or the colours it returns.
    const Color b = Color::dynamic(provider);
    EXPECT_EQ(a, copy);
    EXPECT_NE(a, b);
    EXPECT_NE(a, Color(kLight));
    // Fixed colours and pairs compare by value, as before.
    EXPECT_EQ(Color(kLight, kDark), Color(kLight, kDark));
}

TEST(Color, ColourWithoutSrgbDrawsButHasNoSrgbValue)
{
    const Color pattern = Color::withoutSrgb(kLight);
    EXPECT_EQ(pattern.resolved(Appearance::dark), kLight);
    EXPECT_FALSE(pattern.toSrgb().has_value());
    EXPECT_FALSE(pattern.withAlpha(0.5).toSrgb().has_value());
    EXPECT_NE(pattern, Color(kLight));
    EXPECT_FALSE(Color().toSrgb().has_value());

    // Hue 0.5 at full saturation and value is cyan, (0, 255, 255). The comparison goes through
    // rgb() because QColor's own equality also looks at the colour spec and at finer component
    // values.
    const std::optional<QColor> hsv = Color(QColor::fromHsvF(0.5f, 1, 1)).toSrgb();
    ASSERT_TRUE(hsv.has_value());
    EXPECT_EQ(hsv->spec(), QColor::Rgb);
    EXPECT_EQ(hsv->rgb(), QColor(0, 255, 255).rgb());
}

TEST(Color, WithAlphaKeepsEveryForm)
{
    const Color pair = Color(kLight, kDark).withAlpha(0.5);
    // Half of 255 is 127.5, which comes out as 128. Red 200 on the next line shows that the dark
    // value was still the one chosen.
    EXPECT_EQ(pair.resolved(Appearance::dark).alpha(), 128);
    EXPECT_EQ(pair.resolved(Appearance::dark).red(), 200);
    const Color provider = Color::dynamic([](Appearance a) { return a == Appearance::dark ? kDark : kLight; }).withAlpha(0.5);
    EXPECT_EQ(provider.resolved(Appearance::dark).red(), 200);
    EXPECT_EQ(provider.resolved(Appearance::dark).alpha(), 128);
}

TEST(Color, DrawingAppearanceScopesNestAndRestore)
{
    const Color pair(kLight, kDark);
    // The expectations below start from a light default, so a default left dark by another test
    // must stop this one here.
    ASSERT_EQ(Color::currentAppearance(), Appearance::light);
    EXPECT_EQ(pair.resolved(), kLight);
    {
        const Color::DrawingAppearance dark(true);
        EXPECT_EQ(pair.resolved(), kDark);
        EXPECT_EQ(pair.toSrgb(), kDark);
        {
            const Color::DrawingAppearance unmatched(Appearance::unmatched);
            EXPECT_EQ(pair.resolved(), kLight);
        }
        EXPECT_EQ(pair.resolved(), kDark);
        // Another thread draws in its own appearance.
        Appearance elsewhere = Appearance::dark;
        // The variable starts as dark, so reading light proves both that the thread ran and that
        // it did not inherit this thread's dark scope. Joining at once makes the write visible
        // before the check.
        std::thread([&] { elsewhere = Color::currentAppearance(); }).join();
        EXPECT_EQ(elsewhere, Appearance::light);
    }
    EXPECT_EQ(pair.resolved(), kLight);

    // The default is what shows outside any scope; a scope still wins over it.
    Color::setDefaultAppearance(Appearance::dark);
    EXPECT_EQ(pair.resolved(), kDark);
    {
        const Color::DrawingAppearance light(false);
        EXPECT_EQ(pair.resolved(), kLight);
    }
    EXPECT_EQ(pair.resolved(), kDark);
    // The default outlives this test, so it is put back for the others that expect light.
    Color::setDefaultAppearance(Appearance::light);
}

// Colours resolved while the layout manager draws (inside providers too) see its appearance,
// whatever the thread's appearance is outside.
TEST(Color, LayoutManagerDrawsInItsOwnAppearance)
{
    TextStorage storage;
    LayoutManager manager;
    TextContainer container(QSizeF(200, TextContainer::unboundedHeight));
    manager.addTextContainer(&container);
    manager.setDefaultFont(Font(TestEnvironment::loadDejaVuSans(), 15));
    storage.addLayoutManager(&manager);
    QList<Appearance> seen;
    // Records the current appearance rather than the one passed in, which shows that the manager
    // opens a scope around the provider call.
    const Color ink = Color::dynamic([&](Appearance) {
        seen.append(Color::currentAppearance());
        return QColor(Qt::black);
    });
    // The same ink serves as foreground and background, so both drawing passes below have to
    // resolve it.
    storage.replaceCharacters({0, 0}, QStringLiteral("ink"),
                              {{TextAttribute::foregroundColor, ink}, {TextAttribute::backgroundColor, ink}});
    manager.setDarkAppearance(true);

    QImage image(200, 50, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    const TextRange all = manager.glyphRangeForTextContainer(&container);
    manager.drawBackgroundForGlyphRange(painter, all, {0, 0});
    manager.drawGlyphsForGlyphRange(painter, all, {0, 0});
    // Without at least one call for each use of the ink, the next check could pass on an empty
    // list.
    ASSERT_GE(seen.size(), 2);
    EXPECT_EQ(seen.count(Appearance::dark), seen.size());
    // The scope opened for drawing must have ended with it.
    EXPECT_EQ(Color::currentAppearance(), Appearance::light);
}

} // namespace
