#pragma once

#include "Shared/MermaidReading/MermaidScene.h"
#include "Shared/MermaidReading/MermaidStyle.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// Mindmaps: an indentation tree drawn on both sides of its root, each depth a column, each
// branch of the root in its own series colour.
namespace MermaidMindmap {

inline constexpr qsizetype maximumNodes = 1000;
// How far below the root a node may lie.
inline constexpr int maximumDepth = 60;

struct Node {
    // The cleaned label.
    QString text;
    MermaidScene::Shape shape = MermaidScene::Shape::rounded;
    // Positions of the children, in order; always after the node itself.
    QList<qsizetype> children;
    // Absent only for the root, at position 0.
    std::optional<qsizetype> parent;

    friend bool operator==(const Node &, const Node &) = default;
};

// The picture of the cleaned lines (header first); absent when no node was read.
std::optional<MermaidScene> scene(const QStringList &lines, const MermaidStyle &style);

// The node tree, or absent when no node was read.
std::optional<QList<Node>> parse(const QStringList &lines);

// A node's label and shape from its trimmed line; text in no bracket form is rounded.
std::pair<QString, MermaidScene::Shape> label(const QString &text);

} // namespace MermaidMindmap
