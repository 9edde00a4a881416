#pragma once

#include "TovelText/AttributedString.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QString>
#include <optional>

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

// The label the reading blocks show rich text in. A page lays out hundreds of them, and a rich
// QLabel lays its text out again for every size question it is asked, several times for its size
// hints alone. This one answers a width it was asked before from memory and gives hints without
// laying the text out at trial widths: in a page column only the heights for the column's width
// decide anything.
class ReadingRichLabel : public QLabel {
public:
    using QLabel::QLabel;

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    struct Measured {
        QString text;
        QFont font;
        QMargins margins;
        int margin = 0;
        int indent = 0;
        bool operator==(const Measured &) const = default;
    };
    Measured current() const;

    mutable Measured m_measured;
    // The last few widths asked for, newest first: a layout pass asks for the same ones again.
    mutable QList<std::pair<int, int>> m_heights;
};
