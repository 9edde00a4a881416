#pragma once

#include "TovelCore/Support/TextRange.h"

#include <QList>
#include <QString>
#include <optional>

// A foldable section of a note: a heading line and the body it rules.
struct MarkdownSection {
    int index = 0;     // position of the heading in the outline
    int level = 1;
    QString title;     // the outline item's title
    TextRange heading; // the heading's line without its terminator
    TextRange body;    // from the next line to the line of the next heading of the same or a higher rank

    bool isFoldable() const { return body.length > 0; }

    friend bool operator==(const MarkdownSection &, const MarkdownSection &) = default;
};

namespace MarkdownSections {

// One section per outline item, in order.
QList<MarkdownSection> sections(const QString &text);
// The innermost section whose heading start ... body end (inclusive) holds `offset`.
std::optional<MarkdownSection> section(qsizetype offset, const QString &text);

} // namespace MarkdownSections
