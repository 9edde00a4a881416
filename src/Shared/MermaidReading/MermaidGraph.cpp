/*
 * Looks nodes up by id through the index, and records a new node's position there before appending
 * it.
 */
#include "Shared/MermaidReading/MermaidGraph.h"

std::optional<MermaidGraph::Node> MermaidGraph::node(const QString &id) const
{
    const auto found = index.constFind(id);
    if (found == index.constEnd())
        return std::nullopt;
    return nodes.at(*found);
}

void MermaidGraph::append(Node node)
{
    index.insert(node.id, nodes.size());
    nodes.append(std::move(node));
}
