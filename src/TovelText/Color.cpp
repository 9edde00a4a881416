#include "TovelText/Color.h"

Color Color::withAlpha(qreal alpha) const
{
    QColor light = m_light;
    QColor dark = m_dark;
    light.setAlphaF(float(alpha));
    dark.setAlphaF(float(alpha));
    return Color(light, dark);
}
