#pragma once

#include "TovelCore/Support/TextRange.h"
#include "TovelText/Color.h"
#include "TovelText/Font.h"

#include <QHash>
#include <QPointF>
#include <QString>
#include <optional>

class Regex;
class TextStorage;
class TextView;

// The second styling pass of live preview. After the highlighter has styled the inline syntax and
// marked the blocks it parsed, this pass walks the scope paragraph by paragraph and gives block
// constructs their layout: quote and callout indents and bars, bullets, numbers and task boxes,
// definition descriptions, raised footnote numbers and the notes below, and, in the manuscript
// look, scene breaks. What is drawn in place of a hidden mark is left in attributes for the
// layout manager. Lines are recognised by their text; in the editor's profile some only count
// when the highlighter's mark confirms them.
namespace BlockTypography {

enum class Profile { manuscript, markdownEditor };

using Numbering = QHash<QString, int>;

// What the footnotes of a whole text come to: the numbers, where the first definition stands, and
// how many definitions there are once asked.
struct FootnoteFacts {
    Numbering numbering;
    std::optional<qsizetype> firstDefinition;
    std::optional<qsizetype> definitionCount;
};

// The footnote facts of a text kept by its view across the view's edits: each keystroke styles a
// few paragraphs, but the numbering reads the whole text. An edit whose lines hold no footnote mark
// before or after it cannot change the facts (every reference and definition lies on one line and
// holds "[^"), so they are carried over it without reading the rest of the text or keeping a copy
// of it.
class FootnoteTally {
public:
    // The text became `now` by replacing what is `changed` in it, which held `replaced`.
    void edited(const QString &now, TextRange changed, QStringView replaced);
    void forget() { m_facts.reset(); }
    // The facts of `text`, the text as the edits told leave it; found again when not known.
    const FootnoteFacts &of(const QString &text, bool counted);

private:
    std::optional<FootnoteFacts> m_facts;
    qsizetype m_length = 0;
};

// Styles the whole paragraphs that `scope` touches, inside the caller's editing batch. `source`
// is the storage's text. Sizes are multiples of `body`'s point size. `ink` colours quote and
// callout text in the manuscript profile only. `footnotes`, where the caller keeps one, carries
// the footnote facts from one pass to the next; without it they are found from the whole text.
void apply(TextStorage &storage, const QString &source, TextRange scope, const Font &body, const Color &bar, const Color &accent,
           const Color &quiet, const Color &ink, bool foldsNotes = false, Profile profile = Profile::manuscript,
           FootnoteTally *footnotes = nullptr);

// -- Footnotes

// Every label referenced or defined in the text, numbered from 1 in order of first reference
// (notes never referenced come after), endnotes ("en" and digits) in a sequence of their own.
// A caller compares numberings to tell whether the whole text needs the pass again.
Numbering footnoteNumbering(const QString &text);
bool isEndnote(const QString &label);
// What is shown for a label's number: lower-case roman numerals for endnotes up to 3999, else
// the decimal number (at least 1).
QString glyph(const QString &label, int number);
// Hides each reference in a paragraph's trimmed text (starting at `trimmedStart` in the storage)
// and leaves its raised number on its last character.
void raiseFootnoteReferences(TextStorage &storage, qsizetype trimmedStart, const QString &trimmed, const Numbering &numbering,
                             const Font &body, const Color &accent);

// -- Quotes and callouts

struct CalloutIndents {
    qreal bar = 0;  // where the bar's indent lies, as a quote's
    qreal text = 0; // where every line of the callout starts, after the drawn title
};
// The title drawn for a callout kind: "-" become spaces, each word capitalised.
QString calloutTitle(const QString &kind);
CalloutIndents calloutIndents(const QString &kind, const Font &body);
// The same for a title of the given drawn width.
CalloutIndents calloutIndents(qreal titleWidth, qreal bodySize);
// Whether the paragraph before `position` leaves a quote open: the nearest quote line within 60
// plain paragraphs above, with no blank line, list item, heading, fence or scene break between.
bool quoteContinues(qsizetype position, const QString &source);

// -- Tasks

// The character of the drawn task box within 4 points of `viewPoint` (document coordinates of
// the view), or none.
std::optional<qsizetype> taskCheckboxLocation(TextView &view, QPointF viewPoint);
// Flips the task box on the line holding `index` through the view's own change protocol (one
// undo step, seen by its delegate). False when the line holds no task or the view refuses.
bool toggleTask(qsizetype index, TextView &view);

// -- The recognisers, matched against one paragraph's text without its line breaks.
namespace Recognisers {
const Regex &quoteMarker();
const Regex &listMarker();
const Regex &taskMarker();
const Regex &definitionDescriptionMarker();
const Regex &calloutMarker();
const Regex &fenceMarker();
// Also run over the whole text, "^" at every line.
const Regex &definition();
const Regex &reference();
const Regex &bareHeadingMark();
} // namespace Recognisers

} // namespace BlockTypography
