/*
 * Packs the sizes greedily into rows, then makes the frames in a second pass, because a row's x
 * and the block's y are known only once the row widths and heights are summed.
 */
#include "Shared/CanvasBoardKit/CanvasDropLayout.h"

#include <algorithm>
#include <cmath>

namespace CanvasDropLayout {

QList<QRectF> frames(const QList<QSizeF> &sizes, QPointF centre, double gap, double maxRowWidth)
{
    struct Row {
        qsizetype first = 0;
        qsizetype count = 0;
        double width = 0;
        double height = 0;
    };
    QList<Row> rows;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const QSizeF size = sizes.at(i);
        // With the limit 1100 and gap 24, widths 400, 400 and 260 make a row of 824, and 24 + 824
        // + 260 = 1108 opens a second one. A card wider than the limit gets a row to itself.
        if (rows.isEmpty() || gap + rows.last().width + size.width() > maxRowWidth) {
            rows.append({i, 1, size.width(), size.height()});
            continue;
        }
        Row &row = rows.last();
        row.width += gap + size.width();
        row.height = std::max(row.height, size.height());
        ++row.count;
    }
    double block = 0;
    for (const Row &row : rows)
        block += row.height;
    // Gaps lie between rows, so there is one fewer than rows, and none for an empty input.
    block += gap * std::max<qsizetype>(rows.size() - 1, 0);

    QList<QRectF> result;
    result.reserve(sizes.size());
    double y = centre.y() - block / 2;
    for (const Row &row : rows) {
        double x = centre.x() - row.width / 2;
        for (qsizetype i = row.first; i < row.first + row.count; ++i) {
            const QSizeF size = sizes.at(i);
            const double top = y + (row.height - size.height()) / 2;
            result.append(QRectF(std::round(x), std::round(top), size.width(), size.height()));
            x += size.width() + gap;
        }
        y += row.height + gap;
    }
    return result;
}

} // namespace CanvasDropLayout
