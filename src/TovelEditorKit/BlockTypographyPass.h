#pragma once

// What the block typography rules share: one run's settings and whole-text findings, the
// paragraph being styled, and the steps every rule uses. Private to the pass's sources.

#include "TovelEditorKit/BlockTypography.h"
#include "TovelText/ParagraphStyle.h"
#include "TovelText/TextAttributes.h"

namespace BlockTypography::detail {

struct Pass {
    TextStorage &storage;
    const QString &source;
    Font body;
    qreal size = 0; // the body's point size, which every block metric is a multiple of
    Color bar;
    Color accent;
    Color quiet;
    std::optional<Color> ink; // quote text colour, in the manuscript profile only
    bool foldsNotes = false;
    Profile profile = Profile::manuscript;

    Numbering numbering;
    std::optional<qsizetype> firstDefinition;
    qsizetype definitionCount = 0;
    QString notesSummary;

    bool isEditor() const { return profile == Profile::markdownEditor; }
    bool has(const QString &key, qsizetype index) const;
};

// One paragraph: its range (with its line break) and its text without the line breaks at its
// ends, which the recognisers see. Match offsets count from `trimmedStart`.
struct Paragraph {
    TextRange range;
    qsizetype trimmedStart = 0;
    QString trimmed;

    qsizetype start() const { return range.location; }
    qsizetype trimmedLength() const { return trimmed.size(); }
};
Paragraph paragraphAt(const QString &source, qsizetype position);
// Trimmed of U+000A to U+000D, U+0085, U+2028 and U+2029.
QString trimmedOfNewlines(const QString &text, qsizetype *leading = nullptr);

// The recogniser's match at the start of the trimmed text: the marker's length, or none.
std::optional<qsizetype> markerLength(const Regex &regex, const Paragraph &paragraph);

// rounded to the nearest point, halves away from zero
qreal rounded(qreal value);

// A mutable copy of the paragraph style at the paragraph's start (a default one without).
ParagraphStyle styled(const Pass &pass, const Paragraph &paragraph);
void setStyle(const Pass &pass, const Paragraph &paragraph, const ParagraphStyle &style);
// Hides a marker; an empty marker (nothing after it) keeps its line's height through an anchor
// on its last character.
void hideMarker(const Pass &pass, TextRange marker, bool empty);
// Where what stands for a hidden marker is drawn: right after it, or on its last character
// when nothing follows it.
qsizetype glyphCharacter(TextRange marker, bool empty);
void raiseReferences(const Pass &pass, const Paragraph &paragraph);

// The rules; each returns whether it claimed the paragraph.
bool styleCallout(const Pass &pass, const Paragraph &paragraph);
bool styleTask(const Pass &pass, const Paragraph &paragraph);
bool styleQuote(const Pass &pass, const Paragraph &paragraph);
bool styleLazyContinuation(const Pass &pass, const Paragraph &paragraph, bool quoteOpen);
bool styleFootnoteDefinition(const Pass &pass, const Paragraph &paragraph);
bool styleDefinitionDescription(const Pass &pass, const Paragraph &paragraph);
bool styleList(const Pass &pass, const Paragraph &paragraph);

} // namespace BlockTypography::detail
