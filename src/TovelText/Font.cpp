/*
 * Builds fonts from sizes in logical pixels and reports their metrics in the same unit. Sizes pass
 * through toQtPoints() on the way into the QFont and through fromQtPoints() on the way out, so
 * both must use the same resolution. The with...() methods change a copy and leave the original
 * font alone.
 */
#include "TovelText/Font.h"
#include "TovelText/SystemFonts.h"

#include <QFontDatabase>
#include <cmath>

Q_GUI_EXPORT int qt_defaultDpiY();

namespace {

// QFont keeps point sizes in typographic points of the screen's resolution; the text system's
// points are logical pixels, so convert with the resolution QFont itself will use.
qreal toQtPoints(qreal size)
{
    // At 96 dpi a size of 15 is stored as 11.25 points, which fromQtPoints() turns back into 15.
    return size * 72.0 / qreal(qt_defaultDpiY());
}

qreal fromQtPoints(const QFont &font)
{
    // pixelSize() is -1 for a font sized in points; one sized in pixels is already in the text
    // system's unit.
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return font.pointSizeF() * qreal(qt_defaultDpiY()) / 72.0;
}

} // namespace

Font::Font(const QString &family, qreal pointSize, QFont::Weight weight)
{
    m_font.setFamily(family);
    m_font.setPointSizeF(toQtPoints(pointSize));
    m_font.setWeight(weight);
}

Font Font::systemFont(qreal pointSize, QFont::Weight weight)
{
    return SystemFonts::font(pointSize, weight, FontDesign::standard);
}

Font Font::monospacedFont(qreal pointSize, QFont::Weight weight)
{
    return SystemFonts::font(pointSize, weight, FontDesign::monospaced);
}

qreal Font::pointSize() const
{
    return fromQtPoints(m_font);
}

Font Font::withSize(qreal pointSize) const
{
    QFont font = m_font;
    font.setPointSizeF(toQtPoints(pointSize));
    return Font(font);
}

Font Font::withWeight(QFont::Weight weight) const
{
    QFont font = m_font;
    font.setWeight(weight);
    return Font(font);
}

Font Font::withItalic(bool italic) const
{
    QFont font = m_font;
    font.setItalic(italic);
    return Font(font);
}

qreal Font::ascender() const { return metrics().ascent(); }
// Qt reports the descent as a positive distance, so the sign is turned here.
qreal Font::descender() const { return -metrics().descent(); }
qreal Font::leading() const { return std::max<qreal>(0, metrics().leading()); }
qreal Font::capHeight() const { return metrics().capHeight(); }
qreal Font::xHeight() const { return metrics().xHeight(); }
// Subtracting the negative descender adds it: 12 - (-3) + 1 = 16.
qreal Font::defaultLineHeight() const { return ascender() - descender() + leading(); }
qreal Font::width(const QString &text) const { return metrics().horizontalAdvance(text); }
