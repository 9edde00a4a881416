#pragma once

#include <QByteArray>
#include <cstdint>

// Writes a deterministic synthetic board for benchmarks: the same count and seed always give the
// same bytes. Text, file and link cards on a loose grid, about one group for every twenty cards
// drawn around blocks of them, about one edge per node (some with sides, marks, labels and
// colours), and keys nothing reads at the top level, on nodes, on edges and nested inside them.
namespace BoardGenerator {

// The ".canvas" bytes of a board of `nodeCount` nodes.
QByteArray board(int nodeCount, std::uint64_t seed = 42);

} // namespace BoardGenerator
