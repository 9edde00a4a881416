#pragma once

#include "TovelText/AttributedString.h"

#include <QColor>
#include <QString>
#include <optional>

class QLabel;

// Reading text as the rich text of a label. Every character is escaped, so note text never becomes
// markup, and nothing refers to a resource: a label built from it loads no file and no address.
namespace ReadingRichText {

struct Style {
    Font font;                       // runs without a font of their own
    QColor color;                    // runs without a colour of their own
    qreal lineSpacing = 0;           // extra space between lines, in points
    bool links = false;              // link runs become anchors (else they stay plain text)
    QColor linkColor;
    std::optional<QColor> strikethrough; // the whole text struck through
};

// The HTML of the text. Line feeds break lines.
QString html(const AttributedString &text, const Style &style);

// A word-wrapping label showing the text; selectable unless `selectable` is false.
void show(QLabel *label, const AttributedString &text, const Style &style, bool selectable);

// CSS of a font, for one span: family, size in pixels, weight and style.
QString fontCss(const Font &font);

} // namespace ReadingRichText
