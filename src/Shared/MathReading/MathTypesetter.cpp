/*
 * Turns TeX source into an image that knows its size and baseline and can be painted later.
 * typeset() checks the font size, parses, lays out and measures, and stops at the first failure
 * with a MathError. The result is flipped into image coordinates and stored in a Drawing. The
 * image's paint function shares ownership of that Drawing and passes it to paintDrawing(), so
 * painting needs neither the source nor the layout again.
 */
#include "Shared/MathReading/MathTypesetter.h"

#include "Shared/MathReading/MathBox.h"
#include "Shared/MathReading/MathFonts.h"
#include "Shared/MathReading/MathGlyphs.h"
#include "Shared/MathReading/MathLayout.h"
#include "Shared/MathReading/MathParser.h"

#include <QGlyphRun>
#include <QRawFont>

#include <cmath>
#include <map>
#include <memory>

namespace MathTypesetter {

namespace {

// What a typeset formula draws, in points, y growing downwards from the image's top-left corner.
struct Drawing
{
    std::vector<MathGlyphItem> glyphs;
    std::vector<QRectF> rules;
    QColor colour;
};

void paintDrawing(const Drawing &drawing, QPainter &painter)
{
    const MathFonts *fonts = MathFonts::shared();
    if (!fonts)
        return;
    painter.save();
    painter.setPen(Qt::NoPen);
    for (const QRectF &rule : drawing.rules)
        painter.fillRect(rule, drawing.colour);
    painter.setPen(drawing.colour);
    // One run per face and size; a raster font is made once per face and resized for the others.
    std::map<std::pair<int, double>, std::pair<QList<quint32>, QList<QPointF>>> runs;
    for (const MathGlyphItem &item : drawing.glyphs) {
        // Creates the run on first sight of a face and size. Index and position are appended
        // together because QGlyphRun pairs them by place.
        auto &run = runs[{int(item.face), item.size}];
        run.first.append(item.glyph);
        run.second.append(QPointF(item.x, item.y));
    }
    QRawFont rawFonts[2];
    for (const auto &[key, run] : runs) {
        // The face serves as an array index, so its values have to be 0 or 1.
        QRawFont &rawFont = rawFonts[key.first];
        if (!rawFont.isValid())
            rawFont = fonts->rawFont(MathFonts::Face(key.first), key.second);
        else
            rawFont.setPixelSize(key.second);
        QGlyphRun glyphRun;
        glyphRun.setRawFont(rawFont);
        glyphRun.setGlyphIndexes(run.first);
        glyphRun.setPositions(run.second);
        painter.drawGlyphRun(QPointF(0, 0), glyphRun);
    }
    painter.restore();
}

} // namespace

bool fontsAvailable()
{
    return MathFonts::shared() != nullptr;
}

MathTypesetResult typeset(const QString &latex, qreal fontSize, const QColor &colour, MathStyle style)
{
    // The negated comparison also refuses NaN, for which fontSize > 0 is false.
    if (!(fontSize > 0) || !std::isfinite(fontSize) || fontSize > maxBoxSide)
        return MathError{QStringLiteral("bad font size")};
    const MathFonts *fonts = MathFonts::shared();
    if (!fonts)
        return MathError{QStringLiteral("math fonts not found")};
    auto parsed = MathParser::parse(latex);
    if (const auto *error = std::get_if<MathParser::Error>(&parsed))
        return MathError{error->reason};
    const MathGlyphs glyphs(*fonts);
    auto laidOut = MathLayout::layout(std::get<MathList>(parsed), glyphs, fontSize, style == MathStyle::display);
    if (const auto *error = std::get_if<MathLayout::Error>(&laidOut))
        return MathError{error->reason};
    const MathBox &box = std::get<MathBox>(laidOut);
    const QRectF bounds = box.bounds();
    // NaN would pass the size comparisons here and below, so finiteness is tested as well.
    if (!std::isfinite(bounds.width()) || !std::isfinite(bounds.height()) || bounds.width() > maxBoxSide
        || bounds.height() > maxBoxSide)
        return MathError{QStringLiteral("formula too large")};
    if (bounds.width() <= 0 || bounds.height() <= 0)
        return MathError{QStringLiteral("empty formula")};

    // From the box's baseline-up coordinates to the image's: origin at the top-left of the ink.
    const double top = bounds.bottom(); // the highest point (y grows upwards in the box)
    const double left = bounds.left();
    auto drawing = std::make_shared<Drawing>();
    drawing->colour = colour;
    drawing->glyphs = box.glyphs;
    // For a box reaching from y = -2 to 8, top is 8: the baseline moves from 0 to 8, and the image
    // is 10 high with a descent of 2.
    for (MathGlyphItem &item : drawing->glyphs) {
        item.x -= left;
        item.y = top - item.y;
    }
    // In the box y grows upwards, so bottom() is a rule's upper edge, and that edge becomes the
    // top of the flipped rectangle.
    for (const QRectF &rule : box.rules)
        drawing->rules.push_back(QRectF(rule.left() - left, top - rule.bottom(), rule.width(), rule.height()));

    MathImage image;
    image.size = QSizeF(bounds.width(), bounds.height());
    // Negative when the whole formula sits above the baseline.
    image.descent = -bounds.top(); // the lowest point, below the baseline
    image.paint = [drawing](QPainter &painter) { paintDrawing(*drawing, painter); };
    return image;
}

} // namespace MathTypesetter
