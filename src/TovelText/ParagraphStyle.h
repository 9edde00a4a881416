#pragma once

#include <QtGlobal>

enum class TextAlignment { natural, left, right, center, justified };

// What happens to a line too long for its container. Only word wrapping is laid out here; the
// truncating modes are kept for views that draw their text on a single line and shorten it.
enum class LineBreakMode { wordWrapping, truncatingTail, truncatingMiddle };

// How a paragraph is set. Spacing and indents are in points; a tail indent greater than zero is
// measured from the leading edge, zero or less from the trailing edge. A minimum or maximum line
// height of zero means no limit. A line height multiple scales each line's natural height before
// those limits apply; zero means none.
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
    LineBreakMode lineBreakMode = LineBreakMode::wordWrapping;
    qreal lineHeightMultiple = 0;
    // Kept and compared so that styles round-trip; this text system never hyphenates.
    qreal hyphenationFactor = 0;

    friend bool operator==(const ParagraphStyle &, const ParagraphStyle &) = default;
};
