/*
 * Supplies heading sizes and spacings, either as fixed values or scaled from the body size through
 * one shared table of multiples.
 */
#include "TovelEditorKit/MarkdownHighlighter.h"

#include <algorithm>
#include <cmath>

namespace MarkdownHighlighter {

HeadingStyle HeadingStyle::standard()
{
    return {{24, 19, 16}, {18, 14, 10}, 6, 6};
}

const QList<qreal> &HeadingStyle::bodyMultiples()
{
    static const QList<qreal> multiples{1.73, 1.4, 1.2, 1.0};
    return multiples;
}

qreal HeadingStyle::scaledSize(int level, qreal body)
{
    const int clamped = std::clamp(level, 1, 4);
    // Rounded to whole sizes: a body of 14 gives 24, 20, 17 and 14. Levels outside 1 to 4 take the
    // nearest one, which keeps the index inside the table.
    return std::round(body * bodyMultiples()[clamped - 1]);
}

HeadingStyle HeadingStyle::proportional(qreal body, const QList<qreal> &spacingBefore, qreal lineSpacing, qreal spacingAfter)
{
    QList<qreal> sizes;
    for (int level = 1; level <= 4; ++level)
        sizes.append(scaledSize(level, body));
    return {sizes, spacingBefore, lineSpacing, spacingAfter};
}

} // namespace MarkdownHighlighter
