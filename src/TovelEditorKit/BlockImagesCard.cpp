/*
 * Turns a note's title and text into the picture of a card. The text is laid out twice: once when
 * the card is made, to fix the picture's height, and again each time the picture is painted. Both
 * go through the same layout routine with the same width, so the lines counted for the height are
 * the lines drawn. The paint closure holds its own copy of the text, fonts and colours, and so
 * depends on nothing from the call that made it.
 */
#include "TovelEditorKit/BlockImages.h"

#include "TovelEditorKit/TableGrid.h"
#include "TovelCore/Support/Regex.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <cmath>

namespace BlockImages {

namespace {

// Counts lines of the cleaned text, before wrapping; a long line may fill several on the card,
// where the height limit decides.
constexpr qsizetype excerptLines = 8;
constexpr qreal cornerRadius = 8;
constexpr qreal titleScale = 0.85;
constexpr qreal strokeAlpha = 0.35;

// The card's text as one layout: the title run over the excerpt run, each line break a forced one.
struct CardText {
    // Title, line break and excerpt in one string. `titleLength` counts the break too, so the body
    // run starts right at that index.
    QString text;
    qsizetype titleLength = 0;
    Font titleFont;
    Font bodyFont;

    // Lays the text out in `width`, keeping the lines that fit whole in `heightLimit`. Tells
    // whether any text was left over.
    void layOut(QTextLayout &layout, qreal width, qreal heightLimit, const QColor &quietInk, const QColor &bodyInk,
                bool *truncated) const
    {
        // QTextLayout breaks lines at U+2028, not at "\n". The swap is one character for one, so
        // positions in the layout are also positions in `text`, which draw() relies on.
        QString shown = text;
        shown.replace(u'\n', QChar::LineSeparator);
        layout.setText(shown);
        layout.setFont(bodyFont.qfont());
        QTextCharFormat title;
        title.setFont(titleFont.qfont());
        title.setForeground(quietInk);
        QTextCharFormat body;
        body.setFont(bodyFont.qfont());
        body.setForeground(bodyInk);
        layout.setFormats({{0, int(titleLength), title}, {int(titleLength), int(text.size() - titleLength), body}});
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.setCacheEnabled(true);
        layout.beginLayout();
        qreal y = 0;
        bool leftOver = false;
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLeadingIncluded(true);
            // Setting the width is what fills the line and gives it a height, so the test against
            // the limit can only follow it.
            line.setLineWidth(width);
            if (y + line.height() > heightLimit) {
                // Lines past the limit are not drawn; a zero width keeps them out of the way.
                line.setLineWidth(0);
                leftOver = true;
                break;
            }
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout.endLayout();
        if (truncated)
            *truncated = leftOver;
    }

    // The height of the lines that fit.
    qreal measure(qreal width, qreal heightLimit) const
    {
        // Colours do not change any metrics, so black stands in for both inks here.
        QTextLayout layout;
        layOut(layout, width, heightLimit, Qt::black, Qt::black, nullptr);
        qreal height = 0;
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            // Skips the line that layOut() gave zero width because it did not fit. Blank lines
            // have the full width and still count.
            if (line.width() > 0)
                height = std::max(height, line.y() + line.height());
        }
        return height;
    }

    // Draws the lines that fit whole. When text was left over, the last of them is held back and
    // drawn by hand with an ellipsis; if not even one line fits, nothing is drawn.
    void draw(QPainter &painter, const QRectF &rect, const QColor &quietInk, const QColor &bodyInk) const
    {
        QTextLayout layout;
        bool truncated = false;
        layOut(layout, rect.width(), rect.height(), quietInk, bodyInk, &truncated);
        int visible = 0;
        while (visible < layout.lineCount() && layout.lineAt(visible).width() > 0)
            ++visible;
        const int whole = truncated ? visible - 1 : visible;
        for (int i = 0; i < whole; ++i)
            layout.lineAt(i).draw(&painter, rect.topLeft());
        if (!truncated || visible == 0)
            return;
        // The last visible line runs into text that does not fit: it ends in an ellipsis.
        const QTextLine last = layout.lineAt(visible - 1);
        const qsizetype start = last.textStart();
        const bool inTitle = start < titleLength;
        const Font &font = inTitle ? titleFont : bodyFont;
        // The rest of the source line is taken, not just the part on this visual line, so that the
        // elision has text to cut. The added ellipsis shows even when that rest fits, as when the
        // hidden text starts on the next line.
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        const QString rest = text.mid(start, end - start) + QChar(0x2026);
        const QString elided = QFontMetricsF(font.qfont()).elidedText(rest, Qt::ElideRight, rect.width());
        painter.setFont(font.qfont());
        painter.setPen(inTitle ? quietInk : bodyInk);
        painter.drawText(QPointF(rect.left() + last.x(), rect.top() + last.y() + last.ascent()), elided);
    }
};

} // namespace

QString embedExcerpt(const QString &body)
{
    QString text = body;
    // Frontmatter is dropped only when its closing line is found. In "---\na: 1\n---\nHi" the
    // close is at 8, and 8 + 5 = 13 is where "Hi" starts.
    if (text.startsWith(u"---\n")) {
        const qsizetype close = text.indexOf(u"\n---\n", 4);
        if (close >= 0)
            text = text.mid(close + 5);
    }
    text = TableGrid::visibleText(text);
    static const Regex headingMarks(QStringLiteral("(?m)^\\s*#{1,6}\\s+"));
    static const Regex taskMarks(QStringLiteral("(?m)^(\\s*)[-*+]\\s+\\[[ xX]\\]\\s+"));
    static const Regex bulletMarks(QStringLiteral("(?m)^(\\s*)[-*+]\\s+"));
    static const Regex quoteMarks(QStringLiteral("(?m)^>\\s?"));
    text = headingMarks.replace(text, QString());
    // Tasks go before bullets: the bullet pattern also matches "- [ ] ", and would leave the
    // brackets in the text.
    text = taskMarks.replace(text, QStringLiteral("$1\u2610 "));
    text = bulletMarks.replace(text, QStringLiteral("$1\u2022 "));
    text = quoteMarks.replace(text, QString());
    text = text.split(u'\n').mid(0, excerptLines).join(u'\n');
    return text.isEmpty() ? QStringLiteral("Empty note") : text;
}

Picture embedCard(const QString &title, const QString &body, qreal width, const Font &font, const Color &ink,
                  const Color &quiet, const Color &fill)
{
    CardText card;
    card.text = title + u'\n';
    card.titleLength = card.text.size();
    card.text += embedExcerpt(body);
    card.titleFont = Font::systemFont(font.pointSize() * titleScale, QFont::DemiBold);
    card.bodyFont = font;
    // A card narrower than its two insets gets a text width of 0 instead of a negative one.
    const qreal inner = std::max<qreal>(width - 2 * cardInset, 0);
    // Rounding up leaves room for every measured line when draw() lays them out again: 57.6
    // becomes 58, the card is 82 high, and taking off the insets gives 58 back. The cap holds the
    // card to 204.
    const qreal textHeight = std::min(std::ceil(card.measure(inner, maximumTextHeight)), maximumTextHeight);
    const QSizeF size(width, textHeight + 2 * cardInset);
    return BlockPicture::fromDrawing(size, [card, ink, quiet, fill](QPainter &painter, const QRectF &rect, bool dark) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath outline;
        // A stroke 1 wide is centred on its path, so moving the path in by half of that keeps the
        // border inside the picture.
        outline.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
        painter.fillPath(outline, fill.resolved(dark));
        QColor stroke = quiet.resolved(dark);
        stroke.setAlphaF(strokeAlpha);
        painter.strokePath(outline, QPen(stroke, 1));
        const QRectF textRect(rect.left() + cardInset, rect.top() + cardInset, rect.width() - 2 * cardInset,
                              rect.height() - 2 * cardInset);
        card.draw(painter, textRect, quiet.resolved(dark), ink.resolved(dark));
    });
}

} // namespace BlockImages
