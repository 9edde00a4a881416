#pragma once

#include "TovelCore/Support/TextRange.h"
#include "TovelText/AttributedString.h"

#include <QFlags>
#include <QHash>
#include <functional>
#include <optional>
#include <vector>

// A range of the writing text view's storage as other programs should see it: hidden Markdown
// marks left out, the glyphs drawn in their place (list markers, callout symbols, footnote
// numbers, scene breaks) written as text, and the editor's own attributes dropped. Copy, Cut and
// assistive technology all read this one projection.
struct WritingTextProjection {
    QString string;
    // The attributes of `string` as runs in text order, neighbours differing; empty when they were
    // not asked for, and without their attributes when a visitor read them.
    QList<AttributedString::Run> runs;
    // The storage position of the range's start.
    qsizetype origin = 0;
    // For each storage position of the range: where that character, or the glyph text standing
    // for it, begins in `string`; -1 for hidden characters without one.
    std::vector<qsizetype> positions;
    // For each storage position of the range and its end: where a caret there falls in `string`.
    // Never decreasing.
    std::vector<qsizetype> offsets;

    // What to build besides the text: a request that reads only the string skips the rest.
    enum class Part { attributes = 1, positions = 2, offsets = 4 };
    Q_DECLARE_FLAGS(Parts, Part)
    static constexpr Parts everything{Part::attributes, Part::positions, Part::offsets};

    // Empty for a range outside the storage or without characters. Without `attributes` there are no
    // runs; without `positions` or `offsets` those stay empty.
    static WritingTextProjection of(const AttributedString &storage, TextRange range, Parts parts = everything);
    // Called with the attributes of each run as the run starts, in text order. The attributes are
    // read while the walk has them at hand, where reading them afterwards would fetch tens of
    // thousands of scattered dictionaries again; `runs` then hold their starts only.
    using RunVisitor = std::function<void(const TextAttributes &attributes)>;
    static WritingTextProjection of(const AttributedString &storage, TextRange range, Parts parts, const RunVisitor &visitRun);
    // The attributes without the editor's own keys; fonts, colours, links and paragraph styles stay.
    static TextAttributes projectedAttributes(const TextAttributes &attributes);

    // The string with its runs.
    AttributedString attributedText() const;
    // The end of run `index` in `string`.
    qsizetype runEnd(qsizetype index) const { return index + 1 < runs.size() ? runs[index + 1].start : string.size(); }

    // Where a storage position's character stands in `string`, when recorded.
    std::optional<qsizetype> position(qsizetype storagePosition) const;
    // The text with each object character that has a label (keyed by storage position) replaced
    // by that label.
    QString plainText(const QHash<qsizetype, QString> &labels) const;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(WritingTextProjection::Parts)

namespace WritingTextProjectionText {
// What a scene-break line reads as.
inline const QString sceneBreak = QStringLiteral("Scene break");
} // namespace WritingTextProjectionText
