#pragma once

#include "Shared/MermaidReading/MermaidPicture.h"
#include "Shared/MermaidReading/MermaidPictureCache.h"
#include "Shared/MermaidReading/MermaidStyle.h"

#include <QString>

#include <optional>

// A Mermaid code block as the reading view and the editor show it: the diagram drawn in the colours
// of a theme and appearance, once per theme, appearance and source, from one process-wide cache.
class TovelMermaidBlock {
public:
    // The text size of screen diagrams, in points.
    static constexpr qreal fontSize = 12.5;
    // Device pixels per point of the screen pictures.
    static constexpr qreal pictureScale = 2;

    // The diagram's picture (shown at its size in points), or absent when the diagram is not drawn.
    // `themeKey` is the "TovelTheme" preference; `dark` the appearance the picture is for.
    static std::optional<MermaidPicture> picture(const QString &source, const QString &themeKey, bool dark);

    // The cache key: theme, "|", "true" or "false", "|", source.
    static QString key(const QString &source, const QString &themeKey, bool dark);
    // The drawing style for the appearance asked for, from the installed colour source.
    static MermaidStyle style(bool dark);
    // The pictures of the whole process.
    static MermaidPictureCache &cache();
};
