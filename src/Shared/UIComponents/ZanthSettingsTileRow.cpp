/*
 * Implements a wrapping layout on top of one greedy packing function. Both the measuring and the
 * placing code call rows(), so the height promised for a width matches the rows laid out at that
 * width. The QLayout overrides only collect the items' size hints and pass them in: with no width
 * for the size hint, with a width for heightForWidth(), and with the final rectangle for
 * setGeometry(). The layout owns its items until takeAt() hands one out.
 */
#include "Shared/UIComponents/ZanthSettingsTileRow.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

ZanthSettingsTileRow::ZanthSettingsTileRow(qreal spacing, qreal lineSpacing, QWidget *parent)
    : QLayout(parent), m_spacing(spacing), m_lineSpacing(lineSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

ZanthSettingsTileRow::~ZanthSettingsTileRow()
{
    // takeAt() removes the item from the list before it is deleted and returns null once the list
    // is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

QList<ZanthSettingsTileRow::Row> ZanthSettingsTileRow::rows(const QList<QSizeF> &sizes,
                                                            std::optional<qreal> width, qreal spacing)
{
    // Starting with one empty row keeps last() valid below and yields a single empty row for no
    // tiles.
    QList<Row> result{Row{}};
    qreal x = 0;
    for (int i = 0; i < sizes.size(); ++i) {
        const QSizeF size = sizes[i];
        // x already includes the gap after the previous tile. With three tiles of 94, a spacing of
        // 10 and a width of 200, the second ends at 104 + 94 = 198 and stays, while the third
        // would end at 302 and opens a new row. The x > 0 test stops an overwide first tile from
        // leaving an empty row before it.
        if (x > 0 && width && x + size.width() > *width) {
            result.append(Row{});
            x = 0;
        }
        result.last().append({i, size});
        x += size.width() + spacing;
    }
    return result;
}

namespace {
qreal rowWidth(const ZanthSettingsTileRow::Row &row, qreal spacing)
{
    // An empty row would otherwise count minus one gaps and get a negative width.
    if (row.isEmpty())
        return 0;
    qreal width = spacing * (row.size() - 1);
    for (const auto &[index, size] : row)
        width += size.width();
    return width;
}

qreal rowHeight(const ZanthSettingsTileRow::Row &row)
{
    qreal height = 0;
    for (const auto &[index, size] : row)
        height = std::max(height, size.height());
    return height;
}
} // namespace

QSizeF ZanthSettingsTileRow::sizeThatFits(const QList<QSizeF> &sizes, std::optional<qreal> width,
                                         qreal spacing, qreal lineSpacing)
{
    const QList<Row> packed = rows(sizes, width, spacing);
    qreal widest = 0;
    qreal height = 0;
    for (int i = 0; i < packed.size(); ++i) {
        widest = std::max(widest, rowWidth(packed[i], spacing));
        // The line spacing goes between rows only: two rows 80 high with a spacing of 12 make 172.
        height += rowHeight(packed[i]) + (i > 0 ? lineSpacing : 0);
    }
    // A single tile may be wider than the limit, so the reported width is capped at what was
    // offered.
    return {width ? std::min(*width, widest) : widest, height};
}

QList<QPointF> ZanthSettingsTileRow::placements(const QList<QSizeF> &sizes, const QRectF &bounds,
                                               qreal spacing, qreal lineSpacing)
{
    QList<QPointF> result(sizes.size());
    qreal y = bounds.top();
    for (const Row &row : rows(sizes, bounds.width(), spacing)) {
        qreal x = bounds.left();
        for (const auto &[index, size] : row) {
            // Written by the item's index, not its place in the row, so the result lines up with
            // the input sizes. The packing holds each index once, so every entry gets filled.
            result[index] = QPointF(x, y);
            x += size.width() + spacing;
        }
        // Tiles share the top of their row, and the tallest one decides where the next row starts.
        y += rowHeight(row) + lineSpacing;
    }
    return result;
}

QList<QSizeF> ZanthSettingsTileRow::idealSizes() const
{
    QList<QSizeF> sizes;
    sizes.reserve(m_items.size());
    for (QLayoutItem *item : m_items)
        sizes.append(QSizeF(item->sizeHint()));
    return sizes;
}

void ZanthSettingsTileRow::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem *ZanthSettingsTileRow::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

QLayoutItem *ZanthSettingsTileRow::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

int ZanthSettingsTileRow::count() const { return int(m_items.size()); }

QSize ZanthSettingsTileRow::sizeHint() const
{
    return sizeThatFits(idealSizes(), std::nullopt, m_spacing, m_lineSpacing).toSize();
}

QSize ZanthSettingsTileRow::minimumSize() const
{
    // The narrowest the packing goes is one tile a row.
    const QList<QSizeF> sizes = idealSizes();
    qreal widest = 0;
    for (const QSizeF &size : sizes)
        widest = std::max(widest, size.width());
    // The height is left at zero because it depends on the width, which heightForWidth() answers.
    return QSize(int(std::ceil(widest)), 0);
}

int ZanthSettingsTileRow::heightForWidth(int width) const
{
    // Rounded up so that a fractional height does not cut the last row.
    return int(std::ceil(sizeThatFits(idealSizes(), qreal(width), m_spacing, m_lineSpacing).height()));
}

void ZanthSettingsTileRow::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    // One list of sizes serves both the packing and the final rectangles, in the order of m_items,
    // so the three can share an index. Tiles are not stretched to fill a row.
    const QList<QSizeF> sizes = idealSizes();
    const QList<QPointF> origins = placements(sizes, QRectF(rect), m_spacing, m_lineSpacing);
    for (int i = 0; i < m_items.size(); ++i)
        m_items[i]->setGeometry(QRectF(origins[i], sizes[i]).toRect());
}
