#pragma once

#include "Shared/MermaidReading/MermaidScene.h"
#include "Shared/MermaidReading/MermaidStyle.h"
#include "TovelText/Font.h"

#include <QList>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>

// A compartment box: a bold title (with an optional small line above it) over sections of rows of
// cells, as classes and entities are drawn. Measured and drawn with the style's font size only.
struct MermaidTable {
    // One row of cells; a cell may hold line feeds.
    using Row = QStringList;
    using Section = QList<Row>;

    QString title;
    // A small line above the title (a class's stereotype, already in « and »).
    std::optional<QString> annotation;
    QList<Section> sections;
    // Cells in these column positions are drawn in the secondary colour.
    QSet<int> secondaryColumns;
    // When false, sections without rows are not drawn.
    bool keepsEmptySections = false;

    friend bool operator==(const MermaidTable &, const MermaidTable &) = default;

    // The sections that are drawn.
    QList<Section> visibleSections() const;
    // The height of the title block above the first section.
    qreal headerHeight(const MermaidStyle &style) const;
    // The box size: at least 90 wide, whole points.
    QSizeF size(const MermaidStyle &style) const;
    // Appends the table's labels and then its box (with one divider at the top of each section).
    void draw(const QRectF &frame, const MermaidStyle &style, MermaidScene &scene) const;

    // For every column position, the widest line of any cell in it, rounded up.
    static QList<qreal> columnWidths(const Section &rows, const Font &font);
};
