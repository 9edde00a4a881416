#pragma once

#include "Shared/MathReading/MathTypesetter.h"

#include <QImage>

#include <gtest/gtest.h>

// Helpers shared by the math tests: typesetting that must succeed, and reading what was painted.
namespace MathTestSupport {

inline MathImage typesetOrFail(const QString &latex, qreal fontSize = 16, MathStyle style = MathStyle::text,
                               const QColor &colour = Qt::black)
{
    auto result = MathTypesetter::typeset(latex, fontSize, colour, style);
    if (const auto *error = std::get_if<MathError>(&result)) {
        ADD_FAILURE() << latex.toStdString() << ": " << error->reason.toStdString();
        return {};
    }
    return std::get<MathImage>(result);
}

inline bool painted(const QImage &image, int x, int y)
{
    return qAlpha(image.pixel(x, y)) > 40;
}

// The first and last painted row (in pixels) within the columns [left, right), or {-1, -1}.
inline std::pair<int, int> paintedRows(const QImage &image, int left, int right)
{
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = std::max(0, left); x < std::min(right, image.width()); ++x) {
            if (painted(image, x, y)) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
        }
    }
    return {first, last};
}

// The columns [first, end) of the leftmost run of painted columns, or {-1, -1}.
inline std::pair<int, int> firstColumnRun(const QImage &image)
{
    int first = -1;
    for (int x = 0; x < image.width(); ++x) {
        bool any = false;
        for (int y = 0; y < image.height() && !any; ++y)
            any = painted(image, x, y);
        if (any && first < 0)
            first = x;
        if (!any && first >= 0)
            return {first, x};
    }
    return {first, first < 0 ? -1 : image.width()};
}

// How many separate runs of painted lines there are across the rectangle, along rows (`alongRows`:
// counting horizontal bands) or along columns.
inline int bands(const QImage &image, QRect area, bool alongRows)
{
    int count = 0;
    bool inside = false;
    const int lines = alongRows ? area.height() : area.width();
    const int span = alongRows ? area.width() : area.height();
    for (int i = 0; i < lines; ++i) {
        bool any = false;
        for (int j = 0; j < span && !any; ++j) {
            const int x = alongRows ? area.left() + j : area.left() + i;
            const int y = alongRows ? area.top() + i : area.top() + j;
            any = painted(image, x, y);
        }
        if (any && !inside)
            ++count;
        inside = any;
    }
    return count;
}

} // namespace MathTestSupport
