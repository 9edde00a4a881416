/*
 * Draws toolbar glyphs as black images on a transparent ground and recolours them on demand.
 * templateImage() is the main entry: it draws the panel glyphs by hand, sends other names through
 * symbolGlyph() and caches the result by name and requested weight. Size and weight come from the
 * per-name tables, with defaults for names not listed. tinted() then uses a template's alpha as a
 * mask, so the black itself never matters.
 */
#include "Shared/UIComponents/ToolbarGlyphMetrics.h"

#include "Shared/Themes/SymbolIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <cmath>

namespace ToolbarGlyphMetrics {

namespace {

QImage blankImage(QSizeF points)
{
    // Rounded up, so a fractional size does not lose its last pixel column or row.
    QImage image(int(std::ceil(points.width() * imageScale)), int(std::ceil(points.height() * imageScale)),
                 QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so it must be cleared before anything is drawn.
    image.fill(Qt::transparent);
    // With the ratio set, painters on this image work in points rather than pixels.
    image.setDevicePixelRatio(imageScale);
    return image;
}

QImage panelGlyph(Qt::Edge side)
{
    QImage image = blankImage(QSizeF(panelGlyphSide, panelGlyphSide));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The one-point pen is centred on the edge, so an edge at 1.5 covers exactly 1 to 2. The box
    // ends at 13, which puts the divider at x = 4.9 for the left side and 9.6 for the right.
    const QRectF box(1.5, 1.5, 11.5, 11.5);
    const qreal x = side == Qt::LeftEdge ? box.left() + 3.4 : box.right() - 3.4;
    // One path stroked once, so the line and the frame do not darken where they meet.
    QPainterPath path;
    path.addRoundedRect(box, 2, 2);
    path.moveTo(x, box.bottom());
    path.lineTo(x, box.top());
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    return image;
}

// A custom image comes first and is redrawn at the shared scale, keeping its own size in points.
// An unknown symbol gives an empty 16 by 16 image, so callers still get something with a size.
QImage symbolGlyph(const QString &name, QFont::Weight weight, const QImage &customImage)
{
    if (!customImage.isNull()) {
        QImage image = blankImage(customImage.deviceIndependentSize());
        QPainter painter(&image);
        painter.drawImage(QRectF(QPointF(), customImage.deviceIndependentSize()), customImage);
        return image;
    }
    const SymbolIcon symbol = SymbolIcon::named(name);
    if (symbol.isNull())
        return blankImage(QSizeF(16, 16));
    QByteArray svg = symbol.svg(Qt::black);
    static const QRegularExpression strokeWidthAttribute(QStringLiteral("stroke-width=\"[^\"]*\""));
    const QString width = QString::number(strokeWidth(weight));
    // Symbols have no font weights, so weight is imitated by rewriting the stroke-width attributes
    // in the SVG before it is rendered.
    svg = QString::fromUtf8(svg).replace(strokeWidthAttribute, QStringLiteral("stroke-width=\"%1\"").arg(width)).toUtf8();
    const double side = pointSize(name);
    QImage image = blankImage(QSizeF(side, side));
    QSvgRenderer renderer(svg);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, side, side));
    return image;
}

} // namespace

const QHash<QString, double> &pointSizes()
{
    static const QHash<QString, double> table{
        {QStringLiteral("plus"), 12.5},
        {QStringLiteral("eye"), 12.5},
        {QStringLiteral("sidebar.leading"), 12.5},
        {QStringLiteral("sidebar.trailing"), 12.5},
        {QStringLiteral("bold"), 15},
        {QStringLiteral("italic"), 16},
        {QStringLiteral("underline"), 14},
        {QStringLiteral("character"), 13.5},
        {QStringLiteral("highlighter"), 10.5},
        {QStringLiteral("drop.fill"), 10.5},
        {QStringLiteral("squareshape.split.2x2"), 14},
        {QStringLiteral("arrow.up.arrow.down"), 12},
        {QStringLiteral("line.3.horizontal.decrease"), 12.5},
        {QStringLiteral("ferrow.number.format"), 11},
    };
    return table;
}

const QHash<QString, QFont::Weight> &weights()
{
    static const QHash<QString, QFont::Weight> table{{QStringLiteral("arrow.up.arrow.down"), QFont::Light}};
    return table;
}

double pointSize(const QString &name)
{
    return pointSizes().value(name, defaultPointSize);
}

QFont::Weight weightFor(const QString &name, QFont::Weight requested)
{
    // The table adjusts only the default weight; a caller who asks for a different one gets it. At
    // the default, "arrow.up.arrow.down" becomes Light and is drawn with a stroke of 1.5.
    if (requested == weight)
        return weights().value(name, requested);
    return requested;
}

Font font(const QString &name, QFont::Weight requested)
{
    return Font::systemFont(pointSize(name), weightFor(name, requested));
}

// Both spellings of each side are accepted; other names give nothing and are drawn as symbols.
std::optional<Qt::Edge> panelSide(const QString &name)
{
    if (name == QLatin1String("sidebar.leading") || name == QLatin1String("sidebar.left"))
        return Qt::LeftEdge;
    if (name == QLatin1String("sidebar.trailing") || name == QLatin1String("sidebar.right"))
        return Qt::RightEdge;
    return std::nullopt;
}

qreal strokeWidth(QFont::Weight weight)
{
    switch (weight) {
    case QFont::Thin: return 1;
    case QFont::ExtraLight: return 1.25;
    case QFont::Light: return 1.5;
    case QFont::Medium: return 2.25;
    case QFont::DemiBold: return 2.5;
    case QFont::Bold: return 2.75;
    case QFont::ExtraBold: return 3;
    case QFont::Black: return 3.25;
    // Normal lands here, as does a weight between the named steps, since the cases match exact
    // values only.
    default: return 2;
    }
}

QImage templateImage(const QString &name, QFont::Weight requested, const QImage &customImage)
{
    // Main thread only, like every view that asks, so the cache needs no lock.
    static QHash<QString, QImage> cache;
    const QString key = name + QLatin1Char('|') + QString::number(int(requested));
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return *found;
    const std::optional<Qt::Edge> side = panelSide(name);
    // A panel name takes precedence over customImage, and its drawing does not depend on the
    // weight.
    QImage image = side ? panelGlyph(*side) : symbolGlyph(name, weightFor(name, requested), customImage);
    image.setText(QStringLiteral("Description"), name);
    cache.insert(key, image);
    return image;
}

QImage tinted(const QImage &templateImage, const QColor &color)
{
    QImage image = templateImage.copy();
    image.setDevicePixelRatio(templateImage.devicePixelRatio());
    QPainter painter(&image);
    // SourceIn keeps the template's alpha and takes the colour from the fill: a half-covered edge
    // pixel filled with opaque red becomes half-transparent red, so smooth edges survive.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(QPointF(), image.deviceIndependentSize()), color);
    return image;
}

} // namespace ToolbarGlyphMetrics
