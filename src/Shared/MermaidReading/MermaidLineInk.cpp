/*
 * Turns a line's flags into a pen: a series index overrides faint for both colour and width, while
 * thick overrides it for width only, so a faint thick line stays pale.
 */
#include "Shared/MermaidReading/MermaidLineInk.h"

MermaidLineInk MermaidLineInk::of(const MermaidScene::Line &line, const QColor &ink)
{
    MermaidLineInk result;
    result.colour = line.colourIndex ? MermaidStyle::seriesColour(*line.colourIndex)
                                     : withAlpha(ink, line.faint ? 0.30 : 0.70);
    if (!line.colourIndex && !line.thick)
        result.width = line.faint ? 1 : 1.2;
    else
        result.width = line.thick ? 2.4 : 2;
    return result;
}

QColor MermaidLineInk::withAlpha(const QColor &colour, qreal alpha)
{
    QColor c = colour.toRgb();
    c.setAlphaF(float(alpha));
    return c;
}
