#pragma once

#include "TovelText/Color.h"
#include "TovelText/TextAttributes.h"

#include <QList>

// The grid of one laid-out table line, hung on every character of the line: where the layout
// manager draws the row's frame and column lines, and how the table chrome finds rows. Made only
// whole, never changed.
class TableRowGeometry : public TextAttributeObject {
public:
    TableRowGeometry(QList<qreal> dividers, qreal width, bool isFirst, bool isLast, bool isHeader, Color colour)
        : m_dividers(std::move(dividers)), m_width(width), m_isFirst(isFirst), m_isLast(isLast), m_isHeader(isHeader),
          m_colour(std::move(colour))
    {
    }

    // The inner column lines' offsets from the row's left edge (columns − 1 of them).
    const QList<qreal> &dividers() const { return m_dividers; }
    // The table's full width, the same in every row.
    qreal width() const { return m_width; }
    // The header row.
    bool isFirst() const { return m_isFirst; }
    // The last body row, or the header of a table without body rows.
    bool isLast() const { return m_isLast; }
    bool isHeader() const { return m_isHeader; }
    // The grid lines' colour.
    const Color &colour() const { return m_colour; }

private:
    QList<qreal> m_dividers;
    qreal m_width;
    bool m_isFirst;
    bool m_isLast;
    bool m_isHeader;
    Color m_colour;
};
