#pragma once

#include "TovelText/AttributedString.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QTextDocument>
#include <QString>
#include <memory>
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

// The text as it goes into the HTML: the block's CSS and, per run, its characters, its span's CSS
// and its link (empty when the run is no anchor).
struct Markup {
    struct Span {
        QString text;
        QString css;
        bool anchor = false;
        QString href; // escaped for the attribute
    };
    QString blockCss;
    QList<Span> spans;
};
Markup markup(const AttributedString &text, const Style &style);

// The HTML of the text. Line feeds break lines.
QString html(const AttributedString &text, const Style &style);
QString html(const Markup &markup);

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
//
// Reading the HTML back costs more than laying the text out, and a page asks the height of every
// label while it paints only the few in view. Given the markup its text was made from, the label
// measures a height by putting the runs into a document of its own with the formats the HTML gives
// them (read once per style from a one-character sample), so a label out of view never reads its
// HTML. Text whose spaces and line breaks the HTML reader would fold, and links, are measured the
// plain QLabel way.
class ReadingRichLabel : public QLabel {
public:
    using QLabel::QLabel;

    // Shows the markup's HTML and keeps the markup for measuring.
    void setMarkup(ReadingRichText::Markup markup);

    // A holding label keeps the HTML of the markup it is given to itself, so it sets up no text
    // control: a row out of view needs none. It answers size questions from the markup; shown,
    // painted, asked a height only QLabel can measure, or told to `releaseText()`, it shows the
    // text as `setMarkup` would have.
    void setHoldsText(bool hold) { m_holdsText = hold; }
    bool isHoldingText() const { return m_textHeld; }
    void releaseText();

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The height QLabel itself gives for the width, reading the HTML.
    int plainHeightForWidth(int width) const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The text the label shows, or will once it releases its held text.
    QString shownText() const { return m_textHeld ? markupHtml() : text(); }
    // The HTML of the markup last set.
    const QString &markupHtml() const;

    // The height for the width from the kept markup, or none when the label must measure itself.
    std::optional<int> markupHeightForWidth(int width) const;
    bool measuresFromMarkup() const;
    // A document of the markup's runs with the formats the HTML gives them, not laid out.
    std::unique_ptr<QTextDocument> markupDocument() const;
    // That document, kept while the label's text, font and margins stay, laid out for the width.
    QTextDocument *laidOutMarkup(int textWidth) const;

    struct Measured {
        QString text;
        QFont font;
        QMargins margins;
        int margin = 0;
        int indent = 0;
        bool operator==(const Measured &) const = default;
    };
    Measured current() const;

    // QLabel lays its own document out wrapping at word boundaries only, and says so again each
    // time its text or layout changes: a word wider than the column would run out of it where the
    // label draws or selects through that document. Once QLabel has laid it out, it is told to
    // break such words, as the markup breaks them; true when it had to be told.
    bool breakWideWordsInOwnLayout() const;
    // Before QLabel draws its own document: lays it out first where it is due to, so that it is
    // drawn breaking wide words.
    void settleOwnLayout() const;
    struct OwnLayout {
        Measured measured;
        int alignment = 0;
        bool wordWrap = false;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool operator==(const OwnLayout &) const = default;
    };
    OwnLayout ownLayout() const;
    mutable std::optional<OwnLayout> m_ownLayoutBreaks;

    // The markup the text was made from, while it still is the label's text and its runs go into a
    // document unchanged.
    std::shared_ptr<const ReadingRichText::Markup> m_markup;
    // The markup last set, whatever its text.
    std::shared_ptr<const ReadingRichText::Markup> m_source;
    mutable QString m_markupHtml;
    mutable bool m_htmlMade = false;

    bool m_holdsText = false;
    bool m_textHeld = false; // the text is markupHtml(), not given to QLabel yet

    mutable Measured m_measured;
    mutable std::unique_ptr<QTextDocument> m_document;
    mutable Measured m_documentFor;
    // The last few widths asked for, newest first: a layout pass asks for the same ones again.
    mutable QList<std::pair<int, int>> m_heights;
};
