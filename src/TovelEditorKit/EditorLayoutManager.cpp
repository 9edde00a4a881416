/*
 * Paints decorations by walking the attribute runs under the glyphs being drawn and handing each
 * unfolded piece to the painter its key has in a table. Block and inline fills come first when
 * they are switched on, then the base class's background, then the table's painters in order, so
 * what comes later lies on top. Characters and glyphs are numbered separately, so a painter turns
 * its character run into glyphs before it asks for line rectangles. Those are in container
 * coordinates, and the origin is added to reach the painter's.
 */
#include "TovelEditorKit/EditorLayoutManager.h"
#include "TovelEditorKit/BlockPicture.h"
#include "TovelEditorKit/EditorAttributes.h"
#include "TovelEditorKit/TableRowGeometry.h"

#include "Shared/Themes/SystemColors.h"
#include "TovelCore/Support/TextLines.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"

#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <cmath>
#include <limits>

namespace {

// The range covers line feed, vertical tab, form feed and carriage return; the single values are
// next line, line separator and paragraph separator.
bool isNewline(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

void fillRounded(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, color);
}

} // namespace

EditorLayoutManager::EditorLayoutManager(QObject *parent) : LayoutManager(parent) {}

// The storage is used unchecked, so call this only once there is known to be text. The fallback
// size counts only where the character has no font of its own.
Font EditorLayoutManager::fontAtRun(qsizetype character, qreal fallbackSize) const
{
    return textStorage()->attribute(TextAttribute::font, character).font().value_or(Font::systemFont(fallbackSize));
}

qreal EditorLayoutManager::padding() const { return textContainer() ? textContainer()->lineFragmentPadding() : 0; }

// An index outside the text, or a missing storage, counts as not folded.
bool EditorLayoutManager::isFolded(qsizetype character) const
{
    const TextStorage *storage = textStorage();
    return storage && character >= 0 && character < storage->length() && storage->attribute(EditorAttribute::foldedBody, character).isValid();
}

// Splits a run at its folds and keeps the pieces between them: a run over 10 to 30 with a fold
// over 15 to 25 gives 10 to 15 and 25 to 30. A run folded throughout gives an empty list, so
// nothing is drawn for it.
QList<TextRange> EditorLayoutManager::withoutFolds(TextRange run) const
{
    QList<TextRange> pieces;
    textStorage()->enumerateAttribute(EditorAttribute::foldedBody, run, [&](const AttributeValue &value, TextRange piece, bool &) {
        if (!value.isValid() && piece.length > 0)
            pieces.append(piece);
    });
    return pieces;
}

qsizetype EditorLayoutManager::firstLaidOutGlyph(qsizetype characterIndex)
{
    const TextStorage *storage = textStorage();
    if (!storage || storage->length() == 0)
        return 0;
    // An index at or past the end is moved to the last character: 40 in a text of 40 becomes 39.
    const qsizetype character = std::clamp<qsizetype>(characterIndex, 0, storage->length() - 1);
    const TextRange paragraph = glyphRangeForCharacterRange(TextLines::paragraphRange(storage->string(), character));
    qsizetype glyph = glyphIndexForCharacter(character);
    // The walk stops on the paragraph's last glyph and does not run into the next one: if glyphs
    // 10 to 14 are all null, the result is 14.
    while (glyph + 1 < paragraph.end() && isNullGlyph(glyph))
        ++glyph;
    return glyph;
}

void EditorLayoutManager::drawBackgroundForGlyphRange(QPainter &painter, TextRange glyphRange, QPointF origin)
{
    if (m_paintsCodeBackgrounds) {
        drawBlockBackgrounds(painter, glyphRange, origin);
        drawInlineBackgrounds(painter, glyphRange, origin);
    }
    // This has to stay between the two steps: whatever the base class paints here covers the fills
    // above and lies under the decorations below.
    LayoutManager::drawBackgroundForGlyphRange(painter, glyphRange, origin);
    TextStorage *storage = textStorage();
    if (!storage || storage->length() == 0)
        return;
    // The object lives until the method returns, so it spans all the painters called below. The
    // two fill passes have already run by now and create their own.
    const Color::DrawingAppearance appearance(darkAppearance());
    const TextRange characters = characterRangeForGlyphRange(glyphRange).clamped(storage->length());
    if (characters.isEmpty())
        return;
    using Painter = void (EditorLayoutManager::*)(QPainter &, const AttributeValue &, TextRange, QPointF);
    using namespace EditorAttribute;
    // The order is the stacking order. A null painter marks a key whose value is a string to be
    // written out: drawLabel serves them all and is told the key, because position and colour
    // depend on it. A new key with its own shape needs a method here, a new text key a branch in
    // drawLabel.
    const std::pair<const QString *, Painter> painters[] = {
        {&tovelQuoteBar, &EditorLayoutManager::drawQuoteBar},
        {&tovelSceneBreakGlyph, &EditorLayoutManager::drawSceneBreak},
        {&tovelFootnoteReferenceGlyph, nullptr},
        {&tovelTableRow, &EditorLayoutManager::drawTableRow},
        {&tovelBlockImage, &EditorLayoutManager::drawBlockImage},
        {&tovelThematicRule, &EditorLayoutManager::drawThematicRule},
        {&tovelEmptyBlockPlaceholder, nullptr},
        {&tovelNotesSummary, nullptr},
        {&tovelFootnoteRule, &EditorLayoutManager::drawFootnoteRule},
        {&tovelCalloutGlyph, nullptr},
        {&tovelListGlyph, nullptr},
    };
    for (const auto &[key, paint] : painters) {
        storage->enumerateAttribute(*key, characters, [&](const AttributeValue &value, TextRange run, bool &) {
            if (!value.isValid() || run.length <= 0)
                return;
            for (const TextRange piece : withoutFolds(run)) {
                // Painters set pen and font freely; saving around each piece keeps those settings
                // from reaching the next one.
                painter.save();
                if (paint)
                    (this->*paint)(painter, value, piece, origin);
                else
                    drawLabel(painter, *key, value, piece, origin);
                painter.restore();
            }
        });
    }
}

// Paints one full-width rounded box for each block that has a run in the range. Each block is
// widened to its full extent first, so a partial repaint gives the same box, with the same
// corners, as a full one.
void EditorLayoutManager::drawBlockBackgrounds(QPainter &painter, TextRange glyphRange, QPointF origin)
{
    TextStorage *storage = textStorage();
    TextContainer *container = textContainer();
    if (!storage || !container || storage->length() == 0)
        return;
    const Color::DrawingAppearance appearance(darkAppearance());
    const QString &text = storage->string();
    const TextRange whole{0, storage->length()};
    QSet<qsizetype> painted;
    // The runs come in order: those inside the block just met belong to it, and finding a block's
    // whole extent walks all of its runs.
    qsizetype blockEnd = -1;
    const TextRange characters = characterRangeForGlyphRange(glyphRange).clamped(storage->length());
    storage->enumerateAttribute(EditorAttribute::tovelBlockBackground, characters, [&](const AttributeValue &value, TextRange run, bool &) {
        // Text outside blocks stretches far: finding its whole extent would walk most of the note.
        if (run.length <= 0 || run.location < blockEnd || !value.color())
            return;
        // The whole block, even when only part of it is being drawn.
        TextRange block;
        // Asking with the whole text as the limit gives the full extent of this value, which may
        // begin before the run and end after it. Only the block's first character is tested for a
        // fold.
        const std::optional<Color> color = storage->attribute(EditorAttribute::tovelBlockBackground, run.location, &block, whole).color();
        blockEnd = block.end();
        if (!color || block.length <= 0 || painted.contains(block.location) || isFolded(block.location))
            return;
        painted.insert(block.location);
        // Closing line breaks are trimmed so the box ends with the last line of text: "code"
        // followed by two breaks shrinks from 6 characters to 4. A block made of line breaks alone
        // shrinks to nothing and gets no box.
        while (block.length > 0 && !text.at(block.end() - 1).isSurrogate() && isNewline(text.at(block.end() - 1)))
            --block.length;
        if (block.length <= 0)
            return;
        TextRange glyphs = glyphRangeForCharacterRange(block);
        bool beganHidden = false;
        // If the block opens with hidden marks, measuring starts at its first visible glyph. When
        // all its glyphs are hidden the loop finds none and the range stays as it was.
        if (isNullGlyph(glyphs.location)) {
            beganHidden = true;
            for (qsizetype g = glyphs.location; g < glyphs.end(); ++g) {
                if (!isNullGlyph(g)) {
                    glyphs = TextRange::fromBounds(g, glyphs.end());
                    break;
                }
            }
        }
        const QRectF bounds = boundingRectForGlyphRange(glyphs, container);
        qreal height = bounds.height();
        // A block hidden at both its beginning and its end gets one more line of height, measured
        // where the range now begins: bounds 40 high with a first line of 20 give 60.
        if (beganHidden && isNullGlyph(glyphs.end() - 1))
            height += lineFragmentRectForGlyph(glyphs.location).height();
        // Width comes from the container and not from the text. In a container 600 wide, a block
        // at y 100 and 40 high is painted from x 1 to 599 and from y 97 to 143.
        const QRectF rect = QRectF(0, bounds.y(), container->width(), height).translated(origin).adjusted(1, -3, -1, 3);
        fillRounded(painter, rect, 6, resolvedColor(*color));
    });
}

// Paints a rounded fill behind each line's share of a run, so a run that wraps over two lines gets
// two separate boxes, each with its own corners.
void EditorLayoutManager::drawInlineBackgrounds(QPainter &painter, TextRange glyphRange, QPointF origin)
{
    TextStorage *storage = textStorage();
    TextContainer *container = textContainer();
    if (!storage || !container || storage->length() == 0)
        return;
    const Color::DrawingAppearance appearance(darkAppearance());
    const TextRange whole{0, storage->length()};
    QSet<qsizetype> painted;
    const TextRange characters = characterRangeForGlyphRange(glyphRange).clamped(storage->length());
    storage->enumerateAttribute(EditorAttribute::tovelInlineBackground, characters, [&](const AttributeValue &value, TextRange piece, bool &) {
        if (piece.length <= 0 || !value.color())
            return;
        TextRange run;
        const std::optional<Color> color = storage->attribute(EditorAttribute::tovelInlineBackground, piece.location, &run, whole).color();
        if (!color || run.length <= 0 || painted.contains(run.location) || isFolded(run.location))
            return;
        // Several pieces in the range can widen to the same run. Remembering where it starts keeps
        // a translucent fill from being laid twice and coming out darker.
        painted.insert(run.location);
        // The font at the run's first character sets the height for the whole run, even if the
        // font changes further on.
        const Font font = fontAtRun(run.location, Font::systemFontSize());
        const TextRange glyphs = glyphRangeForCharacterRange(run);
        if (glyphs.length <= 0)
            return;
        const QColor fill = resolvedColor(*color);
        enumerateLineFragmentsForGlyphRange(glyphs, [&](QRectF fragment, QRectF, TextContainer *, TextRange lineGlyphs, bool &) {
            const std::optional<TextRange> shared = lineGlyphs.intersection(glyphs);
            if (!shared || shared->length <= 0)
                return;
            const QRectF bounds = boundingRectForGlyphRange(*shared, container);
            const qreal width = bounds.right() - bounds.left();
            // The negated test also turns away a width that is not a number.
            if (!(width > 0))
                return;
            // The height comes from the font and not from the line, so extra line spacing does not
            // stretch the box. The descender is taken as negative: with the baseline at 50,
            // ascender 12 and descender -3, the box goes from 37 to 54.
            const QRectF rect(bounds.left() - 3, fragment.top() + locationForGlyph(shared->location).y() - font.ascender() - 1, width + 6,
                              font.ascender() - font.descender() + 2);
            fillRounded(painter, rect.translated(origin), 4, fill);
        });
    });
}

// Draws one unbroken bar for the whole run: the lines are measured first and the bar is painted
// once at the end.
void EditorLayoutManager::drawQuoteBar(QPainter &painter, const AttributeValue &value, TextRange run, QPointF origin)
{
    const std::optional<Color> color = value.color();
    if (!color)
        return;
    const TextStorage &storage = *textStorage();
    const TextRange glyphs = glyphRangeForCharacterRange(run);
    // The extremes are set the wrong way round on purpose, so a run in which no line counts leaves
    // bottom below top and is dropped by the test after the loop.
    qreal top = std::numeric_limits<qreal>::max();
    qreal bottom = -std::numeric_limits<qreal>::max();
    qreal x = 0;
    enumerateLineFragmentsForGlyphRange(glyphs, [&](QRectF fragment, QRectF used, TextContainer *, TextRange lineGlyphs, bool &) {
        const std::optional<TextRange> shared = lineGlyphs.intersection(glyphs);
        if (!shared)
            return;
        // A line counts as soon as one visible glyph other than a line feed is found on it. Blank
        // or hidden lines at either end therefore do not lengthen the bar, while those between
        // counted lines are spanned.
        for (qsizetype g = shared->location; g < shared->end(); ++g) {
            const qsizetype c = characterIndexForGlyph(g);
            if (isNullGlyph(g) || c >= storage.length() || storage.string().at(c) == u'\n')
                continue;
            top = std::min(top, fragment.top());
            // The top uses the full line rectangle but the bottom only the used one, so space
            // below the used part of the last line is left out.
            bottom = std::max(bottom, used.bottom());
            x = fragment.left();
            break;
        }
    });
    if (!(bottom > top))
        return;
    // The bar's own indent wins, then the paragraph's head indent, then 16, which puts the bar at
    // the line's left edge.
    qreal indent = 16;
    if (const std::optional<double> barIndent = storage.attribute(EditorAttribute::tovelQuoteBarIndent, run.location).number())
        indent = *barIndent;
    else if (const std::optional<ParagraphStyle> style = storage.attribute(TextAttribute::paragraphStyle, run.location).paragraphStyle())
        indent = style->headIndent;
    // The bar stands 16 to the left of the indent: 40 gives 24, while 10 gives 0 because the bar
    // may not leave the line's left edge.
    const qreal offset = std::max<qreal>(indent - 16, 0);
    // Two units are left free at each end: a stretch from 100 to 160 is painted from 102 to 158.
    painter.fillRect(QRectF(x + offset, top + 2, 1, bottom - top - 4).translated(origin), resolvedColor(*color));
}

void EditorLayoutManager::drawSceneBreak(QPainter &painter, const AttributeValue &value, TextRange run, QPointF origin)
{
    const std::optional<Color> color = value.color();
    if (!color)
        return;
    // The line holding the run's last character is the one the ornament is centred on, in both
    // directions.
    const QRectF fragment = lineFragmentRectForGlyph(glyphIndexForCharacter(run.end() - 1));
    const Font base = fontAtRun(run.location, Font::systemFontSize());
    const Font font = base.withSize(base.pointSize() * 0.75);
    const QString ornament = QStringLiteral("*  *  *");
    const QFontMetricsF metrics = font.metrics();
    const QPointF topLeft(fragment.center().x() - font.width(ornament) / 2, fragment.center().y() - metrics.height() / 2);
    painter.setFont(font.qfont());
    painter.setPen(resolvedColor(*color));
    // drawText places text by its baseline, so the ascender is added to the top worked out above.
    painter.drawText(topLeft + origin + QPointF(0, font.ascender()), ornament);
}

// Writes the attribute's string in place of hidden or missing text. Callout titles and list marks
// hang to the left of the first line's indent; the other labels start at the glyph itself. All
// share the glyph's baseline except the footnote number, which is raised.
void EditorLayoutManager::drawLabel(QPainter &painter, const QString &key, const AttributeValue &value, TextRange run, QPointF origin)
{
    using namespace EditorAttribute;
    const std::optional<QString> text = value.string();
    if (!text)
        return;
    const TextStorage &storage = *textStorage();
    const bool hangs = key == tovelCalloutGlyph || key == tovelListGlyph;
    // A hanging label's run may begin with hidden marks, so the glyph that places it is the first
    // visible one. The others use the run's own first glyph, where EditorMarkerLayoutDelegate
    // reserves the label's width for footnote numbers and notes summaries while markers are
    // hidden.
    const qsizetype glyph = hangs ? firstLaidOutGlyph(run.location) : glyphIndexForCharacter(run.location);
    const QRectF fragment = lineFragmentRectForGlyph(glyph);
    const QPointF location = locationForGlyph(glyph);
    const qreal fallbackSize = key == tovelFootnoteReferenceGlyph || key == tovelNotesSummary ? Font::smallSystemFontSize() : Font::systemFontSize();
    const Font runFont = fontAtRun(run.location, fallbackSize);
    const std::optional<Color> foreground = storage.attribute(TextAttribute::foregroundColor, run.location).color();
    const qreal head = storage.attribute(TextAttribute::paragraphStyle, run.location).paragraphStyle().value_or(ParagraphStyle()).firstLineHeadIndent;

    Font font = runFont;
    QColor color;
    qreal x = fragment.left() + location.x();
    qreal top = fragment.top() + location.y() - font.ascender();
    if (key == tovelFootnoteReferenceGlyph) {
        color = resolvedColor(foreground.value_or(SystemColors::label()));
        // Raises the number by about a third of its size: 3.2 for a 10-point font.
        top -= 0.32 * font.pointSize();
    } else if (key == tovelEmptyBlockPlaceholder) {
        color = resolvedColor(foreground.value_or(SystemColors::label()));
        color.setAlphaF(0.3);
    } else if (key == tovelNotesSummary) {
        color = resolvedColor(foreground.value_or(SystemColors::secondaryLabel()));
    } else if (key == tovelCalloutGlyph) {
        // The title is smaller than the text, rounded to a whole size: 16 gives 12.48 and so 12.
        // Its colour is that of the quote bar at the same character, so the two match.
        font = Font::systemFont(std::round(0.78 * runFont.pointSize()), QFont::DemiBold);
        color = resolvedColor(storage.attribute(tovelQuoteBar, run.location).color().value_or(SystemColors::secondaryLabel()));
        x = fragment.left() + head - 0.55 * runFont.pointSize() - font.width(*text);
        // The top is worked out again because the font has changed; with the old ascender the
        // title would sit off the text's baseline.
        top = fragment.top() + location.y() - font.ascender();
    } else {
        color = resolvedColor(foreground.value_or(SystemColors::label()));
        // The label's right edge is fixed, so "9." and "10." line up on the right: with indent 32,
        // size 16 and a label 12 wide, x is 12 from the line's left and the gap to the text is 8.
        x = fragment.left() + head - 0.5 * font.pointSize() - font.width(*text);
    }
    painter.setFont(font.qfont());
    painter.setPen(color);
    painter.drawText(QPointF(x, top + font.ascender()) + origin, *text);
}

// Draws only this row's share of the grid: both sides and the dividers, the top if it is the first
// row, and usually the bottom. Other rows leave their top to the row above, so no line is painted
// twice.
void EditorLayoutManager::drawTableRow(QPainter &painter, const AttributeValue &value, TextRange run, QPointF origin)
{
    const auto row = value.object<TableRowGeometry>();
    if (!row)
        return;
    const TextRange glyphs = glyphRangeForCharacterRange(run);
    if (glyphs.length <= 0)
        return;
    // The row may open with hidden marks and may wrap, so it reaches from the line of its first
    // visible glyph to the line of its last glyph.
    const QRectF first = lineFragmentRectForGlyph(firstLaidOutGlyph(run.location));
    const QRectF last = lineFragmentRectForGlyph(glyphs.end() - 1);
    // Whole coordinates keep the thin lines sharp. Top and bottom are rounded separately, so two
    // rows meeting at 120.4 both round to 120 and leave no gap.
    const qreal left = std::round(origin.x() + first.left() + padding());
    const qreal top = std::round(first.top() + origin.y());
    const qreal bottom = std::round(last.bottom() + origin.y());
    const qreal height = bottom - top;
    const QColor colour = resolvedColor(row->colour());
    painter.fillRect(QRectF(left, top, 1, height), colour);
    // The right-hand line lies inside the width: with left 10 and width 200 it covers 209 to 210.
    painter.fillRect(QRectF(left + row->width() - 1, top, 1, height), colour);
    for (qreal divider : row->dividers())
        painter.fillRect(QRectF(std::round(left + divider), top, 1, height), colour);
    if (row->isFirst())
        painter.fillRect(QRectF(left, top, row->width(), 1), colour);
    // The header rule is read at the run's last character. Its presence alone drops the bottom
    // line, as being a header row does; the thicker rule, along the top of the row that carries
    // it, also needs the value to be a colour.
    const AttributeValue rule = textStorage()->attribute(EditorAttribute::tovelTableHeaderRule, run.end() - 1);
    if (!row->isHeader() && !rule.isValid())
        painter.fillRect(QRectF(left, bottom - 1, row->width(), 1), colour);
    if (const std::optional<Color> ruleColour = rule.color())
        painter.fillRect(QRectF(left, top, row->width(), 1.5), resolvedColor(*ruleColour));
}

void EditorLayoutManager::drawBlockImage(QPainter &painter, const AttributeValue &value, TextRange run, QPointF origin)
{
    const auto picture = value.object<BlockPicture>();
    if (!picture)
        return;
    const qsizetype glyph = glyphIndexForCharacter(run.location);
    const QRectF fragment = lineFragmentRectForGlyph(glyph);
    const QRectF used = lineFragmentUsedRectForGlyph(glyph);
    const QPointF location = locationForGlyph(glyph);
    // Centres the picture in the used height: 60 high in 100 starts 20 down. A picture taller than
    // the line starts at its top instead of reaching above it.
    const qreal offset = std::max<qreal>((used.height() - picture->size().height()) * 0.5, 0);
    picture->draw(painter, QPointF(fragment.left() + location.x(), used.top() + offset) + origin, darkAppearance());
}

void EditorLayoutManager::drawThematicRule(QPainter &painter, const AttributeValue &value, TextRange run, QPointF origin)
{
    const std::optional<Color> color = value.color();
    if (!color)
        return;
    const QRectF fragment = lineFragmentRectForGlyph(glyphIndexForCharacter(run.location));
    // The half step centres the one-unit rule on a whole coordinate: a middle of 50.3 gives 49.5
    // to 50.5.
    const qreal y = std::round(origin.y() + fragment.center().y()) - 0.5;
    // The padding is taken off both sides, so 600 with a padding of 5 gives 590; a line narrower
    // than its padding gives no width instead of a negative one.
    const qreal width = std::max<qreal>(fragment.width() - 2 * padding(), 0);
    painter.fillRect(QRectF(origin.x() + fragment.left() + padding(), y, width, 1), resolvedColor(*color));
}

void EditorLayoutManager::drawFootnoteRule(QPainter &painter, const AttributeValue &value, TextRange run, QPointF origin)
{
    const std::optional<Color> color = value.color();
    if (!color)
        return;
    const QRectF fragment = lineFragmentRectForGlyph(glyphIndexForCharacter(run.location));
    const Font font = fontAtRun(run.location, Font::systemFontSize());
    const std::optional<ParagraphStyle> style = textStorage()->attribute(TextAttribute::paragraphStyle, run.location).paragraphStyle();
    // The rule sits in the space above the paragraph, a little under halfway down: a spacing of 20
    // puts it 9 below the line's top. Without a paragraph style the font size stands in for the
    // spacing.
    const qreal space = style ? style->paragraphSpacingBefore : font.pointSize();
    QColor fill = resolvedColor(*color);
    // Multiplying keeps a transparency the colour already has: 0.5 becomes 0.35.
    fill.setAlphaF(fill.alphaF() * 0.7);
    painter.fillRect(QRectF(origin.x() + fragment.left(), origin.y() + fragment.top() + 0.45 * space, std::round(4 * font.pointSize()), 0.5),
                     fill);
}

// Replaces the standard underline with a zig-zag where the wavy attribute is set. The first
// glyph's character decides for the whole range; an empty range, or one without the attribute,
// goes to the base class unchanged.
void EditorLayoutManager::drawUnderlineForGlyphRange(QPainter &painter, TextRange glyphRange, int underlineType, qreal baselineOffset,
                                                     QRectF lineFragmentRect, TextRange lineFragmentGlyphRange, QPointF containerOrigin)
{
    TextStorage *storage = textStorage();
    const qsizetype character = glyphRange.length > 0 ? characterIndexForGlyph(glyphRange.location) : -1;
    TextContainer *container = glyphRange.length > 0 ? textContainerForGlyph(glyphRange.location) : nullptr;
    if (!storage || character < 0 || character >= storage->length() || !storage->attribute(EditorAttribute::wavyUnderline, character).isValid()
        || !container) {
        LayoutManager::drawUnderlineForGlyphRange(painter, glyphRange, underlineType, baselineOffset, lineFragmentRect,
                                                  lineFragmentGlyphRange, containerOrigin);
        return;
    }
    const Color::DrawingAppearance appearance(darkAppearance());
    const QColor color = resolvedColor(storage->attribute(TextAttribute::underlineColor, character).color().value_or(SystemColors::label()));
    const QRectF bounds = boundingRectForGlyphRange(glyphRange, container);
    const qreal startX = bounds.left() + containerOrigin.x();
    const qreal endX = bounds.right() + containerOrigin.x();
    if (!(endX > startX))
        return;
    // The line runs 2.5 below the baseline.
    const qreal y = containerOrigin.y() + lineFragmentRect.top() + locationForGlyph(glyphRange.location).y() + 2.5;
    QPainterPath path;
    path.moveTo(startX, y);
    bool down = true;
    for (qreal x = startX; x < endX;) {
        // Each step is 2 wide and the last is cut at the end, which both ends the loop and keeps
        // the line within the text: from 0 to 5 the points are 2, 4 and 5, at depths 1.4, 0 and
        // 1.4.
        x = std::min(endX, x + 2);
        path.lineTo(x, down ? y + 1.4 : y);
        down = !down;
    }
    QPen pen(color, 1);
    pen.setCapStyle(Qt::RoundCap);
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}
