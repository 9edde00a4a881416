#pragma once

#include "TovelCore/Support/TextRange.h"

#include <QList>
#include <QString>

// One heading of a note's outline.
struct MarkdownOutlineItem {
    int id = 0;       // position in the outline, from 0
    int level = 1;    // 1 to 6
    QString title;    // the heading's text without markup; "Untitled heading" when empty
    TextRange range;  // the heading node's range, moved by the source offset

    qsizetype location() const { return range.location; }

    friend bool operator==(const MarkdownOutlineItem &, const MarkdownOutlineItem &) = default;
};

// The headings of a note, for the inspector's outline and the editor's scroll-to-heading. Only
// top-level headings count: headings inside quotes, callouts and lists are not in the outline.
namespace MarkdownOutline {

QList<MarkdownOutlineItem> items(const QString &text, qsizetype sourceOffset = 0);

} // namespace MarkdownOutline
