#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One pipe table as values: the header cells, one alignment per column and the body rows, each
// cell its trimmed source text (backslash escapes kept as written). It reads a table from note
// lines, edits its structure, and writes it back with columns padded to equal display width so
// that it lines up in a monospaced view.
//
// Lines come from the note's text cut at line feeds, so a line of a CRLF file still ends in "\r";
// everything here that looks at a line ignores one trailing "\r".
//
// parse() and every mutating operation keep one alignment per column and at least one cell per
// column in every row. A body row may hold more cells than there are columns: text written past
// the header's last column is the user's and travels with its row (after the columns, unpadded)
// through every rewrite. A table built memberwise is the caller's to keep so; rendering writes
// every cell a row holds.
class MarkdownTable {
public:
    enum class Alignment { none, left, centre, right };

    QStringList header;
    QList<Alignment> alignments;
    QList<QStringList> rows;

    MarkdownTable() = default;
    MarkdownTable(QStringList header, QList<Alignment> alignments, QList<QStringList> rows)
        : header(std::move(header)), alignments(std::move(alignments)), rows(std::move(rows))
    {
    }

    qsizetype columnCount() const { return header.size(); }

    // The table of these lines, header line first; absent when they are not a table.
    static std::optional<MarkdownTable> parse(const QStringList &lines);
    static QStringList splitCells(const QString &line);
    // A header delimiter row such as "| --- | :-: |".
    static bool isDelimiterRow(const QString &line);
    // True when the line holds a pipe anywhere.
    static bool isTableRow(const QString &line);
    static QString withoutCarriageReturn(const QString &line);
    // Width in monospaced columns: East Asian wide characters and most emoji count two.
    static int displayWidth(const QString &text);

    // Header line, delimiter line, then one line per body row.
    QStringList rendered() const;

    // Row indices count body rows; the header is not a row. Indices outside the table are clamped
    // (inserts) or ignored (everything else).
    void insertRow(qsizetype index);
    void deleteRow(qsizetype index);
    void insertColumn(qsizetype index);
    void deleteColumn(qsizetype index);
    void setAlignment(Alignment alignment, qsizetype column);
    void moveRow(qsizetype from, qsizetype to);
    void moveColumn(qsizetype from, qsizetype to);

    friend bool operator==(const MarkdownTable &, const MarkdownTable &) = default;
};

void PrintTo(const MarkdownTable &table, std::ostream *os);

namespace MarkdownTableBlock {

// A half-open run of line indices.
struct LineRange {
    qsizetype start = 0;
    qsizetype end = 0;

    friend bool operator==(const LineRange &, const LineRange &) = default;
};

// The lines of the table that holds line `line`: the unbroken run of pipe lines around it, whose
// second line must be a delimiter row and which must not lie in a code block.
std::optional<LineRange> range(qsizetype line, const QStringList &lines);

} // namespace MarkdownTableBlock
