#pragma once

#include "Shared/MermaidReading/MermaidScene.h"
#include "Shared/MermaidReading/MermaidStyle.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// Git graphs: commits on branch lanes, merges and cherry-picks, drawn left to right in the order
// written.
namespace MermaidGit {

inline constexpr qsizetype maximumCommits = 1000;

struct Commit {
    enum class Kind { normal, reverse, highlight, merge, cherryPick };

    // Shown under the commit.
    std::optional<QString> label;
    // The branch the commit was made on (index into the branches).
    qsizetype lane = 0;
    // Indices of the parent commits, first parent first.
    QList<qsizetype> parents;
    Kind kind = Kind::normal;
    std::optional<QString> tag;
    // For a cherry-pick, the commit it copies.
    std::optional<qsizetype> cherryFrom;

    friend bool operator==(const Commit &, const Commit &) = default;
};

struct Graph {
    // Name and order of each branch in order of creation; a branch's lane is its position.
    QList<std::pair<QString, double>> branches;
    QList<Commit> commits;

    friend bool operator==(const Graph &, const Graph &) = default;
};

// The graph of the cleaned lines (header first), or absent when no commit was read.
std::optional<Graph> parse(const QStringList &lines);

// The drawn graph; reads only the style's font size.
std::optional<MermaidScene> scene(const QStringList &lines, const MermaidStyle &style);

// The first argument of a statement: a quoted text without its quotes, else the first word.
QString argument(const QString &text);

// The "key: value" attributes of a statement (id, tag, type, msg, order, parent); a later key
// replaces an earlier one.
QHash<QString, QString> attributes(const QString &text);

} // namespace MermaidGit
