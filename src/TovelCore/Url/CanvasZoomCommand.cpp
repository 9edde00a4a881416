/*
 * Converts zoom commands to their text form and back, with rawValue() as the single source of the
 * spellings.
 */
#include "TovelCore/Url/CanvasZoomCommand.h"

namespace CanvasZoomCommands {

namespace {
// fromRawValue() searches this list, so a command missing here could be written but not read back.
constexpr CanvasZoomCommand all[] = {CanvasZoomCommand::zoomIn, CanvasZoomCommand::zoomOut,
                                     CanvasZoomCommand::actualSize, CanvasZoomCommand::zoomToFit};
}

QString rawValue(CanvasZoomCommand command)
{
    switch (command) {
    case CanvasZoomCommand::zoomIn: return QStringLiteral("zoomIn");
    case CanvasZoomCommand::zoomOut: return QStringLiteral("zoomOut");
    case CanvasZoomCommand::actualSize: return QStringLiteral("actualSize");
    case CanvasZoomCommand::zoomToFit: return QStringLiteral("zoomToFit");
    }
    // Reached only by a value outside the enumerators.
    return {};
}

std::optional<CanvasZoomCommand> fromRawValue(const QString &raw)
{
    for (const CanvasZoomCommand command : all) {
        if (rawValue(command) == raw)
            return command;
    }
    return std::nullopt;
}

} // namespace CanvasZoomCommands
