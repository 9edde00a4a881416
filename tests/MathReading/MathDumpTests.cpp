/*
 * Sets ten sample formulas with the real typesetter, each in display and in text style, and saves
 * them as PNG files on a white ground. It compares no pictures; only a formula that fails to
 * typeset is reported as a failure.
 */
#include "MathTestSupport.h"

#include <QPainter>

// Writes a few formulas as PNG files when TOVEL_MATH_DUMP names a folder: a look for humans.
TEST(MathDump, WritesPicturesOnRequest)
{
    const QString folder = qEnvironmentVariable("TOVEL_MATH_DUMP");
    if (folder.isEmpty())
        GTEST_SKIP();
    const QStringList formulas = {
        QStringLiteral("x = \\frac{-b \\pm \\sqrt{b^2 - 4ac}}{2a}"),
        QStringLiteral("\\sum_{i=1}^n i^2 = \\frac{n(n+1)(2n+1)}{6}"),
        QStringLiteral("\\int_0^\\infty e^{-x^2}\\,dx = \\frac{\\sqrt{\\pi}}{2}"),
        QStringLiteral("\\left( \\begin{pmatrix}a&b\\\\c&d\\\\e&f\\\\g&h\\\\i&j\\\\k&l\\end{pmatrix} \\right)"),
        QStringLiteral("\\hat{x} + \\widehat{xyz} + \\vec{v} + \\overline{AB} + \\tilde a + \\ddot{y}"),
        QStringLiteral("\\mathbb{R} \\mathcal{L} \\mathfrak{g} \\mathbf{v} \\text{if } x \\ne 0"),
        QStringLiteral("f(x) = \\begin{cases} x^2 & x \\ge 0 \\\\ -x & \\text{otherwise} \\end{cases}"),
        QStringLiteral("\\begin{aligned} a &= b + c \\\\ d + e &= f \\end{aligned}"),
        QStringLiteral("\\sqrt[3]{x} + \\lim_{n \\to \\infty} \\binom{n}{k} \\Bigg( \\bigg[ \\Big\\{ \\big| x"),
        QStringLiteral("\\left\\{ x \\middle| x^2 < 2 \\right\\} x_i^2 f'(x) a_{i_j}"),
    };
    int index = 0;
    for (const QString &formula : formulas) {
        for (MathStyle style : {MathStyle::display, MathStyle::text}) {
            const MathImage image = MathTestSupport::typesetOrFail(formula, 20, style);
            QImage picture = image.toImage(3);
            // With a ratio of 3 the painter would draw the picture at a third of its pixel size
            // and leave most of the sheet empty.
            picture.setDevicePixelRatio(1);
            QImage sheet(picture.size() + QSize(8, 8), QImage::Format_RGB32);
            sheet.fill(Qt::white);
            // The temporary painter ends with this statement, before the sheet is saved.
            QPainter(&sheet).drawImage(4, 4, picture);
            // Even numbers are display style and odd ones text style, so the third formula gives
            // math-4 and math-5.
            sheet.save(QStringLiteral("%1/math-%2.png").arg(folder).arg(index++));
        }
    }
}
