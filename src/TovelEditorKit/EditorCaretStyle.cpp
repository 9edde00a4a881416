/*
 * Turns the caret's shape, weight and blink settings into stored strings, labels and painted
 * rectangles. Drawing starts from the caret rectangle the view supplies, reshapes it for the style
 * and fills it; a block then has the covered character painted over it again in the page colour.
 * Block and underline take their width from the character at the caret, measured through the
 * view's layout, with the width of a "0" as the fallback. No measurement is cached, so each
 * drawing follows the current selection and layout.
 */
#include "TovelEditorKit/EditorCaretStyle.h"

#include "TovelCore/Support/RawValues.h"
#include "TovelEditorKit/VimText.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextView.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {

// Raw values and labels in case order.
const char *const kShapeRaw[] = {"bar", "block", "underline"};
// These tables are indexed by m_case, so a new or reordered case needs the same change in each
// table of its type.
const char *const kShapeLabel[] = {"Line", "Block", "Underline"};
const char *const kWeightRaw[] = {"thin", "regular", "thick"};
// Labels can differ from raw values: "thick" is shown as "Bold". Changing a label leaves the raw
// value as it is.
const char *const kWeightLabel[] = {"Thin", "Regular", "Bold"};
const qreal kWeightWidth[] = {1, 2, 3};
const char *const kBlinkRaw[] = {"standard", "off", "smooth"};
const char *const kBlinkLabel[] = {"Standard", "Off", "Smooth"};

} // namespace

std::optional<EditorCaretStyle::Shape> EditorCaretStyle::Shape::fromRawValue(const QString &rawValue)
{
    return caseWithRawValue<Shape>(rawValue);
}

QString EditorCaretStyle::Shape::rawValue() const { return QString::fromLatin1(kShapeRaw[m_case]); }
QString EditorCaretStyle::Shape::label() const { return QString::fromLatin1(kShapeLabel[m_case]); }

std::optional<EditorCaretStyle::Weight> EditorCaretStyle::Weight::fromRawValue(const QString &rawValue)
{
    return caseWithRawValue<Weight>(rawValue);
}

QString EditorCaretStyle::Weight::rawValue() const { return QString::fromLatin1(kWeightRaw[m_case]); }
QString EditorCaretStyle::Weight::label() const { return QString::fromLatin1(kWeightLabel[m_case]); }
qreal EditorCaretStyle::Weight::width() const { return kWeightWidth[m_case]; }

std::optional<EditorCaretStyle::Blink> EditorCaretStyle::Blink::fromRawValue(const QString &rawValue)
{
    return caseWithRawValue<Blink>(rawValue);
}

QString EditorCaretStyle::Blink::rawValue() const { return QString::fromLatin1(kBlinkRaw[m_case]); }
QString EditorCaretStyle::Blink::label() const { return QString::fromLatin1(kBlinkLabel[m_case]); }

namespace {

// Only the thin weight is raised, from 1 to 1.5; the widths 2 and 3 pass unchanged.
qreal underlineThickness(EditorCaretStyle::Weight weight)
{
    // A 1-point underline is too faint to find on a line.
    return std::max<qreal>(weight.width(), 1.5);
}

Font fallbackFont()
{
    return Font::systemFont(15);
}

bool isLineBreakUnit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// The grapheme cluster that holds `index`, found near it: the caret is drawn at every blink, and
// a finder over the whole note would cost a pass over all of it each time.
TextRange clusterAt(const QString &text, qsizetype index)
{
    const qsizetype start = VimText::characterStart(text, index);
    // The end is at least one unit past `index` while text remains, so the cluster under a caret
    // inside the text isn't empty.
    const qsizetype end = std::max(VimText::characterEnd(text, index), std::min(index + 1, text.size()));
    return {start, end - start};
}

} // namespace

QRectF EditorCaretStyle::rect(const QRectF &from, const TextView &textView) const
{
    switch (shape) {
    case Shape::block:
        return {from.x(), from.y(), characterWidth(textView), from.height()};
    case Shape::underline: {
        const qreal thickness = underlineThickness(weight);
        // The underline sits on the bottom edge: a rectangle at y 100 with height 20 and thickness
        // 2 gives y 118.
        return {from.x(), from.bottom() - thickness, characterWidth(textView), thickness};
    }
    case Shape::bar:
        break;
    }
    return {from.x(), from.y(), weight.width(), from.height()};
}

bool EditorCaretStyle::draw(QPainter &painter, const QRectF &from, const QColor &colour, bool turnedOn,
                            const TextView &textView, const QColor &pageColour) const
{
    if (!turnedOn)
        return false;
    const QRectF caret = rect(from, textView);
    painter.fillRect(caret, colour);
    // The fill hides the glyph under a block, so the character must be painted afterwards. A bar
    // or underline leaves it readable.
    if (shape == Shape::block)
        redrawCharacter(painter, caret, textView, pageColour);
    return true;
}

QRectF EditorCaretStyle::widened(const QRectF &rect, const std::optional<Font> &font) const
{
    // Only narrow rectangles grow. A bar of width 2 becomes 5; for the other shapes a 16-point
    // font adds 24, and a missing font counts as 15 points.
    if (rect.width() > 3)
        return rect;
    QRectF result = rect;
    const qreal extra = shape == Shape::bar ? 3 : 1.5 * (font ? font->pointSize() : 15);
    result.setWidth(rect.width() + extra);
    return result;
}

qreal EditorCaretStyle::characterWidth(const TextView &textView)
{
    Font font = fallbackFont();
    // The typing font comes first, then the layout manager's default, then the 15-point system
    // font.
    if (const std::optional<Font> typing = textView.typingAttributes().value(TextAttribute::font).font())
        font = *typing;
    else if (const LayoutManager *manager = textView.layoutManager())
        font = manager->defaultFont();
    // Used where there is no character to measure: at the end of the text, on a line break, or
    // without a layout.
    const qreal fallback = QFontMetricsF(font.qfont()).horizontalAdvance(u'0');

    LayoutManager *manager = textView.layoutManager();
    const TextStorage *storage = textView.textStorage();
    const qsizetype caret = textView.selectedRange().location;
    if (!manager || !storage || !textView.textContainer() || caret < 0 || caret >= storage->length())
        return fallback;
    const QString &text = storage->string();
    const QChar unit = text.at(caret);
    // A lone surrogate half is only asked whether it breaks the line, which it never does.
    if (!unit.isSurrogate() && isLineBreakUnit(unit))
        return fallback;
    // The whole cluster is measured, so a character made of several UTF-16 units gets a caret over
    // its full width.
    const TextRange glyphs = manager->glyphRangeForCharacterRange(clusterAt(text, caret));
    const qreal width = manager->boundingRectForGlyphRange(glyphs, textView.textContainer()).width();
    // A glyph that takes almost no room, such as a hidden mark, would give an invisible caret.
    return width >= 1 ? width : fallback;
}

void EditorCaretStyle::redrawCharacter(QPainter &painter, const QRectF &rect, const TextView &textView, const QColor &colour)
{
    LayoutManager *manager = textView.layoutManager();
    const TextStorage *storage = textView.textStorage();
    const qsizetype caret = textView.selectedRange().location;
    if (!manager || !storage || caret < 0 || caret >= storage->length())
        return;
    const QString &text = storage->string();
    const TextRange cluster = clusterAt(text, caret);
    const QString character = text.mid(cluster.location, cluster.length);
    // A line break has no visible shape to paint back over the block.
    if (std::any_of(character.begin(), character.end(), isLineBreakUnit))
        return;
    const qsizetype glyph = manager->glyphIndexForCharacter(caret);
    const QRectF fragment = manager->lineFragmentRectForGlyph(glyph);
    const QPointF location = manager->locationForGlyph(glyph);
    Font font = manager->defaultFont();
    if (const std::optional<Font> own = storage->attribute(TextAttribute::font, caret).font())
        font = *own;
    // drawText expects the baseline, found by adding the container's origin, the line fragment's
    // corner and the glyph's position in that fragment. With origin (10, 10), fragment corner (0,
    // 40) and glyph position (25, 12) it is (35, 62).
    const QPointF baseline = textView.textContainerOrigin() + fragment.topLeft() + location;
    painter.save();
    // Intersecting with the existing clip confines the page-coloured text to the caret, so
    // overhanging parts of the glyph don't paint outside it. The saved state brings back the
    // painter's clip, font and pen.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setFont(font.qfont());
    painter.setPen(colour);
    painter.drawText(baseline, character);
    painter.restore();
}
