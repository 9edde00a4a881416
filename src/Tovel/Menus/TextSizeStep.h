#pragma once

#include "TovelCore/Url/CanvasZoomCommand.h"

#include <optional>

// The editor's text size after a zoom command, stepping along the editor's size ladder; absent
// when the command would leave the size as it is.
namespace TextSizeStep {

inline constexpr double actualSize = 15;

std::optional<double> next(CanvasZoomCommand command, double size);

} // namespace TextSizeStep
