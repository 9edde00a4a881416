/*
 * Checks how text is measured and wrapped, and that drawn lines fall where the measurements say.
 * Expected values are mostly computed from Qt's font metrics while the tests run, so they hold for
 * whichever system font is installed. One test draws a label and finds its lines in the pixels.
 * The last two ask for the same measurements repeatedly, from several threads and with many fonts,
 * because remembered widths must not differ from fresh ones.
 */
#include "MermaidTestSupport.h"

#include "Shared/MermaidReading/MermaidText.h"

#include <QPainter>
#include <atomic>
#include <thread>
#include <vector>
#include <gtest/gtest.h>

namespace {

// Made on the first call, from inside a running test, and not during static initialisation, when
// Qt's font code may have no application object yet.
const Font &font13()
{
    static const Font font = MermaidText::systemFont(13);
    return font;
}

TEST(MermaidText, SizeIsTheWidestLineAndOnePitchPerLine)
{
    const Font &font = font13();
    const qreal pitch = MermaidText::pitch(font);
    const QFontMetricsF fm = MermaidText::metrics(font);
    // The pitch is rounded up to a whole number before 2 is added: a font height of 15.3 would
    // give 16 + 2 = 18. Whole pitches keep the lines of a label evenly spaced on the pixel grid.
    EXPECT_EQ(pitch, std::ceil(fm.ascent() + fm.descent() + fm.leading()) + 2);

    // Empty text still takes the height of one line, and a blank line between two others counts
    // like any line.
    EXPECT_EQ(MermaidText::size(QString(), font), QSizeF(0, pitch));
    EXPECT_EQ(MermaidText::size(QStringLiteral("one\n\ntwo"), font).height(), 3 * pitch);
    const QSizeF two = MermaidText::size(QStringLiteral("short\na longer line"), font);
    EXPECT_EQ(two.width(), std::ceil(fm.horizontalAdvance(QStringLiteral("a longer line"))));
    EXPECT_EQ(two.height(), 2 * pitch);
}

TEST(MermaidText, TheSystemFontIsMeasuredInScenePointsWhateverTheScreen)
{
    // One scene point is one pixel at 96 dpi: a 13-point font has an em of 13 pixels.
    EXPECT_EQ(MermaidText::systemFont(13).family(), Font::systemFont(13).family());
    EXPECT_EQ(MermaidText::systemFont(13, true).weight(), QFont::DemiBold);
    EXPECT_EQ(MermaidText::systemFont(13).weight(), QFont::Normal);
    const qreal w13 = MermaidText::metrics(MermaidText::systemFont(13)).horizontalAdvance(QStringLiteral("MMMMMMMMMM"));
    const qreal w26 = MermaidText::metrics(MermaidText::systemFont(26)).horizontalAdvance(QStringLiteral("MMMMMMMMMM"));
    const qreal w125 =
        MermaidText::metrics(MermaidText::systemFont(12.5)).horizontalAdvance(QStringLiteral("MMMMMMMMMM"));
    // Twice the size must give twice the advance to within one pixel. The 12.5 size is only
    // required not to be wider than 13, so equal widths pass.
    EXPECT_NEAR(w26, 2 * w13, 1.0);
    EXPECT_LE(w125, w13);
}

TEST(MermaidText, WrapIsGreedyAndKeepsWordsWhole)
{
    const Font &font = font13();
    const QFontMetricsF fm = MermaidText::metrics(font);
    const qreal wide = 1000;
    // Measured with the same metrics as the rest of the test, so the cases below can sit exactly
    // on the limit and just under it.
    const qreal fitsTwo = fm.horizontalAdvance(QStringLiteral("alpha beta"));
    // Runs of spaces shrink to one and outer spaces go, but a tab is part of its word. Line breaks
    // in the text stay, also when they leave an empty line. A word wider than the limit gets a
    // line of its own and is not cut.
    const struct {
        QString text;
        qreal width;
        QString expected;
    } cases[] = {
        {QStringLiteral("  alpha   beta "), wide, QStringLiteral("alpha beta")},
        {QStringLiteral("alpha\n\nbeta"), wide, QStringLiteral("alpha\n\nbeta")},
        {QStringLiteral("extraordinarily"), 10, QStringLiteral("extraordinarily")},
        {QStringLiteral("a extraordinarily b"), 10, QStringLiteral("a\nextraordinarily\nb")},
        {QStringLiteral("tab\tinside word"), wide, QStringLiteral("tab\tinside word")},
        {QStringLiteral("alpha beta gamma"), fitsTwo, QStringLiteral("alpha beta\ngamma")},
        // Strictly wider breaks; exactly as wide stays.
        {QStringLiteral("alpha beta"), fitsTwo - 0.01, QStringLiteral("alpha\nbeta")},
        {QString(), wide, QString()},
        {QStringLiteral("   "), wide, QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MermaidText::wrap(c.text, font, c.width), c.expected) << c.text.toStdString();
}

// The painter's line spacing and the pitch the layouts measure with must agree, or labels drift
// out of their boxes; fractional sizes included.
TEST(MermaidText, PitchIsTheSpacingOfDrawnLines)
{
    for (const qreal fontSize : {13.0, 12.5, 14.5}) {
        MermaidStyle style = MermaidTestSupport::style();
        style.fontSize = fontSize;
        MermaidScene scene(QSizeF(60, 80));
        // An H has no separate parts above one another, so each line of text shows as one unbroken
        // band of inked rows with a clear gap before the next.
        MermaidScene::Label label{QStringLiteral("H\nH"), QPointF(10, 5)};
        label.alignment = MermaidScene::Alignment::left;
        scene.labels.append(label);
        // At scale 1 a row of pixels is one scene point, so row differences compare directly with
        // the pitch.
        const QImage bitmap = scene.image(style, 1).bitmap;
        // Holds the first row of each inked band. With bands starting at rows 8 and 26, the
        // measured spacing would be 18.
        QList<int> tops;
        bool inGlyph = false;
        for (int y = 0; y < bitmap.height(); ++y) {
            bool inked = false;
            for (int x = 0; x < bitmap.width(); ++x)
                inked = inked || bitmap.pixelColor(x, y).alpha() > 0;
            if (inked && !inGlyph)
                tops.append(y);
            inGlyph = inked;
        }
        ASSERT_EQ(tops.size(), 2) << fontSize;
        EXPECT_EQ(tops[1] - tops[0], MermaidText::pitch(MermaidText::systemFont(fontSize))) << fontSize;
    }
}

// Remembered widths must be the widths the fonts' own metrics give, for every font a diagram uses,
// whether asked once or again, from one thread or several at once.
TEST(MermaidText, RememberedMeasuresAreTheFontsOwn)
{
    // The fonts differ in weight, size, fraction of a size or family, so widths remembered under
    // the wrong font would show up as a mismatch.
    const QList<Font> fonts{MermaidText::systemFont(13), MermaidText::systemFont(13, true),
                            MermaidText::systemFont(11), MermaidText::systemFont(12.5),
                            Font::monospacedFont(14)};
    // Includes ligatures, accents, right-to-left and Chinese text, where adding up the widths of
    // single characters need not give the width of the string.
    const QStringList texts{QString(),
                            QStringLiteral("A"),
                            QStringLiteral("message number 42"),
                            QStringLiteral("two\nlines, the second longer"),
                            QStringLiteral("  spaced  "),
                            QStringLiteral("Größe ÄÖÜ émigré"),
                            QStringLiteral("office ffi ligatures"),
                            QStringLiteral("\u05E9\u05DC\u05D5\u05DD mixed"),
                            QStringLiteral("\u4F60\u597D\u4E16\u754C")};
    // The reference comes from metrics built anew for each call on a tiny image. Its 3780 dots per
    // metre are 3780 × 0.0254, or about 96 dots per inch, which makes one pixel one scene point.
    const auto expected = [](const QString &text, const Font &font) {
        QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
        device.setDotsPerMeterX(3780);
        device.setDotsPerMeterY(3780);
        return MermaidText::measure(text, QFontMetricsF(font.qfont(), &device));
    };
    // The second pass asks for the same strings again, so repeated answers are compared as well as
    // first ones.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Font &font : fonts) {
            for (const QString &text : texts) {
                const MermaidText::Measured want = expected(text, font);
                const MermaidText::Measured got = MermaidText::measure(text, font);
                EXPECT_EQ(got.lines, want.lines) << text.toStdString();
                EXPECT_EQ(got.widths, want.widths) << text.toStdString() << " " << font.qfont().toString().toStdString();
                EXPECT_EQ(got.size, want.size) << text.toStdString();
                EXPECT_EQ(MermaidText::size(text, font), want.size);
                EXPECT_EQ(MermaidText::pitch(font), MermaidText::pitch(MermaidText::metrics(font)));
            }
        }
    }

    // Threads measuring new strings at once, each with its own copies of the fonts.
    QList<QSizeF> alone;
    // Worked out before any thread starts; the threads then only compare against this list. Fonts
    // take turns by index, so label 7 uses fonts[2].
    for (int i = 0; i < 400; ++i)
        alone.append(expected(QStringLiteral("threaded label %1").arg(i), fonts[i % fonts.size()]).size);
    std::vector<std::thread> threads;
    std::atomic<int> wrong = 0;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop changes it while earlier threads
        // are still running.
        threads.emplace_back([&, t] {
            for (int k = 0; k < 400; ++k) {
                // Each thread covers all 400 labels but starts 100 further on. Thread 3 begins at
                // 300 and goes from 399 back to 0, so threads meet the same label at different
                // times.
                const int i = (k + t * 100) % 400;
                const Font font(fonts[i % fonts.size()].qfont());
                if (MermaidText::size(QStringLiteral("threaded label %1").arg(i), font) != alone[i])
                    ++wrong;
            }
        });
    }
    // The threads use this function's locals by reference, so they must end before the count is
    // read and before those locals go away.
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}

// Many fonts (sizes following a zoom) each keep their own widths, also once the fonts remembered
// so far are dropped to make room.
TEST(MermaidText, ManyFontsKeepTheirOwnWidths)
{
    const QString text = QStringLiteral("the same words");
    // Sizes run from 8 to 45.25 in quarter steps. In the second round each size returns after 149
    // others have been measured.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 150; ++i) {
            const Font font = MermaidText::systemFont(8 + i * 0.25);
            EXPECT_EQ(MermaidText::size(text, font).width(),
                      std::ceil(MermaidText::metrics(font).horizontalAdvance(text)))
                << "size " << 8 + i * 0.25 << " round " << round;
        }
    }
}

} // namespace
