/*
 * Decides during layout what hidden and folded characters become. shouldGenerateGlyphs turns them
 * into null glyphs, apart from anchors, which become control characters; shouldUseAction then
 * treats an anchor as whitespace and boundingBoxForControlGlyph says how wide it is, leaving room
 * for what is drawn there. The anchor rule is written twice, in isAnchor and in the run loop of
 * shouldGenerateGlyphs, and both must change together. The remaining hooks keep footnote
 * references joined to their words and adjust finished lines. Folding applies in any case, hiding
 * only while m_hidesMarkers is set.
 */
#include "TovelEditorKit/EditorMarkerLayoutDelegate.h"
#include "TovelEditorKit/BlockPicture.h"
#include "TovelEditorKit/EditorAttributes.h"
#include "TovelEditorKit/EditorFolding.h"
#include "TovelEditorKit/HeadingAir.h"

#include "TovelText/LayoutManager.h"
#include "TovelText/TextStorage.h"

namespace {

bool isLineFeedOrReturn(QChar c) { return c == u'\n' || c == u'\r'; }

// Present with a valid value: presence is what counts for these keys.
bool holds(const TextAttributes &attributes, const QString &key)
{
    const AttributeValue *value = findAttribute(attributes, key);
    return value && value->isValid();
}

// The keys whose hidden characters must keep a place in the line, because something is drawn there
// or the spot has to hold its position.
bool isAnchorKey(const QString &key)
{
    using namespace EditorAttribute;
    for (const QString *anchorKey : {&tovelFootnoteReferenceGlyph, &tovelNotesSummary, &tovelEmptyBlockAnchor, &tovelTableCellPad, &tovelBlockImage}) {
        if (isAttributeKey(key, *anchorKey))
            return true;
    }
    return false;
}

bool hasAnchorKey(const TextAttributes &attributes)
{
    for (auto it = attributes.cbegin(), end = attributes.cend(); it != end; ++it) {
        if (it.value().isValid() && isAnchorKey(it.key()))
            return true;
    }
    return false;
}

// A missing style counts as having equal indents.
bool indentsDiffer(const ParagraphStyle *style) { return style && style->firstLineHeadIndent != style->headIndent; }

// A hidden mark opening a paragraph whose first line is indented unlike the rest anchors the
// first line's indent.
bool indentsDiffer(const TextAttributes &attributes)
{
    const AttributeValue *value = findAttribute(attributes, TextAttribute::paragraphStyle);
    return indentsDiffer(value ? value->get<ParagraphStyle>() : nullptr);
}

// Everything a run's glyphs depend on, read in one pass over its small dictionary: asked of every
// run of every paragraph laid out, and a hidden run's dictionary is a long one.
struct RunMarks {
    bool folded = false;
    bool hidden = false;
    bool anchorKey = false;
    // Borrowed from the run's dictionary and not owned, so use it only while that run is being
    // visited.
    const ParagraphStyle *style = nullptr;
};

RunMarks marksOf(const TextAttributes &attributes)
{
    RunMarks marks;
    for (auto it = attributes.cbegin(), end = attributes.cend(); it != end; ++it) {
        const QString &key = it.key();
        if (isAttributeKey(key, EditorAttribute::foldedBody))
            marks.folded = it.value().isValid();
        else if (isAttributeKey(key, EditorAttribute::tovelHiddenMarker))
            marks.hidden = it.value().isValid();
        else if (isAttributeKey(key, TextAttribute::paragraphStyle))
            marks.style = it.value().get<ParagraphStyle>();
        else if (!marks.anchorKey && isAnchorKey(key))
            marks.anchorKey = it.value().isValid();
    }
    return marks;
}

// Only a line feed or carriage return before the character counts, besides the start of the text:
// in "a", line feed, "b", index 2 opens a line and index 1 does not.
bool opensLine(const TextStorage &storage, qsizetype index)
{
    return index == 0 || isLineFeedOrReturn(storage.string().at(index - 1));
}

// An anchor key is enough by itself. A plain hidden mark is an anchor only as the first character
// of a line whose paragraph has a different first-line indent, which would be lost if that glyph
// were null.
bool isAnchor(const TextStorage &storage, qsizetype index, const TextAttributes &attributes)
{
    if (hasAnchorKey(attributes))
        return true;
    if (!holds(attributes, EditorAttribute::tovelHiddenMarker))
        return false;
    return opensLine(storage, index) && indentsDiffer(attributes);
}

} // namespace

bool EditorMarkerLayoutDelegate::isLayoutAnchor(const TextStorage &storage, qsizetype index)
{
    if (index < 0 || index >= storage.length())
        return false;
    return isAnchor(storage, index, storage.attributes(index));
}

bool EditorMarkerLayoutDelegate::shouldGenerateGlyphs(LayoutManager &layoutManager, QList<GlyphProperties> &properties,
                                                      TextRange glyphRange)
{
    const TextStorage *storage = layoutManager.textStorage();
    if (!storage)
        return false;
    // The requested range may reach beyond the text, so it is cut to the characters that exist.
    const TextRange scope = TextRange::fromBounds(std::max<qsizetype>(glyphRange.location, 0),
                                                  std::min(glyphRange.end(), storage->length()));
    if (scope.isEmpty())
        return false;
    const QString &text = storage->string();
    GlyphProperties *glyphs = properties.data();
    bool changed = false;
    // One walk over the runs, each asked once: text without marks costs next to nothing, and a
    // hidden run decides its anchors for all its characters but a line's first.
    storage->forEachRun(scope, [&](const TextAttributes &attributes, TextRange run) {
        const RunMarks marks = marksOf(attributes);
        const bool folded = marks.folded;
        const bool hidden = m_hidesMarkers && marks.hidden;
        if (!folded && !hidden)
            return true;
        const bool anchorKey = hidden && marks.anchorKey;
        // The indent test is made once for the run; only the question of which characters open a
        // line is left to the loop.
        const bool anchorsLineStart = hidden && !anchorKey && indentsDiffer(marks.style);
        for (qsizetype c = run.location; c < run.end(); ++c) {
            // Entries count from the start of the range, and glyph and character positions are
            // taken as equal: for a range from 100, character 103 is entry 3.
            GlyphProperties &property = glyphs[c - glyphRange.location];
            // A line break in a folded body does not become null here. Unless it is a hidden mark
            // too, its glyph stays, so the body still divides into lines, which
            // shouldSetLineFragmentRect then collapses.
            if (folded && !isLineFeedOrReturn(text.at(c))) {
                property |= GlyphProperty::null;
            } else if (!hidden) {
                continue;
            } else if (anchorKey || (anchorsLineStart && opensLine(*storage, c))) {
                // Assigned and not added, so other properties of the glyph are dropped; the null
                // property is added to what is there.
                property = GlyphProperty::controlCharacter;
            } else {
                property |= GlyphProperty::null;
            }
            changed = true;
        }
        return true;
    });
    return changed;
}

ControlCharacterAction EditorMarkerLayoutDelegate::shouldUseAction(LayoutManager &layoutManager, ControlCharacterAction action,
                                                                   qsizetype characterIndex)
{
    const TextStorage *storage = layoutManager.textStorage();
    if (m_hidesMarkers && storage && isLayoutAnchor(*storage, characterIndex))
        return ControlCharacterAction::whitespace;
    return action;
}

// Gives an anchor the width of what stands in its place. The first match wins: cell padding, then
// the picture, then a footnote number or notes summary. An anchor with none of these, such as one
// kept for its indent, is 0 wide but still has its font's line height. Without a font the box is
// empty.
QRectF EditorMarkerLayoutDelegate::boundingBoxForControlGlyph(LayoutManager &layoutManager, qsizetype, TextContainer *, QRectF,
                                                              QPointF, qsizetype characterIndex)
{
    const TextStorage *storage = layoutManager.textStorage();
    if (!storage || !isLayoutAnchor(*storage, characterIndex))
        return {};
    const TextAttributes attributes = storage->attributes(characterIndex);
    const std::optional<Font> font = attributes.value(TextAttribute::font).font();
    if (!font)
        return {};
    qreal width = 0;
    if (const std::optional<double> pad = attributes.value(EditorAttribute::tovelTableCellPad).number()) {
        width = *pad;
    } else if (const auto picture = attributes.value(EditorAttribute::tovelBlockImage).object<BlockPicture>()) {
        width = picture->size().width();
    } else {
        std::optional<QString> label = attributes.value(EditorAttribute::tovelFootnoteReferenceGlyph).string();
        if (!label)
            label = attributes.value(EditorAttribute::tovelNotesSummary).string();
        if (label)
            width = font->width(*label) + 1;
    }
    return QRectF(0, 0, width, layoutManager.defaultLineHeightForFont(*font));
}

// Both line-breaking hooks ask here, so word wrap and hyphenation follow the same rule. With
// markers shown, breaks are not restricted.
bool EditorMarkerLayoutDelegate::breakAllowed(LayoutManager &layoutManager, qsizetype characterIndex) const
{
    const TextStorage *storage = layoutManager.textStorage();
    return !(m_hidesMarkers && storage && footnoteJoinForbidsBreak(*storage, characterIndex));
}

bool EditorMarkerLayoutDelegate::shouldBreakLineByWordBeforeCharacter(LayoutManager &layoutManager, qsizetype characterIndex)
{
    return breakAllowed(layoutManager, characterIndex);
}

bool EditorMarkerLayoutDelegate::shouldBreakLineByHyphenatingBeforeCharacter(LayoutManager &layoutManager, qsizetype characterIndex)
{
    return breakAllowed(layoutManager, characterIndex);
}

// Keeps a footnote reference with the word before it and with punctuation after it. In "word[^1],"
// with the mark hidden at 4 to 7, no break is allowed before 4 to 7, nor before the comma at 8; if
// 8 were a space, a break there would be allowed.
bool EditorMarkerLayoutDelegate::footnoteJoinForbidsBreak(const TextStorage &storage, qsizetype index)
{
    if (index < 1 || index >= storage.length())
        return false;
    const TextRange whole{0, storage.length()};
    auto hiddenRunHoldsReference = [&](qsizetype at) {
        // Asked for every character a line could break before: the longest run is worth finding
        // only under a hidden mark, since the run of unmarked text can span the whole note.
        if (!storage.attribute(EditorAttribute::tovelHiddenMarker, at).isValid())
            return false;
        TextRange run;
        // The second lookup widens to the full hidden run, since the reference attribute may sit
        // on only some of its characters.
        storage.attribute(EditorAttribute::tovelHiddenMarker, at, &run, whole);
        bool found = false;
        storage.enumerateAttribute(EditorAttribute::tovelFootnoteReferenceGlyph, run, [&](const AttributeValue &value, TextRange, bool &stop) {
            found = stop = value.isValid();
        });
        return found;
    };
    if (hiddenRunHoldsReference(index))
        return true;
    // The character just after a hidden reference: only white space may begin a new line here.
    if (hiddenRunHoldsReference(index - 1)) {
        const QChar c = storage.string().at(index);
        const bool whiteSpace = c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029);
        return !whiteSpace;
    }
    return false;
}

bool EditorMarkerLayoutDelegate::shouldSetLineFragmentRect(LayoutManager &layoutManager, QRectF &lineFragmentRect,
                                                           QRectF &lineFragmentUsedRect, qreal &baselineOffset, TextContainer *,
                                                           TextRange glyphRange)
{
    const TextStorage *storage = layoutManager.textStorage();
    if (!storage || storage->length() == 0)
        return false;
    // Asked for every line: the line's folding and paragraph style come from one run lookup and
    // one pass over its dictionary.
    const qsizetype character = std::min(layoutManager.characterIndexForGlyph(glyphRange.location), storage->length() - 1);
    bool folded = false;
    const ParagraphStyle *style = nullptr;
    // The range is one character long and the callback returns false, so only the run at the
    // line's start is read and it speaks for the whole line. The style pointer is used after the
    // walk, so the storage must not change before then.
    storage->forEachRun({character, 1}, [&](const TextAttributes &attributes, TextRange) {
        for (auto it = attributes.cbegin(), end = attributes.cend(); it != end; ++it) {
            if (isAttributeKey(it.key(), EditorAttribute::foldedBody))
                folded = it.value().isValid();
            else if (isAttributeKey(it.key(), TextAttribute::paragraphStyle))
                style = it.value().get<ParagraphStyle>();
        }
        return false;
    });
    // Folding is tested before anything else: a folded line is collapsed even with markers shown,
    // and gets no heading spacing.
    if (folded && glyphRange.length > 0) {
        EditorFolding::collapseLine(lineFragmentRect, lineFragmentUsedRect, baselineOffset);
        return true;
    }
    if (m_hidesMarkers)
        return HeadingAir::apply(*storage, character, style, lineFragmentRect, lineFragmentUsedRect, baselineOffset);
    return false;
}
