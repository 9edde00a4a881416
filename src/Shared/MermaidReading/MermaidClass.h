#pragma once

#include "Shared/MermaidReading/MermaidGraph.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// Reads "classDiagram" and "classDiagram-v2" diagrams: every class a compartment table (name and
// stereotype, attributes, methods), relations with their UML end marks and cardinalities.
namespace MermaidClass {

// Past these, new classes and relations are dropped while the rest is still read.
inline constexpr qsizetype maximumNodes = 600;
inline constexpr qsizetype maximumEdges = 1500;

// The graph of the cleaned lines (header first), or absent when they hold no class.
std::optional<MermaidGraph> parse(const QStringList &lines);

// A class reference split into its id and its display label.
std::pair<QString, QString> name(const QString &text);
// Every "~" in turn becomes "<" and ">", the first "<".
QString generics(const QString &text);
// A member line shown as a method: "+run(int n) bool" is "+run(int n) : bool".
QString method(const QString &text);
// A member line shown as an attribute, without a static or abstract marker.
QString attribute(const QString &text);
// The end mark of a relation's mark text: "<|" and "|>" a triangle, "*" a filled diamond, "o" a
// hollow one, anything else an arrow.
MermaidScene::Line::EndMark mark(const QString &text);

} // namespace MermaidClass
