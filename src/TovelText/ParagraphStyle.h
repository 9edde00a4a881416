#pragma once

#include <QtGlobal>

enum class TextAlignment { natural, left, right, center, justified };

// How a paragraph is set. Spacing and indents are in points; a tail indent greater than zero is
// measured from the leading edge, zero or less from the trailing edge. A minimum or maximum line
// height of zero means no limit.
struct ParagraphStyle {
    qreal lineSpacing = 0;
    qreal paragraphSpacingBefore = 0;
    qreal paragraphSpacing = 0;
    qreal firstLineHeadIndent = 0;
    qreal headIndent = 0;
    qreal tailIndent = 0;
    qreal minimumLineHeight = 0;
    qreal maximumLineHeight = 0;
    TextAlignment alignment = TextAlignment::natural;
    qreal defaultTabInterval = 28;
    // Kept and compared so that styles round-trip; this text system never hyphenates.
    qreal hyphenationFactor = 0;

    friend bool operator==(const ParagraphStyle &, const ParagraphStyle &) = default;
};
