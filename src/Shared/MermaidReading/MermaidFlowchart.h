#pragma once

#include "Shared/MermaidReading/MermaidGraph.h"

#include <QString>
#include <QStringList>
#include <optional>

// Reads "graph", "flowchart" and "flowchart-elk" diagrams into a graph, and holds the label
// cleaner every diagram parser shares.
namespace MermaidFlowchart {

// A flowchart holds at most this many nodes and edges; past them new ones are dropped while the
// rest of the diagram is still read.
inline constexpr qsizetype maximumNodes = 10000;
inline constexpr qsizetype maximumEdges = 20000;

// The graph of the cleaned lines (header first), or absent when they hold no node.
std::optional<MermaidGraph> parse(const QStringList &lines);

// A label as shown: trimmed, without surrounding quotes or backticks, line-break tags as line
// feeds, no "**", quote entities as quotes.
QString clean(const QString &text);

// The statements of a line, split at ";" outside quotes and brackets. Always at least one piece.
QStringList splitStatements(const QString &line);

// "LR" is right, "RL" left, "BT" up, anything else down.
MermaidGraph::Direction direction(const QString &word);

} // namespace MermaidFlowchart
