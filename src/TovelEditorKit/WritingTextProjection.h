#pragma once

#include "TovelCore/Support/TextRange.h"
#include "TovelText/AttributedString.h"

#include <QHash>
#include <optional>
#include <vector>

// A range of the writing text view's storage as other programs should see it: hidden Markdown
// marks left out, the glyphs drawn in their place (list markers, callout symbols, footnote
// numbers, scene breaks) written as text, and the editor's own attributes dropped. Copy, Cut and
// assistive technology all read this one projection.
struct WritingTextProjection {
    AttributedString text;
    // The storage position of the range's start.
    qsizetype origin = 0;
    // For each storage position of the range: where that character, or the glyph text standing
    // for it, begins in `text`; -1 for hidden characters without one.
    std::vector<qsizetype> positions;
    // For each storage position of the range and its end: where a caret there falls in `text`.
    // Never decreasing.
    std::vector<qsizetype> offsets;

    // Empty for a range outside the storage or without characters.
    static WritingTextProjection of(const AttributedString &storage, TextRange range);
    // The attributes without the editor's own keys; fonts, colours, links and paragraph styles stay.
    static TextAttributes projectedAttributes(const TextAttributes &attributes);

    // Where a storage position's character stands in `text`, when recorded.
    std::optional<qsizetype> position(qsizetype storagePosition) const;
    // The text with each object character that has a label (keyed by storage position) replaced
    // by that label.
    QString plainText(const QHash<qsizetype, QString> &labels) const;
};

namespace WritingTextProjectionText {
// What a scene-break line reads as.
inline const QString sceneBreak = QStringLiteral("Scene break");
} // namespace WritingTextProjectionText
