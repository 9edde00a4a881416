/*
 * Works out the text size that a zoom command leads to, or nothing when the size would not change,
 * so one call can both enable a menu item and carry it out.
 */
#include "Tovel/Menus/TextSizeStep.h"

#include "Tovel/TovelEditorFont.h"

namespace TextSizeStep {

std::optional<double> next(CanvasZoomCommand command, double size)
{
    const QList<qreal> &ladder = TovelEditorFont::sizes();
    switch (command) {
    case CanvasZoomCommand::zoomIn:
        // A size already past the top rung counts as the top.
        if (size >= ladder.last())
            return std::nullopt;
        return TovelEditorFont::largerSize(size);
    case CanvasZoomCommand::zoomOut:
        if (size <= ladder.first())
            return std::nullopt;
        return TovelEditorFont::smallerSize(size);
    case CanvasZoomCommand::actualSize:
        if (size == actualSize)
            return std::nullopt;
        return actualSize;
    case CanvasZoomCommand::zoomToFit:
        break;
    }
    return std::nullopt;
}

} // namespace TextSizeStep
