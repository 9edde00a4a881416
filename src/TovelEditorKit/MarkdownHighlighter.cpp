/*
 * Runs the styling pass from its root and holds the helpers that the block and inline rules share.
 * apply() seeds a root style from the options, walks the tree, then styles block anchors and
 * pictures, which are found by scanning the source and not by visiting nodes. Pass::add clamps its
 * range to the source, so a node range that runs past the text does no harm there. A node is
 * styled before its children, and the scans come last, so the later and more specific attribute
 * stands where ranges overlap.
 */
#include "TovelEditorKit/MarkdownHighlighter.h"
#include "TovelEditorKit/BlockImages.h"
#include "TovelEditorKit/MarkdownHighlighterPass.h"
#include "TovelEditorKit/SourceScan.h"

#include "Shared/Themes/SystemColors.h"
#include "TovelCore/Support/Regex.h"
#include "TovelCore/Support/TextLines.h"
#include "TovelText/TextStorage.h"

#include <algorithm>

namespace MarkdownHighlighter {

using namespace detail;

Tiers Tiers::system()
{
    return {SystemColors::secondaryLabel(), SystemColors::tertiaryLabel(), SystemColors::quaternaryLabel()};
}

FontDesign design(const Font &font)
{
    return font.family().contains(QStringLiteral("Serif")) ? FontDesign::serif : FontDesign::standard;
}

namespace {

// DemiBold is the weight that headings, strong text and definition terms ask for, so it has to
// count as bold here.
bool isSemiboldOrHeavier(QFont::Weight weight)
{
    return weight >= QFont::DemiBold;
}

// Block pictures stand in for formulas, diagrams and embeds, those of the pass's scope, each only
// when the host can draw its kind.
void markPictures(const Pass &pass)
{
    const Options &options = pass.options;
    if (options.mathImage)
        BlockImages::markMath(pass.storage, pass.source, options.mathImage, options.scope, options.knownSources);
    if (options.diagramImage)
        BlockImages::markDiagrams(pass.storage, pass.source, options.diagramImage, options.scope, options.knownSources);
    if (options.embedImage)
        BlockImages::markEmbeds(pass.storage, pass.source, options.embedImage, options.scope);
}

// The block anchors of the pass's scope (they stay on their line): tertiary, and hidden when they
// follow text on their line.
void styleBlockAnchors(const Pass &pass)
{
    const TextRange within = pass.options.scope.value_or(TextRange{0, pass.source.size()});
    SourceScan::blockAnchors().forEachMatch(pass.source, within, [&](const Regex::Match &match) {
        const TextRange range = pass.clamp(match.range());
        if (range.isEmpty())
            return true;
        pass.add(TextAttribute::foregroundColor, pass.options.tiers.tertiary, range);
        if (pass.options.renderMarkdown && lineBounds(pass.source, range.location).start < range.location)
            pass.add(EditorAttribute::tovelHiddenMarker, true, range);
        return true;
    });
}

} // namespace

// Mono wins over face, face over family, and family over the system font. Mono text is set two
// points smaller, so size 15 gives 13. Mono and system fonts take the exact weight; a face or
// family only turns bold from DemiBold up and otherwise keeps its own weight.
Font Style::font() const
{
    Font result;
    if (mono) {
        result = Font::monospacedFont(size - 2, weight);
    } else if (face) {
        return facedFont(*face);
    } else if (family) {
        Font converted = family->withSize(size);
        if (isSemiboldOrHeavier(weight))
            converted = converted.withWeight(QFont::Bold);
        if (italic)
            converted = converted.withItalic(true);
        return converted;
    } else {
        result = SystemFonts::font(size, weight, design);
    }
    if (italic)
        result = result.withItalic(true);
    return result;
}

Font Style::facedFont(const Font &faceFont) const
{
    Font result = faceFont.withSize(size);
    if (isSemiboldOrHeavier(weight))
        result = result.withWeight(QFont::Bold);
    if (italic)
        result = result.withItalic(true);
    return result;
}

void apply(const MarkdownNode &node, TextStorage &storage, const QString &source, const Options &options)
{
    const Pass pass{storage, source, options};
    Style root;
    root.size = options.bodyFont.pointSize();
    root.design = design(options.bodyFont);
    // With both options on, the face decides, because Style::font() tests it before the family.
    if (options.typesetInBodyFace)
        root.face = options.bodyFont;
    if (options.followsBodyFamily)
        root.family = options.bodyFont;

    walk(node, pass, root);
    // Comes after the walk so that the tertiary colour replaces whatever the surrounding block
    // gave the anchor.
    styleBlockAnchors(pass);
    if (options.renderMarkdown)
        markPictures(pass);
}

namespace detail {

// In a text of 10, {8, 5} becomes {8, 2}, {-2, 5} becomes {0, 3}, and {12, 3} becomes an empty
// range at 10.
TextRange Pass::clamp(TextRange range) const
{
    const qsizetype length = source.size();
    const qsizetype start = std::clamp<qsizetype>(range.location, 0, length);
    // Computed without overflow for ranges that claim to run past any text.
    const qsizetype end = range.length > length - range.location ? length
                                                                  : std::clamp<qsizetype>(range.location + range.length, start, length);
    return TextRange::fromBounds(start, std::max(start, end));
}

void Pass::add(const QString &key, const AttributeValue &value, TextRange range) const
{
    const TextRange clamped = clamp(range);
    if (!clamped.isEmpty())
        storage.addAttribute(key, value, clamped);
}

void Pass::add(const TextAttributes &attributes, TextRange range) const
{
    const TextRange clamped = clamp(range);
    if (!clamped.isEmpty() && !attributes.isEmpty())
        storage.addAttributes(attributes, clamped);
}

void NodeScope::set(const TextAttributes &attributes, std::optional<TextRange> over) const
{
    pass.add(attributes, over.value_or(range));
}

// Refuses a range as long as the node, which would make the whole node vanish. The exception is a
// suffix behind a node with inner text: in "==a=={.wide}" the suffix has 7 characters and the node
// 5, yet it may be hidden.
void NodeScope::hide(TextRange over) const
{
    if (!pass.options.renderMarkdown)
        return;
    const TextRange clamped = pass.clamp(over);
    if (clamped.isEmpty())
        return;
    const bool shorter = clamped.length < range.length;
    const bool trailsTheText = clamped.location >= range.end() && inner && !inner->isEmpty();
    if (shorter || trailsTheText)
        pass.storage.addAttribute(EditorAttribute::tovelHiddenMarker, true, clamped);
}

// For "**ab**" with inner text from 2 to 4, this hides 0 to 2 and 4 to 6. The max() calls turn an
// inner range that reaches past the node into an empty one, which hide() ignores.
void NodeScope::hideMarks() const
{
    if (!inner)
        return;
    hide(TextRange::fromBounds(range.location, std::max(range.location, inner->location)));
    hide(TextRange::fromBounds(inner->end(), std::max(inner->end(), range.end())));
}

// contentsEnd leaves out the terminator and counts "\r\n" as one: "ab\r\n" gives start 0,
// contentsEnd 2 and end 4. On a last line without a terminator both ends are equal.
LineBounds lineBounds(const QString &text, qsizetype position)
{
    const TextRange line = TextLines::lineRange(text, std::clamp<qsizetype>(position, 0, text.size()));
    LineBounds bounds{line.location, line.end(), line.end()};
    if (bounds.contentsEnd > bounds.start && TextLines::isLineSeparator(text.at(bounds.contentsEnd - 1))) {
        --bounds.contentsEnd;
        if (text.at(bounds.contentsEnd) == u'\n' && bounds.contentsEnd > bounds.start && text.at(bounds.contentsEnd - 1) == u'\r')
            --bounds.contentsEnd;
    }
    return bounds;
}

// Justified spacing and hyphenation would shift the columns of code and tables. The style is read
// at each paragraph's start and written back to the whole paragraph, even where the range covers
// only part of it.
void setsAsTyped(TextRange range, const Pass &pass)
{
    const TextRange clamped = pass.clamp(range);
    qsizetype position = clamped.location;
    while (position < clamped.end()) {
        const TextRange paragraph = TextLines::paragraphRange(pass.source, position);
        const std::optional<ParagraphStyle> style =
            pass.storage.attribute(TextAttribute::paragraphStyle, paragraph.location).paragraphStyle();
        if (style && (style->alignment == TextAlignment::justified || style->hyphenationFactor > 0)) {
            ParagraphStyle typed = *style;
            typed.alignment = TextAlignment::natural;
            typed.hyphenationFactor = 0;
            pass.add(TextAttribute::paragraphStyle, typed, paragraph);
        }
        // The step of at least one keeps the loop moving whatever paragraph range comes back.
        position = std::max(paragraph.end(), position + 1);
    }
}

} // namespace detail

} // namespace MarkdownHighlighter
