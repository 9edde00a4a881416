/*
 * Finds the font a title names, measures the title together with its chevrons, and paints both.
 * The font comes in from the caller, so width and draw must be given the same one: both build on
 * the title's advance rounded up, and a different font would put the chevrons outside the measured
 * width. draw paints the text in its own saved painter state and then leaves the arrows to
 * drawChevrons.
 */
#include "Shared/UIComponents/ToolbarPopUpFace.h"
#include "TovelCore/Support/TextRules.h"
#include "Shared/UIComponents/ToolbarFontLookup.h"

#include "Shared/Themes/SystemColors.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

#include <cmath>

namespace ToolbarPopUpFace {

namespace {
constexpr qreal titleGap = 4;
constexpr qreal chevronRoom = 15;
constexpr qreal chevronHalfWidth = 2.15;
constexpr qreal chevronInner = 2.45;
constexpr qreal chevronOuter = 4.55;

} // namespace

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const QSet<QString> &symbolFamilies()
{
    static const QSet<QString> families{
        QStringLiteral("Webdings"),      QStringLiteral("Wingdings"),         QStringLiteral("Wingdings 2"),
        QStringLiteral("Wingdings 3"),   QStringLiteral("Zapf Dingbats"),     QStringLiteral("Symbol"),
        QStringLiteral("Bodoni Ornaments"), QStringLiteral("Apple Braille"), QStringLiteral("Noto Sans Symbols"),
        QStringLiteral("Noto Sans Symbols 2")};
    return families;
}

Color chevronColor()
{
    return Color(QColor(110, 110, 115), QColor(152, 152, 157));
}

std::optional<Font> face(const QString &title, qreal size)
{
    const QString name = TextRules::trimmedSpacesAndTabs(title);
    if (name.isEmpty() || symbolFamilies().contains(name))
        return std::nullopt;
    // The family lookup goes first at normal weight; the lookup by font name is only a fallback.
    std::optional<Font> font = ToolbarFontLookup::family(name, size, QFont::Normal);
    if (!font)
        font = ToolbarFontLookup::named(name, size);
    if (!font)
        return std::nullopt;
    // QFontInfo reports the family really matched, which can differ from the one asked for, so the
    // picture test is made again on the result.
    const QString family = QFontInfo(font->qfont()).family();
    if (ToolbarFontLookup::isSymbolic(family) || symbolFamilies().contains(family))
        return std::nullopt;
    const QRawFont raw = QRawFont::fromFont(font->qfont());
    if (!raw.isValid())
        return std::nullopt;
    // Walks whole code points, so a character stored as a surrogate pair is tested once. A space
    // passes without a glyph of its own.
    for (const uint scalar : name.toUcs4()) {
        if (scalar != uint(QLatin1Char(' ').unicode()) && !raw.supportsCharacter(scalar))
            return std::nullopt;
    }
    return font;
}

qreal width(const QString &title, const Font &font)
{
    // A title 30.4 wide needs 31 + 4 + 15 = 50.
    return std::ceil(font.width(title)) + titleGap + chevronRoom;
}

void drawChevrons(QPainter &painter, qreal cx, qreal middle, bool flipped, bool enabled)
{
    // Signs for a y axis that runs up; a flipped view mirrors them, so the upper chevron points
    // up and the lower one down either way.
    const qreal s = flipped ? -1 : 1;
    // When flipped, a is −2.45 and b is −4.55: the first chevron has its ends 2.45 above the
    // middle and its tip 4.55 above, and the second mirrors it below.
    const qreal a = s * chevronInner;
    const qreal b = s * chevronOuter;
    QPainterPath path;
    path.moveTo(cx - chevronHalfWidth, middle + a);
    path.lineTo(cx, middle + b);
    path.lineTo(cx + chevronHalfWidth, middle + a);
    path.moveTo(cx - chevronHalfWidth, middle - a);
    path.lineTo(cx, middle - b);
    path.lineTo(cx + chevronHalfWidth, middle - a);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen((enabled ? chevronColor() : SystemColors::disabledControlText()).resolved(), 1);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

void draw(QPainter &painter, const QString &title, const Font &font, bool enabled, const QRectF &rect, bool flipped)
{
    const qreal middle = rect.center().y();
    const qreal cap = font.capHeight();
    // The capitals are centred on the middle: the baseline lies half a cap height beyond it.
    const qreal baseline = flipped ? middle + cap / 2 : middle - cap / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font.qfont());
    painter.setPen((enabled ? SystemColors::label() : SystemColors::disabledControlText()).resolved());
    // With the origin on the baseline, the mirroring below turns the text about that line and does
    // not move it.
    painter.translate(rect.left(), baseline);
    // Text stands upright in a context whose y axis runs up.
    if (!flipped)
        painter.scale(1, -1);
    painter.drawText(QPointF(0, 0), title);
    // Drops the shift and the mirroring, since the chevrons are placed in the coordinates of the
    // rectangle.
    painter.restore();
    // Half of the chevron room centres the arrows in it: for a title 30.4 wide, 31 + 4 + 7.5 =
    // 42.5 from the left edge.
    const qreal cx = rect.left() + std::ceil(font.width(title)) + titleGap + chevronRoom / 2;
    drawChevrons(painter, cx, middle, flipped, enabled);
}

} // namespace ToolbarPopUpFace
