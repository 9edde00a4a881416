#pragma once

#include "TovelCore/Support/TextRange.h"

#include <QString>
#include <optional>

// Hard Wrap Paragraph: re-flows the plain top-level paragraphs that the selection touches so that
// no line is longer than a column, greedily, never breaking inside links, tags, inline code and
// similar spans. Everything else (headings, lists, quotes, code, tables, paragraphs with hard
// line breaks) stays as it is.
namespace MarkdownHardWrap {

struct Result {
    QString text;        // the note's whole new text
    TextRange selection; // the selection in it

    friend bool operator==(const Result &, const Result &) = default;
};

inline constexpr int defaultColumn = 80;

// Absent when nothing changes: a column below 10, an empty text, no paragraph to wrap, or
// paragraphs that are laid out already.
std::optional<Result> apply(const QString &text, TextRange selection, int column = defaultColumn);

} // namespace MarkdownHardWrap
