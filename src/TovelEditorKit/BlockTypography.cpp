/*
 * Styles the Markdown blocks of a stretch of text by writing attributes into its storage, without
 * changing the text. The pass gathers footnote facts from the whole text, then walks the stretch
 * one paragraph at a time and offers each to a fixed sequence of stylers; the first that accepts
 * it ends the search. Whether a quote is open is carried from one paragraph to the next. The
 * patterns are matched against a paragraph without its line breaks, so their positions count from
 * its trimmed start, not from the start of the text.
 */
#include "TovelEditorKit/BlockTypography.h"
#include "TovelEditorKit/BlockTypographyPass.h"
#include "TovelEditorKit/BookParagraphs.h"
#include "TovelEditorKit/EditorAttributes.h"

#include "TovelCore/Support/Regex.h"
#include "TovelCore/Support/TextLines.h"
#include "TovelText/TextStorage.h"

#include <cmath>

namespace BlockTypography {

namespace Recognisers {

namespace {
// The patterns are constants: one that does not compile is a programming error.
Regex compiled(const QString &pattern, Regex::Options options = Regex::NoOptions)
{
    Regex regex(pattern, options);
    // Each pattern is built on first use, so a bad one ends the program then and not at start-up.
    if (!regex.isValid())
        qFatal("Block typography pattern %s does not compile: %s", qPrintable(pattern), qPrintable(regex.errorString()));
    return regex;
}
} // namespace

const Regex &quoteMarker()
{
    // Takes all the levels of a nested quote at once: "> > text" gives a marker of 4 characters.
    static const Regex regex = compiled(QStringLiteral(R"(^[ ]{0,3}(?:>[ ]?)+)"));
    return regex;
}
const Regex &listMarker()
{
    // Group 1 is the indent, group 2 the bullet or number: "  12. x" has a marker of 6. It matches
    // task lines too, so apply() tries tasks first.
    static const Regex regex = compiled(QStringLiteral(R"(^([ \t]*)([-*+]|\d{1,9}[.)])[ \t]+)"));
    return regex;
}
const Regex &taskMarker()
{
    static const Regex regex = compiled(QStringLiteral(R"(^([ \t]*)[-*+][ \t]+\[([ xX])\][ \t]+)"));
    return regex;
}
const Regex &definitionDescriptionMarker()
{
    static const Regex regex = compiled(QStringLiteral(R"(^[ ]{0,3}:[ \t]+)"));
    return regex;
}
const Regex &calloutMarker()
{
    // Group 1 is the callout's kind; a fold sign after the bracket is matched but not captured.
    // Such a line is also a quote by quoteMarker(), so callouts have to be tried before quotes.
    static const Regex regex = compiled(QStringLiteral(R"(^[ ]{0,3}>[ ]?\[!([A-Za-z0-9_-]+)\](?:[+-])?[ \t]*)"));
    return regex;
}
const Regex &fenceMarker()
{
    static const Regex regex = compiled(QStringLiteral(R"(^[ ]{0,3}(?:`{3,}|~{3,}).*$)"));
    return regex;
}
const Regex &definition()
{
    // With MultiLine, "^" matches at the start of every line, so this one can be searched for
    // through a whole text.
    static const Regex regex = compiled(QStringLiteral(R"(^\[\^([^\]\s]+)\]:[ \t]*)"), Regex::MultiLine);
    return regex;
}
const Regex &reference()
{
    // Also matches the label that opens a definition, as in "[^1]: text".
    static const Regex regex = compiled(QStringLiteral(R"(\[\^([^\]\s]+)\])"));
    return regex;
}
const Regex &bareHeadingMark()
{
    // Needs at least one space or tab after the marks: "## " matches, "##" does not.
    static const Regex regex = compiled(QStringLiteral(R"(^[ ]{0,3}#{1,6}[ \t]+$)"));
    return regex;
}

} // namespace Recognisers

namespace detail {

bool Pass::has(const QString &key, qsizetype index) const
{
    return index >= 0 && index < storage.length() && storage.attribute(key, index).isValid();
}

namespace {
bool isNewline(QChar c)
{
    // The range covers line feed, vertical tab, form feed and carriage return; the others are next
    // line and the Unicode line and paragraph separators.
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}
} // namespace

QString trimmedOfNewlines(const QString &text, qsizetype *leading)
{
    // Text made only of newlines gives an empty string, with `leading` equal to its full length.
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isNewline(text.at(from)))
        ++from;
    while (to > from && isNewline(text.at(to - 1)))
        --to;
    if (leading)
        *leading = from;
    return text.mid(from, to - from);
}

Paragraph paragraphAt(const QString &source, qsizetype position)
{
    Paragraph paragraph;
    paragraph.range = TextLines::paragraphRange(source, position);
    qsizetype leading = 0;
    paragraph.trimmed = trimmedOfNewlines(source.mid(paragraph.range.location, paragraph.range.length), &leading);
    // Adding trimmedStart to a position in `trimmed` gives the position in `source`.
    paragraph.trimmedStart = paragraph.range.location + leading;
    return paragraph;
}

std::optional<qsizetype> markerLength(const Regex &regex, const Paragraph &paragraph)
{
    // A match further along the paragraph is not a marker, whatever the pattern allows.
    const std::optional<Regex::Match> match = regex.firstMatch(paragraph.trimmed);
    if (!match || match->range().location != 0)
        return std::nullopt;
    return match->range().length;
}

qreal rounded(qreal value) { return std::round(value); }

ParagraphStyle styled(const Pass &pass, const Paragraph &paragraph)
{
    // The style at the first character speaks for the whole paragraph; without one, a default
    // style is the starting point.
    return pass.storage.attribute(TextAttribute::paragraphStyle, paragraph.start()).paragraphStyle().value_or(ParagraphStyle());
}

void setStyle(const Pass &pass, const Paragraph &paragraph, const ParagraphStyle &style)
{
    pass.storage.addAttribute(TextAttribute::paragraphStyle, style, paragraph.range);
}

void hideMarker(const Pass &pass, TextRange marker, bool empty)
{
    // For an empty block the marker's last character becomes the anchor: a marker at 10 of length
    // 2 puts it at 11. A marker of length 0 has no such character and gets none.
    pass.storage.addAttribute(EditorAttribute::tovelHiddenMarker, true, marker);
    if (empty && marker.length > 0)
        pass.storage.addAttribute(EditorAttribute::tovelEmptyBlockAnchor, true, {marker.end() - 1, 1});
}

// For a marker at 10 of length 2 this is 11 in an empty block, else 12, the first character of the
// content.
qsizetype glyphCharacter(TextRange marker, bool empty) { return empty ? marker.end() - 1 : marker.end(); }

void raiseReferences(const Pass &pass, const Paragraph &paragraph)
{
    raiseFootnoteReferences(pass.storage, paragraph.trimmedStart, paragraph.trimmed, pass.numbering, pass.body, pass.accent);
}

} // namespace detail

using namespace detail;

namespace {

// A fence line of a block the highlighter gave a background; the block's other lines stay as the
// highlighter set them.
bool styleCodeBlock(const Pass &pass, const Paragraph &paragraph)
{
    // Accepts every line on a code background, fence or not, so that a "- " or "> " inside code
    // never reaches the later stylers.
    if (!pass.has(EditorAttribute::tovelBlockBackground, paragraph.start()))
        return false;
    if (markerLength(Recognisers::fenceMarker(), paragraph))
        pass.storage.addAttribute(EditorAttribute::tovelHiddenMarker, true, {paragraph.trimmedStart, paragraph.trimmedLength()});
    return true;
}

bool styleSceneBreak(const Pass &pass, const Paragraph &paragraph)
{
    const TextRange line{paragraph.trimmedStart, paragraph.trimmedLength()};
    if (BookParagraphs::isSceneBreak(paragraph.trimmed)) {
        pass.storage.addAttribute(EditorAttribute::tovelHiddenMarker, true, line);
        // The line may carry a thematic rule already; it goes, so that the line does not hold both
        // the rule and the scene break glyph.
        pass.storage.removeAttribute(EditorAttribute::tovelThematicRule, line);
        pass.storage.addAttribute(EditorAttribute::tovelSceneBreakGlyph, pass.quiet, line);
        pass.storage.addAttribute(EditorAttribute::tovelEmptyBlockAnchor, true, {line.end() - 1, 1});
        return true;
    }
    // A heading mark with nothing after it yet: hidden, the line keeps its height.
    if (Recognisers::bareHeadingMark().firstMatch(paragraph.trimmed)) {
        hideMarker(pass, line, true);
        return true;
    }
    return false;
}

bool holdsFootnoteMark(const QString &text)
{
    // Looks at the character after each "[", so "[[^1]" is found at its second bracket. A "[" that
    // ends the text ends the search.
    for (qsizetype at = text.indexOf(u'['); at >= 0 && at + 1 < text.size(); at = text.indexOf(u'[', at + 1)) {
        if (text[at + 1] == u'^')
            return true;
    }
    return false;
}

} // namespace

void apply(TextStorage &storage, const QString &source, TextRange scope, const Font &body, const Color &bar, const Color &accent,
           const Color &quiet, const Color &ink, bool foldsNotes, Profile profile, FootnoteTally *footnotes)
{
    if (source.isEmpty())
        return;
    Pass pass{storage, source, body, body.pointSize(), bar, accent, quiet, std::nullopt, foldsNotes, profile, {}, {}, 0, {}};
    if (profile == Profile::manuscript)
        pass.ink = ink;

    // Numbers and the notes' first line come from the whole text, whatever the scope. Every
    // reference and definition holds "[^": a text without one, as most are, needs none of these
    // scans of the whole text, which otherwise ran at every keystroke.
    if (footnotes || holdsFootnoteMark(source)) {
        // Stands in when the caller passes no tally. `facts` may refer into it, so what the pass
        // needs is taken before this block ends.
        FootnoteTally once;
        const FootnoteFacts &facts = (footnotes ? *footnotes : once).of(source, foldsNotes);
        pass.numbering = facts.numbering;
        pass.firstDefinition = facts.firstDefinition;
        if (foldsNotes && pass.firstDefinition) {
            pass.definitionCount = facts.definitionCount.value_or(0);
            pass.notesSummary =
                pass.definitionCount == 1 ? QStringLiteral("1 note") : QStringLiteral("%1 notes").arg(pass.definitionCount);
        }
    }

    // A scope reaching outside the text is cut to it: with 100 characters, a start of 90 and a
    // length of 20 give 90 to 100.
    const qsizetype start = std::clamp<qsizetype>(scope.location, 0, source.size());
    const qsizetype end = std::clamp<qsizetype>(scope.location + std::max<qsizetype>(scope.length, 0), 0, source.size());
    // A scope may start in the middle of a quote, so the state at its first line has to come from
    // the text above.
    bool quoteOpen = quoteContinues(start, source);
    if (start >= end)
        return;

    qsizetype position = start;
    while (true) {
        const Paragraph paragraph = paragraphAt(source, position);
        // An empty paragraph would not move `position` on, and the loop would never end.
        if (paragraph.range.length == 0)
            break;
        // The order of this chain matters: code first, callouts before quotes, tasks before lists.
        // Branches with an empty body have done their work in the condition. Only a quote or its
        // lazy continuation sets the flag, so any other paragraph closes the quote for the next
        // one.
        bool continuesQuote = false;
        if (BookParagraphs::isBlank(source.mid(paragraph.range.location, paragraph.range.length))) {
            // nothing to style; a blank line ends a quote
        } else if (styleCodeBlock(pass, paragraph) || styleCallout(pass, paragraph) || styleTask(pass, paragraph)) {
        } else if (styleQuote(pass, paragraph) || styleLazyContinuation(pass, paragraph, quoteOpen)) {
            continuesQuote = true;
        } else if (profile == Profile::manuscript && styleSceneBreak(pass, paragraph)) {
        } else if (styleFootnoteDefinition(pass, paragraph) || styleDefinitionDescription(pass, paragraph) || styleList(pass, paragraph)) {
        } else {
            raiseReferences(pass, paragraph);
        }
        quoteOpen = continuesQuote;
        // The end is tested after styling, so a paragraph that the scope only partly covers is
        // still styled whole.
        position = paragraph.range.end();
        if (position >= end)
            break;
    }
}

} // namespace BlockTypography
