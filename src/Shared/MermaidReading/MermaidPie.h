#pragma once

#include "Shared/MermaidReading/MermaidScene.h"
#include "Shared/MermaidReading/MermaidStyle.h"

#include <QStringList>
#include <optional>

// Pie charts: wedges on the left, a legend with each slice's share on the right, an optional bold
// title above.
namespace MermaidPie {

// The picture of the cleaned lines (header first); absent when no usable slice was read. Reads
// only the style's font size.
std::optional<MermaidScene> scene(const QStringList &lines, const MermaidStyle &style);

} // namespace MermaidPie
