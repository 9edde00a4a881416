#pragma once

#include "TovelText/AttributedString.h"
#include "TovelText/Font.h"

#include <optional>

// The caret's height from the text it stands in, rather than from the whole line fragment, which
// the paragraph spacing makes taller.
namespace CaretMetrics {

struct Line {
    qreal ascender = 0;
    qreal height = 0;
    friend bool operator==(const Line &, const Line &) = default;
};

// The tallest ascender and the lowest descender of the fonts over the range (clipped to the
// storage), characters without a font counting as `fallback`. None when the clipped range is empty
// or the fonts have no height.
std::optional<Line> line(TextRange range, const AttributedString &storage, const Font &fallback);

} // namespace CaretMetrics
