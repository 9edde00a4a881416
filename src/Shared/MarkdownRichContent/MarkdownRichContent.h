#pragma once

#include "TovelCore/Markdown/MarkdownNode.h"
#include "TovelCore/Support/TextRange.h"

#include <QList>
#include <QString>
#include <optional>

// Which rich objects a parsed note holds and where, and what its pipe tables say. Stateless and
// free of widgets; any thread may call it.
namespace MarkdownRichContent {

enum class Kind { table, equation, mermaidDiagram, image, callout, codeBlock, taskItem, definitionList, footnoteReference };

// The case name.
QString rawValue(Kind kind);
// Exactly a case name (case-sensitive), else nothing.
std::optional<Kind> fromRawValue(const QString &raw);
const QList<Kind> &allCases();

struct Occurrence {
    Kind kind = Kind::table;
    TextRange range; // in the whole parsed text
    friend bool operator==(const Occurrence &, const Occurrence &) = default;
};

struct Table {
    enum class Alignment { none, left, center, right };
    struct Cell {
        QString markdown; // the source trimmed of horizontal white space; marks and escapes kept
        TextRange range;  // the parser's range, untrimmed
        friend bool operator==(const Cell &, const Cell &) = default;
    };
    struct Row {
        bool isHeader = false;
        QList<Cell> cells;
        friend bool operator==(const Row &, const Row &) = default;
    };

    TextRange range;
    QList<Alignment> alignments; // one per column, as the parser reports them
    QList<Row> rows;             // in source order, the header row first
    friend bool operator==(const Table &, const Table &) = default;
};

// The rich objects of `markdown`, parsed whole.
QList<Occurrence> scan(const QString &markdown);
// The rich objects of `tree` (the parse of the whole note), with math looked for in `body`, which
// starts `bodyOffset` units into the note. Math overlapping code or HTML is left out. Sorted by
// location, then by the kind's raw value; equal ones keep the order they were found in.
QList<Occurrence> scan(const MarkdownNode &tree, const QString &body, qsizetype bodyOffset);

// Every valid table of `markdown`, in tree order.
QList<Table> tables(const QString &markdown);
// One table node of a tree parsed from `source`; nothing when it is no table, runs past the
// source or has no header row with a cell.
std::optional<Table> table(const MarkdownNode &node, const QString &source);

} // namespace MarkdownRichContent
