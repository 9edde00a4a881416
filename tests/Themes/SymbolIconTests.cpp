/*
 * Draws symbols from the icon table and inspects the outcome as SVG data or pixel by pixel. Names
 * are resolved to bundled resources and parsed, while counts of painted pixels show that the
 * requested colour and size are kept and that an unknown name leaves nothing behind. The last test
 * flips the process-wide floating switch and leaves it off.
 */
#include "Shared/Themes/FloatingAvailability.h"
#include "Shared/Themes/SymbolIcon.h"

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <gtest/gtest.h>

namespace {

// Pixels that are neither transparent nor the given colour's hue: none means the symbol drew in
// that colour only.
struct InkCount {
    // offColour counts a subset of painted, so a zero there means something only once painted is
    // known to be above zero.
    int painted = 0;
    int offColour = 0;
};

InkCount countInk(const QImage &image, const QColor &expected)
{
    InkCount count;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Faint edge pixels are skipped because a premultiplied image stores their colour
            // coarsely: at alpha 20 a channel can come back off by about 6, at 128 by about 1.
            if (pixel.alpha() < 128)
                continue;
            ++count.painted;
            // Each channel may differ by up to 8. Against a red of 200, 208 still passes and 209
            // is off colour.
            if (std::abs(pixel.red() - expected.red()) > 8 || std::abs(pixel.green() - expected.green()) > 8
                || std::abs(pixel.blue() - expected.blue()) > 8)
                ++count.offColour;
        }
    return count;
}

} // namespace

TEST(SymbolIcon, everyNameOfTheTableResolvesToAValidBundledIcon)
{
    const QStringList names = SymbolIcon::names();
    // These names are listed by hand because the loop over the table below sees only what the
    // table holds, and would not notice an entry that was dropped.
    for (const char *used : {"bold", "italic", "underline", "strikethrough", "highlighter",
                             "chevron.left.forwardslash.chevron.right", "point.3.connected.trianglepath.dotted",
                             "chevron.left", "chevron.right", "note.text", "square.split.2x1", "chevron.down",
                             "arrow.left.arrow.right", "xmark",
                             // The callout kinds and the reading blocks.
                             "info.circle", "list.bullet.clipboard", "info.circle.fill", "checkmark.circle",
                             "lightbulb", "exclamationmark.bubble", "checkmark.circle.fill", "questionmark.circle.fill",
                             "exclamationmark.triangle", "exclamationmark.octagon", "xmark.circle.fill", "bolt.fill",
                             "ant.fill", "list.bullet", "quote.opening", "photo", "checkmark.square.fill", "square",
                             // The tab strip and the toolbar.
                             "square.grid.2x2", "doc.richtext", "plus", "checkmark", "sidebar.left", "sidebar.right", "rays",
                             "magnifyingglass", "command",
                             // The explore controls.
                             "minus.magnifyingglass", "plus.magnifyingglass"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(used))) << used;
    for (const QString &name : names) {
        const QString path = SymbolIcon::resourcePath(name);
        ASSERT_TRUE(QFile::exists(path)) << name.toStdString() << " -> " << path.toStdString();
        // The SVG is parsed from the bytes svg() returns, so a resource that exists but cannot be
        // read as SVG fails here.
        EXPECT_TRUE(QSvgRenderer(SymbolIcon::named(name).svg(Qt::black)).isValid()) << name.toStdString();
    }
}

TEST(SymbolIcon, drawsInTheGivenColourAndSize)
{
    const QColor red(200, 20, 30);
    // A side of 24 at a pixel ratio of 2 gives 48 real pixels, and the image carries the ratio, so
    // its device independent size is 24 again.
    const QImage image = SymbolIcon::named(QStringLiteral("bold")).image(24, red, 2);
    ASSERT_EQ(image.size(), QSize(48, 48));
    EXPECT_EQ(image.deviceIndependentSize(), QSizeF(24, 24));
    const InkCount ink = countInk(image, red);
    EXPECT_GT(ink.painted, 40);
    EXPECT_EQ(ink.offColour, 0);
    EXPECT_FALSE(SymbolIcon::named(QStringLiteral("code")).svg(red).contains("currentColor"));
}

TEST(SymbolIcon, aNameMissingFromTheTableDrawsNothing)
{
    const SymbolIcon missing = SymbolIcon::named(QStringLiteral("no.such.symbol"));
    EXPECT_TRUE(missing.isNull());
    EXPECT_TRUE(missing.svg(Qt::black).isEmpty());
    EXPECT_TRUE(missing.image(16, Qt::black).isNull());
    EXPECT_TRUE(missing.icon(Qt::black).isNull());
    QImage canvas(16, 16, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so without this fill the count below could include
    // leftover memory.
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    missing.paint(painter, QRectF(0, 0, 16, 16), Qt::black);
    // Ends painting before the canvas is read.
    painter.end();
    EXPECT_EQ(countInk(canvas, Qt::black).painted, 0);
}

TEST(SymbolIcon, anIconRendersAtTheSizeAButtonAsks)
{
    const QIcon icon = SymbolIcon::named(QStringLiteral("italic")).icon(Qt::blue);
    const QImage image = icon.pixmap(QSize(20, 20)).toImage();
    EXPECT_GT(countInk(image, Qt::blue).painted, 10);
}

TEST(FloatingAvailability, isOffInTheApplicationAndSwitchable)
{
    // The switch keeps its value between tests, so this first check also needs every earlier test
    // in the process to have left it off.
    EXPECT_FALSE(floatingAvailable());
    setFloatingAvailable(true);
    EXPECT_TRUE(floatingAvailable());
    setFloatingAvailable(false);
    EXPECT_FALSE(floatingAvailable());
}
