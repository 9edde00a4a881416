// The drawing passes: backgrounds, glyphs, attachments and decoration lines.
#include "TovelText/LayoutManagerPrivate.h"

#include "TovelCore/Support/TextLines.h"
#include "TovelText/SpellingUnderline.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"

#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

using namespace LayoutDetail;

// -- Drawing ----------------------------------------------------------------------------------

namespace {

// The value of a drawing attribute: the temporary attribute wins over the storage's.
AttributeValue drawingAttribute(const TextStorage &storage, const AttributedString &temporary, const QString &key, qsizetype index)
{
    // An invalid value means that the key is not set at this index, and that is what lets the
    // storage's value through.
    const AttributeValue value = temporary.attribute(key, index);
    return value.isValid() ? value : storage.attribute(key, index);
}

// Calls `body` for each piece of `range` over which neither the storage's nor the temporary value
// of `key` changes.
void enumerateDrawingAttribute(const TextStorage &storage, const AttributedString &temporary, const QString &key, TextRange range,
                               const std::function<void(const AttributeValue &, TextRange)> &body)
{
    // The outer pass cuts the range where the stored value changes, the inner one cuts each of
    // those pieces where the temporary value changes. With characters 0 to 10 stored red and a
    // temporary blue on 4 to 6, `body` gets red for 0 to 4, blue for 4 to 6 and red for 6 to 10.
    // Neighbouring pieces can therefore carry the same value.
    storage.enumerateAttribute(key, range, [&](const AttributeValue &stored, TextRange piece, bool &) {
        temporary.enumerateAttribute(key, piece, [&](const AttributeValue &transient, TextRange part, bool &) {
            body(transient.isValid() ? transient : stored, part);
        });
    });
}

// A stretch of the misspelling wave, drawn once for a colour, a line width and a pixel ratio and
// then copied under every word: stroking an antialiased zig-zag for each word on the screen cost
// more than drawing the words. A zig-zag of half-periods as wide as 2.5 line widths, centred on the
// strip's middle, over a whole number of periods.
const QImage &waveStrip(const QColor &color, qreal thickness, qreal ratio)
{
    // Each thread keeps its own strips, so no lock is needed. The returned reference points into
    // this hash: use it before the next call, which may clear or grow the hash.
    thread_local QHash<QString, QImage> strips;
    // Everything that changes the pixels must be part of the key, or a strip made for one screen's
    // pixel ratio would be reused on another. `rgba()` includes the alpha.
    const QString key = QStringLiteral("%1|%2|%3").arg(color.rgba()).arg(thickness).arg(ratio);
    const auto found = strips.constFind(key);
    if (found != strips.cend())
        return *found;
    // The cache is emptied as a whole, before the new strip goes in, so it holds at most 33 strips
    // and the one returned is still there.
    if (strips.size() > 32)
        strips.clear();
    // For a thickness of 1 the step is 2.5 and the amplitude 1. 256 / 5 rounds up to 52 periods,
    // so the strip is 260 wide and 2 + 2 + 2 = 6 high, or 520 by 12 pixels at a ratio of 2.
    const qreal step = std::max<qreal>(2, 2.5 * thickness);
    const qreal amplitude = std::max<qreal>(1, thickness);
    const int periods = std::max(1, int(std::ceil(256 / (2 * step))));
    const qreal width = periods * 2 * step;
    const qreal height = 2 * amplitude + 2 * thickness + 2;
    QImage strip(QSize(int(std::ceil(width * ratio)), int(std::ceil(height * ratio))), QImage::Format_ARGB32_Premultiplied);
    strip.setDevicePixelRatio(ratio);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(color, thickness, Qt::SolidLine, Qt::FlatCap));
    const qreal middle = height / 2;
    QPainterPath path(QPointF(0, middle));
    bool up = true;
    for (int half = 1; half <= 2 * periods; ++half, up = !up)
        path.lineTo(half * step, middle + (up ? -amplitude : amplitude));
    painter.drawPath(path);
    // The painter has to let go of the image before `strip` is replaced by its copy below.
    painter.end();
    // The image's own width in pixels is what its users step by.
    strip = strip.copy(0, 0, int(std::floor(width * ratio)), strip.height());
    strip.setDevicePixelRatio(ratio);
    return *strips.insert(key, strip);
}

} // namespace

// Fills the background colours line by line, cutting each line into pieces of one colour. It has
// to run before drawGlyphsForGlyphRange for the same area, since an opaque fill would cover glyphs
// already painted.
void LayoutManager::drawBackgroundForGlyphRange(QPainter &painter, TextRange glyphRange, QPointF origin)
{
    if (!m_textStorage)
        return;
    // Colours resolved while drawing (dynamic ones included) follow this manager's appearance.
    const Color::DrawingAppearance appearance(m_darkAppearance);
    const TextRange range = glyphRange.clamped(numberOfGlyphs());
    enumerateLineFragmentsForGlyphRange(range, [&](QRectF, QRectF usedRect, TextContainer *, TextRange lineGlyphs, bool &) {
        // A line without any glyph in the range yields an empty piece instead of an empty
        // optional.
        const TextRange visible = lineGlyphs.intersection(range).value_or(TextRange{});
        enumerateDrawingAttribute(*m_textStorage, m_temporary, TextAttribute::backgroundColor, visible,
                                  [&](const AttributeValue &value, TextRange piece) {
                                      const Color *color = value.get<Color>();
                                      if (!color)
                                          return;
                                      // The glyphs give only the horizontal extent of the box. Its
                                      // top and height come from the line's used rectangle, so
                                      // pieces in different fonts on one line are filled equally
                                      // high.
                                      QRectF box = boundingRectForGlyphRange(piece, m_textContainer);
                                      if (box.width() <= 0)
                                          return;
                                      // The order matters: `setTop` keeps the bottom edge and so
                                      // changes the height, which the next call then sets.
                                      box.setTop(usedRect.top());
                                      box.setHeight(usedRect.height());
                                      fillBackgroundRectArray(painter, {box.translated(origin)}, piece, resolvedColor(*color));
                                  });
    });
}

// A link colour changes no glyph's size, so the text is redisplayed but not laid out again. An
// empty optional turns link colouring off, and links are then drawn in their own foreground
// colour.
void LayoutManager::setLinkForegroundColor(const std::optional<Color> &color)
{
    m_linkForeground = color;
    if (m_textStorage)
        invalidateDisplayForCharacterRange({0, m_textStorage->length()});
}

// The rectangles arrive already moved by the drawing origin and the colour already resolved. The
// character range is not used here.
void LayoutManager::fillBackgroundRectArray(QPainter &painter, const QList<QRectF> &rects, TextRange, const QColor &color)
{
    for (const QRectF &rect : rects)
        painter.fillRect(rect, color);
}

// Walks the paragraphs of the range and their lines, finishing one line before the next: glyphs
// first, then attachment images, underlines, strikethroughs and spelling marks, each over the ones
// before.
void LayoutManager::drawGlyphsForGlyphRange(QPainter &painter, TextRange glyphRange, QPointF origin)
{
    // The paragraph lookups below need at least one paragraph.
    if (!m_textStorage || d->paragraphs.empty())
        return;
    const Color::DrawingAppearance appearance(m_darkAppearance);
    const TextRange range = glyphRange.clamped(numberOfGlyphs());
    // `last` is inclusive: a range at 10 of length 5 ends at 14. An empty range looks up its own
    // location, and its lines are then skipped because nothing of them is visible.
    const qsizetype last = range.isEmpty() ? range.location : range.end() - 1;
    const qsizetype firstParagraph = d->paragraphOf(range.location);
    const qsizetype lastParagraph = d->paragraphOf(last);
    for (qsizetype paragraph = firstParagraph; paragraph <= lastParagraph; ++paragraph) {
        // Ask for the layout before reading the paragraph's top: an invalid paragraph is laid out
        // here together with some of its neighbours, and measured heights above it may replace
        // estimates and move it.
        const ParagraphLayout &pl = paragraphLayout(paragraph);
        const qsizetype start = d->start(paragraph);
        const qreal top = d->top(paragraph);
        for (const Line &l : pl.lines) {
            // Lines store glyph offsets from their paragraph's start. In a paragraph starting at
            // 100, a line from 20 to 35 covers 120 to 135 of the text.
            const TextRange lineGlyphs = TextRange::fromBounds(start + l.glyphStart, start + l.glyphEnd);
            const auto visible = lineGlyphs.intersection(range);
            if (!visible || visible->isEmpty() || pl.collapsed)
                continue;
            const QTextLine ql = pl.qtLine(l);
            // Taking off `qtAscent` puts Qt's baseline on the fragment's own: with a baseline
            // offset of 14 and an ascent of 11 the origin lies 3 below the line's top, and 3 + 11
            // is 14 again.
            const QPointF lineOrigin = origin + QPointF(0, top + l.rect.y() + l.baselineOffset - l.qtAscent);
            const auto drawPiece = [&](const Color *color, TextRange piece) {
                // Qt's line is addressed by display positions, not by character offsets, so both
                // ends are mapped. A piece whose ends map to the same position has nothing to
                // draw.
                const int from = pl.displayPosition(piece.location - start);
                const int to = pl.displayPosition(piece.end() - start);
                if (to <= from)
                    return;
                painter.setPen(resolvedColor(color ? *color : m_defaultForegroundColor));
                for (const QGlyphRun &run : ql.glyphRuns(from, to - from))
                    painter.drawGlyphRun(lineOrigin, run);
            };
            enumerateDrawingAttribute(*m_textStorage, m_temporary, TextAttribute::foregroundColor, *visible,
                                      [&](const AttributeValue &value, TextRange piece) {
                                          if (!m_linkForeground) {
                                              drawPiece(value.get<Color>(), piece);
                                              return;
                                          }
                                          // Links take the link colour unless a temporary colour is set.
                                          m_textStorage->enumerateAttribute(TextAttribute::link, piece, [&](const AttributeValue &link, TextRange part, bool &) {
                                              // Looking at the first character is enough, because
                                              // the enclosing enumeration already cut the piece
                                              // where the temporary foreground changes.
                                              const bool temporary = m_temporary.attribute(TextAttribute::foregroundColor, part.location).isValid();
                                              drawPiece(link.isValid() && !temporary ? &*m_linkForeground : value.get<Color>(), part);
                                          });
                                      });
            for (const Anchor &a : pl.anchors) {
                if (!a.attachment || !visible->contains(start + a.character))
                    continue;
                // `cursorToX` takes a pointer and may move the position to a valid cursor
                // position, hence the local copy.
                int position = a.displayPosition;
                const qreal x = ql.cursorToX(&position);
                // The image stands on the baseline: with a baseline offset of 14 and a height of
                // 10, it reaches from 4 to 14 below the line's top.
                const QRectF target(origin.x() + x, origin.y() + top + l.rect.y() + l.baselineOffset - a.height, a.width, a.height);
                painter.drawImage(target, a.image);
            }
            // Container coordinates without the drawing origin, which the decoration methods add
            // themselves. Adding it here too would shift the lines twice.
            const QRectF lineRect = l.rect.translated(0, top);
            const qreal baseline = l.baselineOffset;
            for (const QString &key : {TextAttribute::underlineStyle, TextAttribute::strikethroughStyle}) {
                enumerateDrawingAttribute(*m_textStorage, m_temporary, key, *visible, [&](const AttributeValue &value, TextRange piece) {
                    const double *style = value.get<double>();
                    if (!style || int(*style) == UnderlineStyle::none)
                        return;
                    if (key == TextAttribute::underlineStyle)
                        drawUnderlineForGlyphRange(painter, piece, int(*style), baseline, lineRect, lineGlyphs, origin);
                    else
                        drawStrikethroughForGlyphRange(painter, piece, int(*style), baseline, lineRect, lineGlyphs, origin);
                });
            }
            // Misspellings last: the squiggle stays visible under any other underline.
            m_temporary.enumerateAttribute(TextAttribute::spellingUnderlineStyle, *visible, [&](const AttributeValue &value, TextRange piece, bool &) {
                // Spelling marks are read from the temporary attributes alone, never from the
                // storage.
                const double *style = value.get<double>();
                const TextRange word = withoutTrailingLineSeparators(piece);
                // A missing or `none` style gives an empty box, so the width test below returns
                // before `style` is dereferenced.
                const QRectF box = style && int(*style) != UnderlineStyle::none ? boundingRectForGlyphRange(word, m_textContainer) : QRectF();
                if (box.width() <= 0)
                    return;
                const QFontMetricsF metrics = fontAt(word.location).metrics();
                // Without a spelling colour of its own the mark takes the default foreground, not
                // the colour of the word.
                const AttributeValue colour = m_temporary.attribute(TextAttribute::spellingUnderlineColor, word.location);
                const qreal y = origin.y() + lineRect.y() + baseline + metrics.underlinePos();
                drawDecorationLine(painter, int(*style), origin.x() + box.left(), origin.x() + box.right(), y, metrics.lineWidth(),
                                   resolvedColor(colour.get<Color>() ? *colour.get<Color>() : m_defaultForegroundColor));
            });
        }
    }
}

// Line separators carry no underline or strikethrough.
TextRange LayoutManager::withoutTrailingLineSeparators(TextRange range) const
{
    // The length is tested first, so that a range made up entirely of separators ends as an empty
    // one at the same location. The storage must be set.
    while (range.length > 0 && TextLines::isLineSeparator(m_textStorage->string().at(range.end() - 1)))
        --range.length;
    return range;
}

// Draws one line under the whole piece, placed and sized by the font of its first character.
// `lineFragmentRect` is in container coordinates and the baseline offset counts from its top:
// origin 10, line top 40, baseline 14 and an underline position of 2 give y = 66.
void LayoutManager::drawUnderlineForGlyphRange(QPainter &painter, TextRange glyphRange, int underlineType, qreal baselineOffset,
                                               QRectF lineFragmentRect, TextRange, QPointF containerOrigin)
{
    const TextRange range = withoutTrailingLineSeparators(glyphRange);
    const QRectF box = boundingRectForGlyphRange(range, m_textContainer);
    if (box.width() <= 0)
        return;
    const Font font = fontAt(range.location);
    const QFontMetricsF metrics = font.metrics();
    const AttributeValue colorValue = drawingAttribute(*m_textStorage, m_temporary, TextAttribute::underlineColor, range.location);
    const AttributeValue foreground = drawingAttribute(*m_textStorage, m_temporary, TextAttribute::foregroundColor, range.location);
    // The underline's own colour comes first, then the text colour, then the default foreground.
    const Color *color = colorValue.get<Color>() ? colorValue.get<Color>() : foreground.get<Color>();
    const qreal y = containerOrigin.y() + lineFragmentRect.y() + baselineOffset + metrics.underlinePos();
    drawDecorationLine(painter, underlineType, containerOrigin.x() + box.left(), containerOrigin.x() + box.right(), y,
                       metrics.lineWidth(), resolvedColor(color ? *color : m_defaultForegroundColor));
}

// Works like drawUnderlineForGlyphRange, with the strikethrough's own colour tried first.
void LayoutManager::drawStrikethroughForGlyphRange(QPainter &painter, TextRange glyphRange, int strikethroughType, qreal baselineOffset,
                                                   QRectF lineFragmentRect, TextRange, QPointF containerOrigin)
{
    const TextRange range = withoutTrailingLineSeparators(glyphRange);
    const QRectF box = boundingRectForGlyphRange(range, m_textContainer);
    if (box.width() <= 0)
        return;
    const QFontMetricsF metrics = fontAt(range.location).metrics();
    const AttributeValue colorValue = drawingAttribute(*m_textStorage, m_temporary, TextAttribute::strikethroughColor, range.location);
    const AttributeValue foreground = drawingAttribute(*m_textStorage, m_temporary, TextAttribute::foregroundColor, range.location);
    const Color *color = colorValue.get<Color>() ? colorValue.get<Color>() : foreground.get<Color>();
    // `strikeOutPos` is measured upwards from the baseline, so it is subtracted where the
    // underline position is added.
    const qreal y = containerOrigin.y() + lineFragmentRect.y() + baselineOffset - metrics.strikeOutPos();
    drawDecorationLine(painter, strikethroughType, containerOrigin.x() + box.left(), containerOrigin.x() + box.right(), y,
                       metrics.lineWidth(), resolvedColor(color ? *color : m_defaultForegroundColor));
}

void LayoutManager::drawDecorationLine(QPainter &painter, int style, qreal x1, qreal x2, qreal y, qreal thickness, const QColor &color)
{
    if (x2 <= x1)
        return;
    // Any style with the thick bit (thick, or single and thick) draws thick.
    const qreal width = (style & UnderlineStyle::thick) ? 2 * thickness : thickness;
    // The pen and the antialiasing hint set here must not leak into the next glyphs, so both ways
    // out below restore the painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(color, width, Qt::SolidLine, Qt::FlatCap);
    if (style & UnderlineStyle::patternWave) {
        // The strip starts at the wave's start, so copies of it laid end to end, a whole number of
        // periods apart, continue the wave.
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
        const QImage &strip = waveStrip(color, thickness, ratio);
        // The strip's size is in device pixels while the painter works in logical units: 520
        // pixels at a ratio of 2 cover 260.
        const qreal stripWidth = strip.width() / ratio;
        const qreal stripHeight = strip.height() / ratio;
        for (qreal x = x1; x < x2; x += stripWidth) {
            // The last copy is cut to the space left. For 600 units and a strip of 260, copies
            // start at 0, 260 and 520, and the last is 80 wide, taken from the first 160 pixels at
            // a ratio of 2.
            const qreal width = std::min(stripWidth, x2 - x);
            painter.drawImage(QRectF(x, y - stripHeight / 2, width, stripHeight), strip, QRectF(0, 0, width * ratio, strip.height()));
        }
        painter.restore();
        return;
    }
    // The dot bit is tested first, so a style with both the dot and the dash bit is dotted.
    if (style & UnderlineStyle::patternDot)
        pen.setStyle(Qt::DotLine);
    else if (style & UnderlineStyle::patternDash)
        pen.setStyle(Qt::DashLine);
    painter.setPen(pen);
    painter.drawLine(QPointF(x1, y), QPointF(x2, y));
    // Only the low byte is compared, so bits above it do not stop a double line from matching. At
    // a width of 1 the lines are centred 2 apart, which leaves a gap of 1.
    if ((style & 0xFF) == UnderlineStyle::doubleLine)
        painter.drawLine(QPointF(x1, y + 2 * width), QPointF(x2, y + 2 * width));
    painter.restore();
}
