#include "MathTestSupport.h"

#include <QRandomGenerator>

// Random strings of TeX tokens, valid and broken alike: the typesetter answers every one with an image
// or an error, and never crashes, hangs or draws outside the picture cap.
TEST(MathFuzz, RandomTokenStringsNeverCrash)
{
    static const char *const vocabulary[] = {
        "{", "}", "^", "_", "&", "\\\\", "x", "2", "+", "-", "=", "(", ")", "[", "]", "|", ".", "'", "~", " ",
        "*", "%", "\\", "\\{", "\\}", "\\frac", "\\dfrac", "\\binom", "\\sqrt", "\\sqrt[", "\\left", "\\right",
        "\\middle", "\\left(", "\\right)", "\\left.", "\\right.", "\\sum", "\\int", "\\lim", "\\limits",
        "\\nolimits", "\\operatorname", "\\begin{pmatrix}", "\\end{pmatrix}", "\\begin{aligned}",
        "\\end{aligned}", "\\begin{cases}", "\\end{cases}", "\\begin", "\\end", "\\text{", "\\mathbb",
        "\\mathcal", "\\hat", "\\widehat", "\\widetilde", "\\overline", "\\underline", "\\big", "\\Bigg",
        "\\alpha", "\\le", "\\,", "\\!", "\\quad", "\\qquad", "\\ ", "\\langle", "\\rangle",
    };
    const int vocabularySize = int(std::size(vocabulary));
    QRandomGenerator random(20261214);
    int images = 0;
    for (int round = 0; round < 3000; ++round) {
        QString formula;
        const int length = 1 + int(random.bounded(round % 10 == 0 ? 400 : 30));
        for (int i = 0; i < length; ++i)
            formula += QLatin1String(vocabulary[random.bounded(vocabularySize)]);
        const MathStyle style = round % 2 ? MathStyle::display : MathStyle::text;
        const auto result = MathTypesetter::typeset(formula, 1 + random.bounded(40), Qt::black, style);
        if (const auto *image = std::get_if<MathImage>(&result)) {
            ++images;
            ASSERT_GT(image->size.width(), 0) << formula.toStdString();
            ASSERT_LE(image->size.width(), MathTypesetter::maxBoxSide) << formula.toStdString();
            ASSERT_LE(image->size.height(), MathTypesetter::maxBoxSide) << formula.toStdString();
            if (round % 25 == 0)
                ASSERT_FALSE(image->toImage(1).isNull()) << formula.toStdString();
        }
    }
    // The vocabulary is rich enough that some of the strings are formulas.
    EXPECT_GT(images, 50);
}
