#pragma once

#include <QColor>

// A colour as the text system stores it: one fixed colour, or a pair that follows the window's
// light or dark appearance and is resolved only when drawing, so that switching the appearance
// needs no restyling.
class Color {
public:
    Color() = default;
    Color(const QColor &fixed) : m_light(fixed), m_dark(fixed) {}
    Color(Qt::GlobalColor fixed) : Color(QColor(fixed)) {}
    Color(const QColor &light, const QColor &dark) : m_light(light), m_dark(dark) {}

    bool isValid() const { return m_light.isValid(); }
    bool isDynamic() const { return m_light != m_dark; }
    QColor light() const { return m_light; }
    QColor dark() const { return m_dark; }
    QColor resolved(bool darkAppearance) const { return darkAppearance ? m_dark : m_light; }

    // The same colour (both appearances) with its alpha replaced.
    Color withAlpha(qreal alpha) const;

    friend bool operator==(const Color &, const Color &) = default;

private:
    QColor m_light;
    QColor m_dark;
};
