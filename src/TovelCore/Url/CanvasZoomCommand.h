#pragma once

#include <QString>
#include <optional>

// What the View menu's canvas zoom items ask the canvas view to do; travels as its raw value.
enum class CanvasZoomCommand { zoomIn, zoomOut, actualSize, zoomToFit };

namespace CanvasZoomCommands {

QString rawValue(CanvasZoomCommand command);
// Exact, case-sensitive: "zoomToFit" reads, "ZoomToFit" and "" do not.
std::optional<CanvasZoomCommand> fromRawValue(const QString &raw);

} // namespace CanvasZoomCommands
