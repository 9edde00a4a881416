/*
 * Builds larger formula boxes out of smaller ones by copying glyphs and rules into the receiver's
 * coordinates, where y grows upwards. The draw step adds ink alone, append also grows the metrics,
 * and raise shifts ink and metrics together.
 */
#include "Shared/MathReading/MathBox.h"

#include <algorithm>

void MathBox::draw(const MathBox &other, double dx, double dy)
{
    glyphs.reserve(glyphs.size() + other.glyphs.size());
    for (MathGlyphItem item : other.glyphs) {
        item.x += dx;
        item.y += dy;
        item.ink.translate(dx, dy);
        glyphs.push_back(item);
    }
    for (const QRectF &rule : other.rules)
        rules.push_back(rule.translated(dx, dy));
}

void MathBox::append(const MathBox &other, double dy)
{
    // The old width is the pen position, so draw before widening: boxes 5 and 3 wide put the
    // second at x = 5, then total 8.
    draw(other, width, dy);
    width += other.width;
    height = std::max(height, other.height + dy);
    depth = std::max(depth, other.depth - dy);
    clearGlyphFacts();
}

void MathBox::raise(double dy)
{
    for (MathGlyphItem &item : glyphs) {
        item.y += dy;
        item.ink.translate(0, dy);
    }
    for (QRectF &rule : rules)
        rule.translate(0, dy);
    height += dy;
    // Depth may go negative: depth 2 raised by 3 becomes -1.
    depth -= dy;
}

void MathBox::clearGlyphFacts()
{
    italic = 0;
    topAccent.reset();
    glyph.reset();
}

QRectF MathBox::bounds() const
{
    double left = 0, right = width, bottom = -depth, top = height;
    for (const MathGlyphItem &item : glyphs) {
        if (item.ink.isEmpty())
            continue;
        left = std::min(left, item.ink.left());
        right = std::max(right, item.ink.right());
        // QRectF's top is its smaller y, which is the lower edge here.
        bottom = std::min(bottom, item.ink.top());
        top = std::max(top, item.ink.bottom());
    }
    for (const QRectF &rule : rules) {
        left = std::min(left, rule.left());
        right = std::max(right, rule.right());
        bottom = std::min(bottom, rule.top());
        top = std::max(top, rule.bottom());
    }
    return QRectF(left, bottom, right - left, top - bottom);
}
