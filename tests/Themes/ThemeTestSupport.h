#pragma once

#include "Shared/Themes/ZanthTheme.h"

#include <QColor>
#include <QString>

// "r,g,b,a" on the 0 to 255 scale, so that failures read like the colour tables.
inline QString rgba(const QColor &color)
{
    const QColor c = color.toRgb();
    return QStringLiteral("%1,%2,%3,%4").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Installs an override for one test and removes it after, whatever the test does.
struct ScopedPaletteOverride {
    explicit ScopedPaletteOverride(std::optional<ZanthTheme::PaletteOverride> override)
    {
        ZanthTheme::setPaletteOverride(std::move(override));
    }
    ~ScopedPaletteOverride() { ZanthTheme::setPaletteOverride(std::nullopt); }
};

inline ZanthTheme::PaletteOverride sampleOverride(std::optional<Color> onAccent = std::nullopt)
{
    return {QColor(1, 1, 1), QColor(2, 2, 2), QColor(3, 3, 3), QColor(4, 4, 4),
            QColor(5, 5, 5), QColor(6, 6, 6), QColor(7, 7, 7), onAccent};
}
