/*
 * Typesets short LaTeX formulas and judges the results from outside, either by comparing the
 * width, height, ascent and descent of the returned MathImage or by rendering it with toImage and
 * looking for ink. Sizes are in points and pixels are points times the scale given to toImage, so
 * pixel findings are divided by that scale before the two are compared. Layout checks mostly set
 * one formula against another instead of fixed numbers, and where an absolute value is needed it
 * is read from the math font through HarfBuzz. Tests of accepted and refused input call
 * MathTypesetter::typeset directly, because they need to see which side of its result, MathImage
 * or MathError, came back.
 */
#include "MathTestSupport.h"

#include "Shared/MathReading/MathFonts.h"

#include <hb-ot.h>

#include <QPainter>

#include <cmath>
#include <thread>

using MathTestSupport::typesetOrFail;

namespace {

// The font size in points shared by the helpers and most checks; fixed margins such as the 2
// points used below are meant relative to it.
constexpr qreal size = 16;

MathImage display(const QString &latex)
{
    return typesetOrFail(latex, size, MathStyle::display);
}

MathImage inlineMath(const QString &latex)
{
    return typesetOrFail(latex, size, MathStyle::text);
}

// A MATH constant of the font in points at `fontSize`.
double fontConstant(hb_ot_math_constant_t which, double fontSize)
{
    // The constant comes back in font units, so it is scaled by size over units per em: 250 units
    // in a font of 1000 units per em at size 16 give 250 * 16 / 1000 = 4 points. This holds while
    // createFont leaves the font's scale at its units per em.
    const MathFonts *fonts = MathFonts::shared();
    hb_font_t *font = fonts->createFont(MathFonts::math);
    const double value = hb_ot_math_get_constant(font, which) * fontSize / fonts->unitsPerEm(MathFonts::math);
    // The font made by createFont belongs to the caller, so it is released here, after its last
    // use.
    hb_font_destroy(font);
    return value;
}

} // namespace

TEST(MathTypesetter, FindsItsFonts)
{
    // With no fonts every other test here would fail for the same reason, so this one names the
    // cause.
    ASSERT_TRUE(MathTypesetter::fontsAvailable());
}

TEST(MathTypesetter, ScriptsRiseAndDropFromTheSharedBaseline)
{
    const MathImage x = inlineMath(QStringLiteral("x"));
    const MathImage squared = inlineMath(QStringLiteral("x^2"));
    const MathImage indexed = inlineMath(QStringLiteral("x_i"));
    // The margin of 2 points demands a real shift of the script, not a rounding difference. A
    // superscript may only add height above the baseline, which is why the descent must stay
    // equal, and a subscript is held to the mirrored rule.
    EXPECT_GT(squared.ascent(), x.ascent() + 2);
    EXPECT_NEAR(squared.descent, x.descent, 0.01);
    EXPECT_GT(indexed.descent, x.descent + 2);
    EXPECT_GT(squared.size.width(), x.size.width());
    // Both scripts together sit apart: the pair is taller than either alone.
    const MathImage both = inlineMath(QStringLiteral("x_i^2"));
    // Setting both scripts may push them further apart but must not pull either one back towards
    // the baseline; the 0.01 only absorbs floating-point noise.
    EXPECT_GE(both.ascent(), squared.ascent() - 0.01);
    EXPECT_GE(both.descent, indexed.descent - 0.01);
}

TEST(MathTypesetter, FractionHangsBelowTheBaselineWithItsBarOnTheAxis)
{
    const MathImage fraction = inlineMath(QStringLiteral("\\frac{a}{b}"));
    EXPECT_GT(fraction.descent, 1);

    // The bar is the one row painted across nearly the whole width.
    const qreal scale = 8;
    // Eight pixels per point make even a thin bar cover whole rows, so its middle can be measured
    // to a fraction of a point.
    const QImage image = fraction.toImage(scale);
    std::vector<int> barRows;
    for (int y = 0; y < image.height(); ++y) {
        int count = 0;
        for (int x = 0; x < image.width(); ++x)
            count += MathTestSupport::painted(image, x, y);
        // The letters a and b ink only part of a row, while the bar runs nearly from edge to edge,
        // so a threshold of 60 percent of the width tells them apart.
        if (count > image.width() * 0.6)
            barRows.push_back(y);
    }
    ASSERT_FALSE(barRows.empty());
    // Row y covers the span from y to y + 1, hence the + 1 for the lower edge. Bar rows 80 to 83
    // would give (80 + 83 + 1) / 2 / 8 = 10.25 points from the top.
    const double barMiddle = (barRows.front() + barRows.back() + 1) / 2.0 / scale; // points from the top
    // The axis height is measured upwards from the baseline, while image rows count downwards from
    // the top. Subtracting it from the ascent turns it into a distance from the top, and the
    // allowed 0.25 points are two pixels at this scale.
    const double axisFromTop = fraction.ascent() - fontConstant(HB_OT_MATH_CONSTANT_AXIS_HEIGHT, size);
    EXPECT_NEAR(barMiddle, axisFromTop, 0.25);
}

TEST(MathTypesetter, BigOperatorsGrowAndStackTheirLimitsInDisplayStyle)
{
    // The same command must pick a larger sign in display style, so the two heights differ by more
    // than rounding.
    EXPECT_GT(display(QStringLiteral("\\sum")).size.height(), inlineMath(QStringLiteral("\\sum")).size.height() + 2);

    const QString limits = QStringLiteral("\\sum_{i=1}^n");
    const QString beside = QStringLiteral("\\sum\\nolimits_{i=1}^n");
    // Display: above and below, so taller and narrower than the same scripts beside the sign.
    EXPECT_GT(display(limits).size.height(), display(beside).size.height());
    EXPECT_LT(display(limits).size.width(), display(beside).size.width());
    // Text style: beside, as if \nolimits were written; \limits forces them back on top.
    EXPECT_NEAR(inlineMath(limits).size.width(), inlineMath(beside).size.width(), 0.01);
    // Being narrower than the version with its scripts beside the sign is the evidence for
    // stacking: stacked limits share the sign's width instead of adding to it.
    EXPECT_LT(inlineMath(QStringLiteral("\\sum\\limits_{i=1}^n")).size.width(), inlineMath(beside).size.width());
    // Integrals keep their scripts beside them even in display style; \lim stacks like \sum.
    EXPECT_NEAR(display(QStringLiteral("\\int_0^1")).size.width(),
                display(QStringLiteral("\\int\\nolimits_0^1")).size.width(), 0.01);
    EXPECT_LT(display(QStringLiteral("\\lim_{x\\to 0}")).size.width(),
              display(QStringLiteral("\\lim\\nolimits_{x\\to 0}")).size.width());
}

TEST(MathTypesetter, DelimitersStretchOverWhatTheyEnclose)
{
    const qreal scale = 4;
    const MathImage fraction = display(QStringLiteral("\\frac{a}{b}"));
    const MathImage enclosed = display(QStringLiteral("\\left( \\frac{a}{b} \\right)"));
    const QImage image = enclosed.toImage(scale);
    // The left parenthesis is the first run of painted columns; its ink spans the fraction's height.
    const auto [left, right] = MathTestSupport::firstColumnRun(image);
    // Only the columns of the first run are searched for ink, so the height found belongs to the
    // parenthesis and not to the fraction inside it. A negative top means that no ink was found,
    // and then the height below would be meaningless.
    const auto [top, bottom] = MathTestSupport::paintedRows(image, left, right);
    ASSERT_GE(top, 0);
    // The rows are inclusive, hence the + 1: rows 4 to 99 are 96 rows, or 24 points at scale 4.
    // Covering 90 percent is enough, so a delimiter slightly shorter than its content passes.
    EXPECT_GE((bottom - top + 1) / scale, fraction.size.height() * 0.9);

    // Taller than any ready-made variant of "(", so built from the font's pieces.
    const MathFonts *fonts = MathFonts::shared();
    hb_font_t *font = fonts->createFont(MathFonts::math);
    hb_codepoint_t paren = 0;
    ASSERT_TRUE(hb_font_get_nominal_glyph(font, '(', &paren));
    hb_ot_math_glyph_variant_t variants[32];
    // On input this is the room in the array, and HarfBuzz overwrites it with the number of
    // variants it stored, so the loop below reads only filled entries.
    unsigned count = 32;
    // For a vertical direction the advance of a variant is its height, in font units, which makes
    // the largest advance the tallest ready-made parenthesis.
    hb_ot_math_get_glyph_variants(font, paren, HB_DIRECTION_BTT, 0, &count, variants);
    hb_position_t tallest = 0;
    for (unsigned i = 0; i < count; ++i)
        tallest = std::max(tallest, variants[i].advance);
    // No parts are fetched. The return value is the total number of pieces in the assembly, so
    // anything above zero shows that the font can build this parenthesis at any height.
    unsigned parts = 0;
    EXPECT_GT(hb_ot_math_get_glyph_assembly(font, paren, HB_DIRECTION_BTT, 0, &parts, nullptr, nullptr), 0u);
    hb_font_destroy(font);
    // Converted from font units to points as in fontConstant, so that it can be compared with the
    // matrix height.
    const double tallestPoints = tallest * size / fonts->unitsPerEm(MathFonts::math);

    // Twelve rows make a matrix taller than the tallest variant. The subscripts number the rows
    // from a_0 to a_11.
    QString rows;
    for (int i = 0; i < 12; ++i)
        rows += QStringLiteral("a_%1 \\\\ ").arg(i);
    const MathImage matrix = display(QStringLiteral("\\begin{matrix} %1 \\end{matrix}").arg(rows));
    // The period after \right stands for an empty delimiter, so the left parenthesis is the only
    // fence drawn and still forms the first run of columns.
    const MathImage tall = display(QStringLiteral("\\left( \\begin{matrix} %1 \\end{matrix} \\right.").arg(rows));
    // A precondition, not the result under test: with a font whose variants reach this height, the
    // check below would pass without any assembly and prove nothing, so more rows would be needed.
    ASSERT_GT(matrix.size.height(), tallestPoints);
    const QImage tallImage = tall.toImage(scale);
    const auto [tallLeft, tallRight] = MathTestSupport::firstColumnRun(tallImage);
    const auto [tallTop, tallBottom] = MathTestSupport::paintedRows(tallImage, tallLeft, tallRight);
    EXPECT_GE((tallBottom - tallTop + 1) / scale, matrix.size.height() * 0.9);
}

TEST(MathTypesetter, RadicalsEncloseTheirRadicandAndPlaceTheIndex)
{
    const MathImage x = inlineMath(QStringLiteral("x"));
    const MathImage root = inlineMath(QStringLiteral("\\sqrt{x}"));
    const MathImage cubeRoot = inlineMath(QStringLiteral("\\sqrt[3]{x}"));
    // The sign needs room of its own to the left of the radicand, and its bar needs room above.
    // The cube root may be as wide as the plain root, since a small index can fit over the sign
    // without widening it.
    EXPECT_GT(root.size.width(), x.size.width() + 2);
    EXPECT_GT(root.ascent(), x.ascent());
    EXPECT_GE(cubeRoot.size.width(), root.size.width());
    // The index sits in the top-left corner, where the bare sign leaves the paper empty.
    const qreal scale = 8;
    // Looks at the left 30 percent of the width and the top 45 percent of the ascent. The corner
    // is given in shares of the picture, so it follows the formula: an image 200 pixels wide is
    // searched over its first 60 columns.
    const auto cornerInk = [&](const MathImage &formula) {
        const QImage image = formula.toImage(scale);
        const QRect corner(0, 0, int(image.width() * 0.3), int(formula.ascent() * 0.45 * scale));
        return MathTestSupport::bands(image, corner, true);
    };
    // The bare root must leave the corner empty, otherwise ink found there for the cube root could
    // be the sign itself and not the index.
    EXPECT_EQ(cornerInk(root), 0);
    EXPECT_GE(cornerInk(cubeRoot), 1);
    // A deeper radicand makes a deeper sign.
    EXPECT_GT(display(QStringLiteral("\\sqrt{\\frac{a}{b}}")).size.height(),
              display(QStringLiteral("\\frac{a}{b}")).size.height());
}

TEST(MathTypesetter, ScalesWithTheFontSizeAndRepeatsItself)
{
    const QStringList formulas = {
        QStringLiteral("x^2"), QStringLiteral("\\frac{a}{b}"), QStringLiteral("\\sum_{i=1}^n i"),
        QStringLiteral("\\left( \\frac{1}{2} \\right)"), QStringLiteral("\\text{if } x > 0"),
    };
    // The formulas cover scripts, fractions, limits, stretched delimiters and text, since each
    // could bring in a length that fails to follow the font size.
    for (const QString &formula : formulas) {
        SCOPED_TRACE(formula.toStdString());
        const MathImage small = display(formula);
        // Doubling the font size must double every measure, within a tenth of a point. A fixed
        // padding in points anywhere in the layout would show up here.
        const MathImage large = typesetOrFail(formula, 2 * size, MathStyle::display);
        EXPECT_NEAR(large.size.width(), 2 * small.size.width(), 0.1);
        EXPECT_NEAR(large.size.height(), 2 * small.size.height(), 0.1);
        EXPECT_NEAR(large.descent, 2 * small.descent, 0.1);
        // Typesetting the formula again must give an identical bitmap, pixel for pixel, so no
        // state left by an earlier run may influence the result.
        EXPECT_EQ(display(formula).toImage(2), small.toImage(2));
    }
}

TEST(MathTypesetter, PaintsOnlyInTheGivenColour)
{
    const QColor colour(200, 30, 90);
    // The root sign, the fraction bar, plain letters, \text and \mathbb all appear in one formula,
    // so a part painted in a default colour instead of the given one is caught.
    const MathImage image = typesetOrFail(QStringLiteral("\\sqrt{\\frac{a^2}{b}} + \\text{if } \\mathbb{R}"), 20,
                                          MathStyle::display, colour);
    // Converting to the format without premultiplied alpha gives back the pure ink colour at the
    // edges, where premultiplied channels would be darkened by partial coverage.
    const QImage pixels = image.toImage(2).convertToFormat(QImage::Format_ARGB32);
    int paintedPixels = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            const QRgb pixel = pixels.pixel(x, y);
            if (qAlpha(pixel) == 0) {
                // A fully transparent pixel must be zero in its colour channels too, and leaving
                // the loop here also keeps the division by alpha below away from zero.
                EXPECT_EQ(pixel, 0u);
                continue;
            }
            ++paintedPixels;
            // Unpremultiplying faint edge pixels loses precision; the tolerance follows the alpha.
            const int tolerance = 2 + 255 / qAlpha(pixel);
            ASSERT_NEAR(qRed(pixel), colour.red(), tolerance) << x << "," << y;
            ASSERT_NEAR(qGreen(pixel), colour.green(), tolerance) << x << "," << y;
            ASSERT_NEAR(qBlue(pixel), colour.blue(), tolerance) << x << "," << y;
        }
    }
    // Without this a blank picture would pass, since the colour checks run only on painted pixels.
    EXPECT_GT(paintedPixels, 100);
}

TEST(MathTypesetter, DrawsAlphabetsTextAndMatrices)
{
    for (const QString &formula : {QStringLiteral("\\mathbb{R}"), QStringLiteral("\\text{if }x")}) {
        const QImage image = inlineMath(formula).toImage(2);
        // Stops before the pixels are searched when no bitmap was made.
        ASSERT_FALSE(image.isNull());
        EXPECT_GE(MathTestSupport::bands(image, image.rect(), false), 1) << formula.toStdString();
    }
    // \text keeps its spaces: a space inside it widens it.
    EXPECT_GT(inlineMath(QStringLiteral("\\text{if }x")).size.width(),
              inlineMath(QStringLiteral("\\text{if}x")).size.width());

    // Two rows of two: two bands of ink down and two across; the parentheses add to both sides.
    const MathImage bare = display(QStringLiteral("\\begin{matrix}a&b\\\\c&d\\end{matrix}"));
    const QImage image = bare.toImage(4);
    EXPECT_EQ(MathTestSupport::bands(image, image.rect(), true), 2);
    EXPECT_EQ(MathTestSupport::bands(image, image.rect(), false), 2);
    const MathImage matrix = display(QStringLiteral("\\begin{pmatrix}a&b\\\\c&d\\end{pmatrix}"));
    // The two parentheses must add more than 4 points of width together, and a matrix with a
    // second row must be taller than one with a single row in the same fences.
    EXPECT_GT(matrix.size.width(), bare.size.width() + 4);
    EXPECT_GE(matrix.size.height(), bare.size.height());
    EXPECT_GT(matrix.size.height(), display(QStringLiteral("\\begin{pmatrix}a&b\\end{pmatrix}")).size.height());
}

TEST(MathTypesetter, AcceptsTheWholeSubset)
{
    // Each entry groups related commands, so a failure names the family that broke. A command
    // added to the supported subset belongs in this list.
    const QStringList formulas = {
        QStringLiteral("x = \\frac{-b \\pm \\sqrt{b^2 - 4ac}}{2a}"),
        QStringLiteral("\\alpha + \\beta \\cdot \\Gamma \\le \\infty \\to \\Rightarrow \\ldots \\cdots"),
        QStringLiteral("\\dfrac{1}{2} \\tfrac{1}{2} \\binom{n}{k} \\frac12"),
        QStringLiteral("\\prod_{k} \\oint_C \\sin x \\cos y \\log_2 n \\exp \\max_i \\min_j \\operatorname{rank} A"),
        QStringLiteral("\\operatorname*{argmax}_x f"),
        QStringLiteral("\\left\\{ x \\right. \\left[ a \\middle| b \\right] \\left\\langle v \\right\\rangle"),
        QStringLiteral("\\big( \\Big[ \\bigg\\{ \\Bigg| \\bigl( \\bigr)"),
        QStringLiteral("\\hat{x} \\bar{y} \\vec{v} \\dot{a} \\ddot{b} \\tilde{c} \\widehat{xyz} \\widetilde{ab}"),
        QStringLiteral("\\overline{AB} \\underline{cd}"),
        QStringLiteral("\\mathrm{d} \\mathit{x} \\mathbf{v} \\mathsf{S} \\mathtt{t} \\mathbb{N} \\mathcal{L} "
                       "\\mathfrak{g}"),
        QStringLiteral("a\\,b\\:c\\;d\\!e\\quad f\\qquad g\\ h~i"),
        QStringLiteral("\\begin{matrix}1&2\\\\3&4\\end{matrix} \\begin{bmatrix}1\\end{bmatrix} "
                       "\\begin{vmatrix}a&b\\\\c&d\\end{vmatrix}"),
        QStringLiteral("f(x) = \\begin{cases} 1 & x > 0 \\\\ 0 & \\text{otherwise} \\end{cases}"),
        QStringLiteral("\\begin{aligned} a &= b \\\\ &= c \\end{aligned}"),
        QStringLiteral("f'(x) + f''(x) + x'^2 + {}_a b"),
        QStringLiteral("\\{ \\} \\% \\# \\$ \\_ \\& % a comment"),
        QStringLiteral("x^{y^{z^{w}}} a_{i_{j_k}}"),
    };
    for (const QString &formula : formulas) {
        // Both styles are run because limits, fractions and large operators are laid out
        // differently in each, and a formula could fail in only one of them.
        for (MathStyle style : {MathStyle::display, MathStyle::text}) {
            const auto result = MathTypesetter::typeset(formula, size, Qt::black, style);
            const auto *error = std::get_if<MathError>(&result);
            EXPECT_EQ(error, nullptr) << formula.toStdString() << ": " << (error ? error->reason.toStdString() : "");
        }
    }
}

TEST(MathTypesetter, RefusesWhatIsOutsideTheSubset)
{
    // Wrapping x in 49 pairs of braces is one level too many; the same loop with 48 near the end
    // of this test must succeed, so the two together pin the limit.
    QString nested = QStringLiteral("x");
    for (int i = 0; i < 49; ++i)
        nested = QStringLiteral("{%1}").arg(nested);
    // Thirty nested fractions are refused although 48 plain groups pass, so fractions run into the
    // nesting limit sooner than braces do.
    QString nestedFractions = QStringLiteral("x");
    for (int i = 0; i < 30; ++i)
        nestedFractions = QStringLiteral("\\frac{%1}{y}").arg(nestedFractions);
    // 65 row breaks and, below, 32 column separators followed by one more cell, which makes 33
    // columns. Each goes past its own limit while the formula stays far shorter than 2000
    // characters.
    const QString tallMatrix = QStringLiteral("\\begin{matrix}%1\\end{matrix}").arg(QStringLiteral("a\\\\").repeated(65));
    const QString wideMatrix = QStringLiteral("\\begin{matrix}%1\\end{matrix}").arg(QStringLiteral("a&").repeated(32) + u'a');
    // The second member is only a fragment of the expected message, enough to show that the
    // formula was refused for the right reason. Rewording an error means changing its fragment
    // here.
    const std::pair<QString, const char *> cases[] = {
        {QStringLiteral("\\foo"), "unknown command"},
        {QStringLiteral("\\frac{a}"), "missing argument"},
        {QStringLiteral("x^"), "missing argument"},
        {QStringLiteral("\\sqrt"), "missing argument"},
        {QStringLiteral("{x"), "unbalanced braces"},
        {QStringLiteral("x}"), "unbalanced braces"},
        {QStringLiteral("}{"), "unbalanced braces"},
        {QStringLiteral("\\left( x"), "\\left without \\right"},
        {QStringLiteral("x \\right)"), "without \\left"},
        {QStringLiteral("\\left( x \\right"), "delimiter"},
        {QStringLiteral("\\left\\foo x \\right)"), "delimiter"},
        {QStringLiteral("\\begin{pmatrix} a & b"), "without \\end"},
        {QStringLiteral("\\begin{pmatrix} a \\end{bmatrix}"), "ended by"},
        {QStringLiteral("\\begin{tabular} a \\end{tabular}"), "unknown environment"},
        {QStringLiteral("a & b"), "alignment"},
        {QStringLiteral("x^2^3"), "double superscript"},
        {QStringLiteral("x_1_2"), "double subscript"},
        {QStringLiteral("\\text{\\foo}"), "unknown command"},
        {QStringLiteral("\\limits"), "limits"},
        {QStringLiteral("$x$"), "unexpected character"},
        {QStringLiteral("x\\"), "backslash"},
        {QStringLiteral("\\text{\u4e2d}"), "no glyph"},
        {QStringLiteral("x").repeated(2001), "too long"},
        {nested, "nesting"},
        {nestedFractions, "nesting"},
        {tallMatrix, "rows"},
        {wideMatrix, "columns"},
        {QStringLiteral("\\qquad").repeated(260) + QStringLiteral(" x"), "too large"},
    };
    for (const auto &[formula, reason] : cases) {
        // The size of 40 matters to the last case: \qquad is 2 em, so 260 of them take 260 * 80 =
        // 20800 points. At six characters each they stay below the length limit, and it is the
        // width that is refused.
        const auto result = MathTypesetter::typeset(formula, 40, Qt::black, MathStyle::display);
        const auto *error = std::get_if<MathError>(&result);
        // Stops before the error is read through a null pointer. Only the first 60 characters are
        // printed, since some of these formulas are thousands of characters long.
        ASSERT_NE(error, nullptr) << formula.left(60).toStdString();
        EXPECT_TRUE(error->reason.contains(QLatin1String(reason)))
            << formula.left(60).toStdString() << ": " << error->reason.toStdString();
    }
    // Escaped braces are characters, not grouping.
    EXPECT_TRUE(std::holds_alternative<MathImage>(
        MathTypesetter::typeset(QStringLiteral("\\left\\{ x \\right."), size, Qt::black, MathStyle::text)));
    // Just inside the limits still typesets.
    QString deepest = QStringLiteral("x");
    // One level fewer than the refused formula above.
    for (int i = 0; i < 48; ++i)
        deepest = QStringLiteral("{%1}").arg(deepest);
    EXPECT_TRUE(std::holds_alternative<MathImage>(MathTypesetter::typeset(deepest, size, Qt::black, MathStyle::text)));
    // 2000 characters is the longest accepted formula. Size 1 keeps it narrow, so the limit on the
    // size of the result cannot interfere.
    EXPECT_TRUE(std::holds_alternative<MathImage>(
        MathTypesetter::typeset(QStringLiteral("x").repeated(2000), 1, Qt::black, MathStyle::text)));
    // Unusable sizes are errors too.
    for (qreal bad : {0.0, -3.0, qQNaN(), qInf()})
        EXPECT_TRUE(std::holds_alternative<MathError>(MathTypesetter::typeset(QStringLiteral("x"), bad, Qt::black,
                                                                               MathStyle::text)));
}

TEST(MathTypesetter, BitmapsStayWithinThePictureCap)
{
    // A long row, twice as wide in pixels as the cap allows: drawn narrower, not refused.
    const MathImage row = inlineMath(QStringLiteral("x").repeated(1500));
    // Makes sure that the row really exceeds the cap at scale 2; with a narrower font the checks
    // below would pass without any capping.
    ASSERT_GT(row.size.width() * 2, 16384);
    const QImage capped = row.toImage(2);
    ASSERT_FALSE(capped.isNull());
    // The upper bound is the cap and the lower one shows that the picture was shrunk just enough
    // to fit, not cut to some much smaller size.
    EXPECT_LE(capped.width(), 16384);
    EXPECT_GT(capped.width(), 16000);
    const MathImage x = inlineMath(QStringLiteral("x"));
    // A scale of zero or below yields a null image, which callers have to expect.
    EXPECT_TRUE(x.toImage(0).isNull());
    EXPECT_TRUE(x.toImage(-1).isNull());
    // An empty formula gets no bitmap at all, not a one-pixel one.
    for (const QSizeF empty : {QSizeF(0, 10), QSizeF(10, 0), QSizeF(-1, 10)})
        EXPECT_TRUE((MathImage{empty, 0, x.paint}).toImage(2).isNull());
    // A vector painter draws the same formula without any bitmap of ours.
    QImage canvas(200, 100, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so it is cleared first; leftover bytes could
    // otherwise count as ink.
    canvas.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the canvas is read.
        QPainter painter(&canvas);
        x.paint(painter);
    }
    EXPECT_GE(MathTestSupport::bands(canvas, canvas.rect(), true), 1);
}

TEST(MathTypesetter, TypesetsOnManyThreadsAtOnce)
{
    const QString formula = QStringLiteral("x = \\frac{-b \\pm \\sqrt{b^2 - 4ac}}{2a}");
    // Made on the main thread before the others start, and then only read by them, so it needs no
    // lock.
    const MathImage reference = display(formula);
    const QImage referencePixels = reference.toImage(1);
    std::vector<std::thread> threads;
    // The workers only count mismatches and leave the assertion to the main thread. The counter is
    // atomic because all four add to it.
    std::atomic<int> mismatches = 0;
    for (int t = 0; t < 4; ++t) {
        // Everything is captured by reference, which is sound because the threads are joined
        // before the captured locals go out of scope.
        threads.emplace_back([&] {
            for (int i = 0; i < 20; ++i) {
                auto result = MathTypesetter::typeset(formula, size, Qt::black, MathStyle::display);
                const auto *image = std::get_if<MathImage>(&result);
                // The order counts: a failed typeset is caught before the pointer is used, and the
                // cheap size comparison comes before the rendering.
                if (!image || image->size != reference.size || image->toImage(1) != referencePixels)
                    ++mismatches;
            }
        });
    }
    // The counter is final only after all threads have ended, that is after 4 * 20 = 80 runs.
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, 0);
}
