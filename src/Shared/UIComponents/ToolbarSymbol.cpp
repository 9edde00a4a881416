/*
 * Paints toolbar glyphs, either alone or above a colour bar. Both widgets take a mask from
 * ToolbarGlyphMetrics by name and weight, use its size for their size hint, and tint it through
 * drawGlyph when they paint. Theme colours are looked up during painting, so a repaint is enough
 * to show a new one. Neither widget handles the mouse, which leaves clicks to the widget beneath.
 */
#include "Shared/UIComponents/ToolbarSymbol.h"

#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Shared/UIComponents/ToolbarGlyphMetrics.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Works in points, not mask pixels: the device-independent size keeps a mask of higher density at
// its intended size, centred on the given point.
void drawGlyph(QPainter &painter, const QString &name, QFont::Weight weight, QPointF centre, const QColor &color)
{
    const QImage mask = ToolbarGlyphMetrics::templateImage(name, weight);
    const QSizeF size = mask.deviceIndependentSize();
    painter.drawImage(QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size),
                      ToolbarGlyphMetrics::tinted(mask, color));
}

} // namespace

ToolbarSymbol::ToolbarSymbol(const QString &name, QFont::Weight weight, bool rendered, QWidget *parent)
    : QWidget(parent), m_name(name), m_weight(weight), m_rendered(rendered), m_foreground(&ZanthTheme::textPrimary)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A crowded toolbar must not squeeze a glyph out of sight.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ToolbarSymbol::setForeground(std::function<Color()> role)
{
    // The role must be callable, because paintEvent invokes it without a check. It affects only
    // the colour, so a repaint suffices and the size hint stands.
    m_foreground = std::move(role);
    update();
}

QSize ToolbarSymbol::sizeHint() const
{
    const QSizeF size = ToolbarGlyphMetrics::templateImage(m_name, m_weight).deviceIndependentSize();
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

void ToolbarSymbol::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawGlyph(painter, m_name, m_weight, QRectF(rect()).center(), m_foreground().resolved());
}

ToolbarSwatchIcon::ToolbarSwatchIcon(const QString &symbol, std::optional<Color> color, QFont::Weight weight, QWidget *parent)
    : QWidget(parent), m_symbol(symbol), m_color(std::move(color)), m_weight(weight)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

qreal ToolbarSwatchIcon::lift(const QString &symbol)
{
    // The highlighter's negative lift moves it half a point down, where other glyphs go 1.5 up.
    return symbol == QLatin1String("highlighter") ? -0.5 : glyphLift;
}

void ToolbarSwatchIcon::setColor(std::optional<Color> color)
{
    m_color = std::move(color);
    update();
}

QRectF ToolbarSwatchIcon::barRect() const
{
    const QPointF middle = QRectF(rect()).center();
    // In a widget 20 wide and 24 high the middle is (10, 12), so the bar's centre lies at y = 12 +
    // 6.5 + 1.5 = 20 and the bar spans 3 to 17 across and 18.5 to 21.5 down.
    const QPointF barCentre = middle + QPointF(0, barTopBelowMiddle + barSize.height() / 2);
    return QRectF(barCentre - QPointF(barSize.width() / 2, barSize.height() / 2), barSize);
}

QSize ToolbarSwatchIcon::sizeHint() const
{
    const QSizeF glyph = ToolbarGlyphMetrics::templateImage(m_symbol, m_weight).deviceIndependentSize();
    // Room on both sides of the middle for the lifted glyph and for the bar below it.
    const qreal halfHeight = std::max(glyph.height() / 2 + std::abs(lift(m_symbol)),
                                      barTopBelowMiddle + barSize.height());
    const qreal width = std::max(glyph.width(), barSize.width());
    // Doubling the rounded half keeps the glyph and bar offsets valid from the widget's centre. A
    // 16 × 16 glyph lifted by 1.5 needs 9.5 on either side, rounded to 10, which gives 18 × 20.
    return QSize(int(std::ceil(width)) + 2, 2 * int(std::ceil(halfHeight)));
}

void ToolbarSwatchIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The y axis runs down, so subtracting the lift moves the glyph up.
    drawGlyph(painter, m_symbol, m_weight, QRectF(rect()).center() - QPointF(0, lift(m_symbol)),
              ZanthTheme::textPrimary().resolved());

    const QRectF bar = barRect();
    // An inner stroke: the outline stays inside the bar's frame.
    const qreal inset = barStrokeWidth / 2;
    const QRectF outline = bar.adjusted(inset, inset, -inset, -inset);
    if (m_color) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color->resolved());
        // The fill covers the full bar, and the separator outline is then stroked over its edge.
        painter.drawRoundedRect(bar, barCornerRadius, barCornerRadius);
        painter.setPen(QPen(SystemColors::separator().resolved(), barStrokeWidth));
    } else {
        painter.setPen(QPen(SystemColors::secondaryLabel().resolved(), barStrokeWidth));
    }
    // Without this the colour's brush would still be set and the outline would fill the bar a
    // second time.
    painter.setBrush(Qt::NoBrush);
    // The radius shrinks with the rectangle, 1 − 0.25 = 0.75, so the outline's corners run
    // parallel to the bar's.
    painter.drawRoundedRect(outline, barCornerRadius - inset, barCornerRadius - inset);
}
