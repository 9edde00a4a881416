#pragma once

#include "Shared/MermaidReading/MermaidGraph.h"

#include <QString>
#include <QStringList>
#include <optional>

// Reads "erDiagram" diagrams: entities as tables of their attributes, relationships with crow's
// feet at both ends, in the symbolic ("||--o{") or the worded ("only one to zero or more") form.
namespace MermaidER {

// Past these, new entities and relationships are dropped while the rest is still read.
inline constexpr qsizetype maximumNodes = 600;
inline constexpr qsizetype maximumEdges = 1500;

// The graph of the cleaned lines (header first), or absent when they hold no entity.
std::optional<MermaidGraph> parse(const QStringList &lines);

// The mark of a symbolic cardinality: many for "{" or "}", zero for "o".
MermaidScene::Line::EndMark crowsFoot(const QString &token);
// The mark of a worded cardinality ("zero or more", "1+", "only one", ...).
MermaidScene::Line::EndMark crowsFootOfWords(const QString &words);

} // namespace MermaidER
