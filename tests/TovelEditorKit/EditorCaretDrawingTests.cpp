/*
 * Checks where the editor's caret is placed, how wide it is and what it paints, using real text
 * views. The geometry tests compare rectangles and widths with boxes taken from the layout
 * manager. The drawing tests render the same glyphs with and without a caret and judge the pixels
 * by grey level. The last test grabs a whole focused view instead, so that the caret and the
 * dimming painter are seen working together.
 */
#include "TovelEditorKit/EditorCaretStyle.h"
#include "TovelEditorKit/EditorFocusPainter.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextView.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Style = EditorCaretStyle;

// A shown view with the caret already placed. The tests hand over just the view, so the selection
// set here decides which character gets measured.
struct CaretView {
    TextView view;
    explicit CaretView(const QString &text, qsizetype caret, qreal size = 16)
    {
        view.layoutManager()->setDefaultFont(Font::systemFont(size));
        view.resize(300, 120);
        view.setString(text);
        view.setSelectedRange({caret, 0});
        // Laid out at the view's real width.
        view.show();
        // A fatal assertion returns from its function and so cannot stand in a constructor. If the
        // window is not exposed, the failure is recorded here and the test body still runs.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    // Measured from the layout manager's own default font, so it follows the size given to the
    // constructor.
    qreal zeroWidth() const { return QFontMetricsF(view.layoutManager()->defaultFont().qfont()).horizontalAdvance(u'0'); }
    QRectF glyphBox(qsizetype character) const
    {
        LayoutManager *manager = view.layoutManager();
        return manager->boundingRectForGlyphRange(manager->glyphRangeForCharacterRange({character, 1}), view.textContainer());
    }
};

// Greys from 80 to 175 count as neither dark nor light, which keeps the smoothed edges of glyphs
// out of both tallies.
bool isDark(QRgb pixel)
{
    return qGray(pixel) < 80;
}

bool isLight(QRgb pixel)
{
    return qGray(pixel) > 175;
}

TEST(EditorCaretGeometry, BarsAndUnderlinesFollowTheWeight)
{
    CaretView v("ab", 0);
    const QRectF from(10, 20, 2, 18);
    const qreal w = v.glyphBox(0).width();
    // The source rectangle ends at y = 20 + 18 = 38, so an underline of thickness t starts at 38 -
    // t: 36 for 2, 35 for 3. A bar keeps the height and changes just its width. The block row is
    // given the thin weight and still takes the glyph's width w, not 1.
    const struct {
        Style::Shape shape;
        Style::Weight weight;
        QRectF expected;
    } cases[] = {
        {Style::Shape::bar, Style::Weight::thin, {10, 20, 1, 18}},
        {Style::Shape::bar, Style::Weight::regular, {10, 20, 2, 18}},
        {Style::Shape::bar, Style::Weight::thick, {10, 20, 3, 18}},
        // A 1-point underline would vanish: thin draws 1.5.
        {Style::Shape::underline, Style::Weight::thin, {10, 38 - 1.5, w, 1.5}},
        {Style::Shape::underline, Style::Weight::regular, {10, 36, w, 2}},
        {Style::Shape::underline, Style::Weight::thick, {10, 35, w, 3}},
        {Style::Shape::block, Style::Weight::thin, {10, 20, w, 18}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.shape.rawValue() + u' ' + c.weight.rawValue()).toStdString());
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ((Style{c.shape, c.weight}.rect(from, v.view)), c.expected);
    }
}

TEST(EditorCaretGeometry, WithoutAMeasurableCharacterABlockIsAsWideAsTheDigitZero)
{
    const struct {
        const char16_t *text;
        qsizetype caret;
    } cases[] = {
        {u"ab", 2},              // the end of the text
        {u"a\nb", 1},            // just before a line break
        {u"a\r\nb", 1},          // before a CR LF
        {u"a\u200Bb", 1},        // a zero-width character
        {u"", 0},                // nothing at all
    };
    for (const auto &c : cases) {
        CaretView v(QString::fromUtf16(c.text), c.caret);
        // Percent encoding makes the invisible characters readable in a failure message: "a\nb" is
        // traced as a%0Ab.
        SCOPED_TRACE(QString::fromUtf16(c.text).toUtf8().toPercentEncoding().toStdString());
        EXPECT_DOUBLE_EQ(Style::characterWidth(v.view), v.zeroWidth());
    }
    // Over a real glyph the block takes that glyph's width, which is not the zero's.
    CaretView wide("Wi", 0);
    EXPECT_DOUBLE_EQ(Style::characterWidth(wide.view), wide.glyphBox(0).width());
    // Shows that the check above can tell the two apart; were W no wider than 0, falling back to
    // the zero's width might pass unnoticed.
    EXPECT_GT(Style::characterWidth(wide.view), wide.zeroWidth());
    // A cluster of a letter and a combining mark is measured whole.
    CaretView cluster(QStringLiteral("e\u0301x"), 0);
    EXPECT_GE(Style::characterWidth(cluster.view), 1);
}

// Paints the text view's glyphs black on white, then optionally the caret over them.
QImage render(CaretView &v, const std::optional<Style> &caretStyle, bool turnedOn = true, bool *drew = nullptr)
{
    // A new QImage holds undefined pixels, so it is filled with the page colour before anything is
    // drawn.
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    LayoutManager *manager = v.view.layoutManager();
    manager->setDefaultForegroundColor(Color(Qt::black));
    manager->drawGlyphsForGlyphRange(painter, manager->glyphRangeForTextContainer(v.view.textContainer()),
                                     v.view.textContainerOrigin());
    if (caretStyle) {
        // The style gets the view's plain insertion rectangle and works out its own shape from it.
        // The glyphs are already on the image by now, and a block has to cover them.
        const QRectF from = v.view.caretRectForInsertionPoint(v.view.selectedRange().location, v.view.selectionAffinity());
        const bool result = caretStyle->draw(painter, from, Qt::black, turnedOn, v.view, Qt::white);
        if (drew)
            *drew = result;
    }
    return image;
}

TEST(EditorCaretDrawing, TheCharacterUnderABlockShowsInThePageColour)
{
    CaretView v("W", 0, 40);
    const Style block{Style::Shape::block};
    const QRectF caret = block.rect(v.view.caretRectForInsertionPoint(0, v.view.selectionAffinity()), v.view);
    const QImage text = render(v, std::nullopt);
    bool drew = false;
    const QImage withCaret = render(v, block, true, &drew);
    EXPECT_TRUE(drew);

    // Inside the block, ink turns to page colour and paper to caret colour: a negative of the glyph.
    int inked = 0, inverted = 0, paper = 0, filled = 0;
    // toAlignedRect rounds outwards, so its border pixels may be covered only in part. Taking one
    // pixel off each side leaves fully covered ones: a caret from 10.4 to 20.6 aligns to 10 to 21
    // and is sampled from 11 to 20.
    const QRect inside = caret.toAlignedRect().adjusted(1, 1, -1, -1);
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            // The image without a caret decides which pixels are ink and which are paper; the
            // image with the caret is then read at the same places.
            if (isDark(text.pixel(x, y))) {
                ++inked;
                inverted += isLight(withCaret.pixel(x, y));
            } else if (isLight(text.pixel(x, y))) {
                ++paper;
                filled += isDark(withCaret.pixel(x, y));
            }
        }
    }
    // Stops the test if hardly any ink was found, since the ratios below would prove nothing. With
    // 200 inked pixels, more than 180 must have turned light.
    ASSERT_GT(inked, 50);
    EXPECT_GT(inverted, inked * 9 / 10);
    EXPECT_GT(filled, paper * 9 / 10);
}

TEST(EditorCaretDrawing, ABlockAtTheEndIsSolidAndTurnedOffDrawsNothing)
{
    CaretView v("W", 1, 40);
    const Style block{Style::Shape::block};
    const QRectF caret = block.rect(v.view.caretRectForInsertionPoint(1, v.view.selectionAffinity()), v.view);
    // The caret stands after the only character, so there is no glyph to measure and the digit
    // zero sets the width.
    EXPECT_DOUBLE_EQ(caret.width(), v.zeroWidth());
    const QImage image = render(v, block);
    const QRect inside = caret.toAlignedRect().adjusted(1, 1, -1, -1);
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ASSERT_TRUE(isDark(image.pixel(x, y))) << x << "," << y;

    for (const Style style : {Style{Style::Shape::bar}, block, Style{Style::Shape::underline}}) {
        // Starts as true so that the false expected below can only have been written by draw.
        bool drew = true;
        EXPECT_EQ(render(v, style, false, &drew), render(v, std::nullopt));
        EXPECT_FALSE(drew);
    }
}

TEST(EditorCaretGeometry, WidenedCoversAWideCaretAndLeavesAWideRectangleAlone)
{
    const QRectF narrow(5, 6, 2, 18);
    const QRectF wide(5, 6, 4, 18);
    const Style bar{Style::Shape::bar}, block{Style::Shape::block}, underline{Style::Shape::underline};
    // The 4-point rectangle comes back unchanged. The 2-point ones grow to the right only, keeping
    // x, y and height, by an amount that depends on the shape: 26 for the block and 5 for the bar
    // with the same font. Without a font the underline still gets a width, 24.5.
    EXPECT_EQ(block.widened(wide, Font::systemFont(16)), wide);
    EXPECT_EQ(block.widened(narrow, Font::systemFont(16)), QRectF(5, 6, 26, 18));
    EXPECT_EQ(underline.widened(narrow, std::nullopt), QRectF(5, 6, 24.5, 18));
    EXPECT_EQ(bar.widened(narrow, Font::systemFont(16)), QRectF(5, 6, 5, 18));
}

// A text view that draws its caret the way the editor does.
class StyledCaretView : public TextView {
public:
    EditorCaretStyle style;
    QColor page = Qt::white;

protected:
    // Ignores the rectangle it is passed and asks the view for the caret's place again. When the
    // style reports that it drew nothing, the base class is called with turnedOn false, so it is
    // not asked to show a caret of its own.
    void drawInsertionPoint(QPainter &painter, const QRectF &, const QColor &color, bool turnedOn) override
    {
        const QRectF caret = caretRectForInsertionPoint(selectedRange().location, selectionAffinity());
        if (!style.draw(painter, caret, color, turnedOn, *this, page))
            TextView::drawInsertionPoint(painter, caret, color, false);
    }
};

TEST(EditorCaretDrawing, AFocusedViewShowsTheBlockOverDimmedText)
{
    StyledCaretView view;
    view.style = {Style::Shape::block};
    // The rectangles computed below index the grabbed image directly, so a frame must not take up
    // pixels at its edge.
    view.setFrameShape(QFrame::NoFrame);
    view.setBackgroundColor(Qt::white);
    view.setInsertionPointColor(QColor(0, 90, 200));
    view.layoutManager()->setDefaultFont(Font::systemFont(22));
    view.layoutManager()->setDefaultForegroundColor(Color(Qt::black));
    view.setTextContainerInset({12, 12});
    view.resize(560, 200);
    view.setString(QStringLiteral("The first sentence is dim. The caret sits in this one. The last is dim again.\n"
                                  "- a list item, dim as well\n"));
    view.show();
    view.activateWindow();
    view.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    // With blinking left on, the grab could fall into a phase in which the caret is off.
    view.setCaretBlinks(false);
    const qsizetype caret = view.string().indexOf(u"caret");
    // The caret is placed before the painter is applied, because the sentence that holds it is the
    // one expected to stay black.
    view.setSelectedRange({caret, 0});
    EditorFocusPainter painter(&view);
    painter.dim = Color(QColor(185, 185, 185));
    painter.apply(true, false);
    const QImage shot = view.grab().toImage();
    // Keeps a picture to look at when the variable names a folder; no check depends on it.
    if (const QByteArray folder = qgetenv("TOVEL_TEST_SHOTS"); !folder.isEmpty())
        shot.save(QString::fromLocal8Bit(folder) + QStringLiteral("/caret-focus.png"));

    // The block: the caret colour with the letter under it in the page colour.
    const QRectF block = view.style.rect(view.caretRectForInsertionPoint(caret, view.selectionAffinity()), view);
    int blue = 0, white = 0;
    const QRect inside = block.toAlignedRect().adjusted(1, 1, -1, -1);
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor pixel = shot.pixelColor(x, y);
            // The caret colour (0, 90, 200) passes this test, and its grey level is (90 * 16 + 200
            // * 5) / 32 = 76, so a caret pixel is not counted as light on the next line.
            blue += pixel.blue() > 150 && pixel.red() < 60;
            white += isLight(pixel.rgb());
        }
    }
    EXPECT_GT(blue, inside.width() * inside.height() / 3);
    EXPECT_GT(white, 10);

    // Dimmed text never gets darker than its dim colour; the focused sentence is black.
    const auto darkest = [&](TextRange characters) {
        // Ranges are kept short and within one line, since this is the rectangle of the first line
        // only. Pixels inside the block are skipped, as the caret's colour is darker than the dim
        // grey.
        const QRectF box = view.firstRectForCharacterRange(characters);
        int lowest = 255;
        for (int y = int(box.top()); y < int(box.bottom()); ++y)
            for (int x = int(box.left()); x < int(box.right()); ++x)
                if (!inside.contains(x, y))
                    lowest = std::min(lowest, qGray(shot.pixel(x, y)));
        return lowest;
    };
    // The dim colour is grey 185, so 175 leaves a little room. The range at caret + 6 skips
    // "caret" and the space after it and covers "sits in ", which lies in the focused sentence.
    EXPECT_GE(darkest({0, 9}), 175);
    EXPECT_LT(darkest({caret + 6, 8}), 60);
    EXPECT_GE(darkest({view.string().indexOf(u"list"), 4}), 175);
}

} // namespace
