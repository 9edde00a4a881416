/*
 * Lays out attributed text in a fixed box once, so that it can be painted repeatedly without new
 * layout. The constructor first shortens truncating paragraphs, then lets the layout manager wrap
 * the result and counts the lines that fit the height. Lines shown whole stay with the layout
 * manager; if text remains below them, the last fitting line is rebuilt as a separate tail ending
 * in an ellipsis. draw() paints these two parts, and the storage, manager and container live as
 * long as the block because later drawing still needs them.
 */
#include "Shared/CanvasBoardKit/CanvasTextBlock.h"

#include "TovelText/LayoutManager.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

Font fontAt(const AttributedString &text, qsizetype index, const Font &fallback)
{
    return text.attribute(TextAttribute::font, index).font().value_or(fallback);
}

LineBreakMode breakModeAt(const AttributedString &text, qsizetype index)
{
    // The style at the paragraph's first character decides for the whole paragraph; text without a
    // paragraph style wraps by word.
    const std::optional<ParagraphStyle> style = text.attribute(TextAttribute::paragraphStyle, index).paragraphStyle();
    return style ? style->lineBreakMode : LineBreakMode::wordWrapping;
}

Qt::TextElideMode elideMode(LineBreakMode mode)
{
    return mode == LineBreakMode::truncatingMiddle ? Qt::ElideMiddle : Qt::ElideRight;
}

// Truncating paragraphs shortened to one line of `width`; the layout then wraps everything by word.
AttributedString oneLineParagraphs(const AttributedString &text, qreal width, const Font &fallback)
{
    AttributedString result = text;
    const QString &string = text.string();
    // Paragraphs are handled from last to first. Shortening one moves only the text after it, so
    // positions taken from the unchanged original still fit the result for all paragraphs yet to
    // come.
    qsizetype end = string.size();
    for (;;) {
        // With end at 0 the start position would be -1, which Qt takes as the last character, and
        // the walk would begin again instead of stopping.
        const qsizetype breakBefore = end > 0 ? string.lastIndexOf(u'\n', end - 1) : -1;
        const qsizetype start = breakBefore + 1;
        const qsizetype length = end - start;
        if (length > 0) {
            const LineBreakMode mode = breakModeAt(text, start);
            if (mode != LineBreakMode::wordWrapping) {
                const QString paragraph = string.mid(start, length);
                // The whole paragraph is measured in the font of its first character, even when
                // later characters use another.
                const QFontMetricsF metrics(fontAt(text, start, fallback).qfont());
                if (metrics.horizontalAdvance(paragraph) > width)
                    result.replaceCharacters({start, length}, metrics.elidedText(paragraph, elideMode(mode), width));
            }
        }
        if (breakBefore < 0)
            break;
        end = breakBefore;
    }
    return result;
}

} // namespace

CanvasTextBlock::CanvasTextBlock(const AttributedString &text, const QSizeF &size, bool dark, const Font &defaultFont)
    : m_size(size), m_storage(std::make_unique<TextStorage>()), m_manager(std::make_unique<LayoutManager>()),
      m_container(std::make_unique<TextContainer>(QSizeF(std::max(size.width(), 1.0), TextContainer::unboundedHeight)))
{
    // Written as negated comparisons so that a NaN size is refused too. The block then stays
    // empty: no lines, zero height, and draw() paints nothing. The container is built before this
    // check, which is why its width is raised to at least 1 above.
    if (text.length() == 0 || !(size.width() > 0) || !(size.height() > 0))
        return;
    m_container->setLineFragmentPadding(0);
    m_manager->addTextContainer(m_container.get());
    m_manager->setDefaultFont(defaultFont);
    m_manager->setDarkAppearance(dark);
    m_storage->addLayoutManager(m_manager.get());
    // The truncated copy is what gets laid out, so all ranges from here on index into it and not
    // into the text passed in.
    const AttributedString laid = oneLineParagraphs(text, size.width(), defaultFont);
    m_storage->setAttributedString(laid);
    const qsizetype glyphs = m_manager->numberOfGlyphs();
    if (glyphs == 0)
        return;
    // Glyph and character positions are used interchangeably here and below, which relies on the
    // layout manager counting them alike.
    m_manager->ensureLayoutForCharacterRange({0, glyphs});

    struct Line {
        QRectF rect;
        TextRange range;
    };
    QList<Line> lines;
    m_manager->enumerateLineFragmentsForGlyphRange({0, glyphs}, [&](QRectF rect, QRectF, TextContainer *,
                                                                    TextRange range, bool &) {
        // A fragment with the same range as the one before it belongs to a line already listed and
        // would otherwise count twice against the height.
        if (lines.isEmpty() || lines.last().range != range)
            lines.append({rect, range});
    });
    qsizetype fitting = 0;
    // The half unit of tolerance keeps a line whose bottom passes the box only through rounding.
    while (fitting < lines.size() && lines[fitting].rect.bottom() <= size.height() + 0.5)
        ++fitting;
    if (fitting == 0)
        return;
    const QString &string = laid.string();
    const auto lineText = [&](TextRange range) {
        QString piece = string.mid(range.location, range.length);
        while (piece.endsWith(u'\n'))
            piece.chop(1);
        return piece;
    };
    m_usedHeight = lines[fitting - 1].rect.bottom();
    const bool remains = fitting < lines.size();
    // With five lines of which three fit, two are drawn whole and the third becomes the tail. If
    // all five fit, all are whole and no tail is made.
    const qsizetype whole = remains ? fitting - 1 : fitting;
    for (qsizetype i = 0; i < whole; ++i)
        m_shownLines.append(lineText(lines[i].range));
    m_shownEnd = whole > 0 ? lines[whole - 1].range.end() : 0;
    if (!remains)
        return;

    // The last line that fits carries on with the rest of its paragraph and is shortened to the width.
    const Line &last = lines[fitting - 1];
    qsizetype paragraphEnd = string.indexOf(u'\n', last.range.location);
    if (paragraphEnd < 0)
        paragraphEnd = string.size();
    // The rest of the paragraph is taken, not just the wrapped line, so that the shortened line
    // can fill the width up to its ellipsis.
    QString rest = string.mid(last.range.location, paragraphEnd - last.range.location);
    const Font font = fontAt(laid, last.range.location, defaultFont);
    const QFontMetricsF metrics(font.qfont());
    // Text continues below, so the line always ends in an ellipsis.
    const QString shown = metrics.elidedText(rest + u'\u2026', elideMode(breakModeAt(laid, last.range.location)),
                                             size.width());
    const std::optional<Color> colour = laid.attribute(TextAttribute::foregroundColor, last.range.location).color();
    // The tail is drawn with drawText, which places text by its baseline, so the line's top is
    // moved down by the layout's own baseline offset.
    const qreal baseline = m_manager->baselineOffsetForGlyph(last.range.location);
    m_tail = Tail{shown, font.qfont(), (colour ? *colour : m_manager->defaultForegroundColor()).resolved(dark),
                  QPointF(0, last.rect.top() + baseline)};
    m_shownLines.append(shown);
}

CanvasTextBlock::~CanvasTextBlock() = default;

void CanvasTextBlock::draw(QPainter &painter, const QPointF &topLeft) const
{
    // Zero means that no line is shown whole; the tail may still be drawn alone when only one line
    // fits.
    if (m_shownEnd > 0)
        m_manager->drawGlyphsForGlyphRange(painter, {0, m_shownEnd}, topLeft);
    if (m_tail) {
        painter.save();
        painter.setFont(m_tail->font);
        painter.setPen(m_tail->colour);
        painter.drawText(topLeft + m_tail->baseline, m_tail->text);
        painter.restore();
    }
}

QStringList CanvasTextBlock::lines() const
{
    return m_shownLines;
}

void CanvasTextBlock::draw(QPainter &painter, const AttributedString &text, const QRectF &rect, bool dark,
                           const Font &defaultFont)
{
    CanvasTextBlock(text, rect.size(), dark, defaultFont).draw(painter, rect.topLeft());
}
