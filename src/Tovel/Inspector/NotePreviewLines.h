#pragma once

#include "Shared/MarkdownReading/MarkdownRenderer.h"

#include <QString>
#include <optional>

// What the hover preview shows for one reading block: a compact line whose look depends on the
// block's kind. Values only, so the wording can be checked without drawing it.
struct BlockPreviewLine {
    enum class Style {
        heading,     // semibold, 13 points at level 1, 12 below
        paragraph,   // 12 points
        bullet,      // `marker` then the text
        numbered,    // `marker` ("3.") then the text
        icon,        // `symbol` at 10 points, then the text at 11
        code,        // monospaced
        callout,     // `symbol` and the title in the callout's tint
        quote,       // a bar, then the quoted text in italics
        term,        // definition term
        description, // definition description, inset
        details,     // `symbol` chevron, then the summary
        indented,    // inset summary
        divider,
    };

    Style style = Style::paragraph;
    QString text;
    QString symbol;
    QString marker;
    int level = 0;
    int lineLimit = 0; // 0: no limit
    std::optional<MarkdownRenderer::CalloutKind> callout;

    friend bool operator==(const BlockPreviewLine &, const BlockPreviewLine &) = default;
};

BlockPreviewLine blockPreviewLine(const MarkdownRenderer::Block &block);
