#pragma once

#include "TovelCore/Support/TextRange.h"

#include <QList>
#include <QString>
#include <optional>

// Where TeX math sits in a note's Markdown text. The reading view, the exporters, the editor's
// pictures and the rich-content scan all ask here, so they agree on every span. Pure and
// thread-safe; code is not special here (callers that skip math in code do so themselves).
namespace MarkdownMathSyntax {

struct Span {
    TextRange range; // the whole span, delimiters included
    QString latex;   // between the delimiters, trimmed; never empty
    bool isDisplay = false;
    friend bool operator==(const Span &, const Span &) = default;
};

// Every math span of `text`, in location order; spans never overlap. Display delimiters ($$ and
// \[ \]) may run over lines and win over inline ones ($ and \( \)), which stay on one line and
// are refused when glued to a word before or a digit after.
QList<Span> spans(const QString &text);
// The span of `text` over exactly `range`, which must be the range of one of spans(text): read
// from its delimiters alone, without the search. Nothing when the range cannot be such a span.
std::optional<Span> spanAt(const QString &text, TextRange range);

} // namespace MarkdownMathSyntax
