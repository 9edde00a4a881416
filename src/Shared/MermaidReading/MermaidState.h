#pragma once

#include "Shared/MermaidReading/MermaidGraph.h"

#include <QStringList>
#include <optional>

// Reads "stateDiagram" and "stateDiagram-v2" diagrams: states are rounded nodes, "[*]" the start
// and end dots of each nesting scope, composite states groups around the states first met inside.
namespace MermaidState {

// The graph of the cleaned lines (header first), or absent when they hold no state.
std::optional<MermaidGraph> parse(const QStringList &lines);

} // namespace MermaidState
