#include "TovelEditorKit/EditorMarkerLayoutDelegate.h"
#include "TovelEditorKit/BlockPicture.h"
#include "TovelEditorKit/EditorAttributes.h"
#include "TovelEditorKit/EditorFolding.h"
#include "TovelEditorKit/HeadingAir.h"

#include "TovelText/LayoutManager.h"
#include "TovelText/TextStorage.h"

namespace {

bool isLineFeedOrReturn(QChar c) { return c == u'\n' || c == u'\r'; }

bool hasAnchorKey(const TextAttributes &attributes)
{
    using namespace EditorAttribute;
    for (const QString *key : {&tovelFootnoteReferenceGlyph, &tovelNotesSummary, &tovelEmptyBlockAnchor, &tovelTableCellPad, &tovelBlockImage}) {
        if (attributes.value(*key).isValid())
            return true;
    }
    return false;
}

bool isAnchor(const TextStorage &storage, qsizetype index, const TextAttributes &attributes)
{
    if (hasAnchorKey(attributes))
        return true;
    if (!attributes.value(EditorAttribute::tovelHiddenMarker).isValid())
        return false;
    if (index > 0 && !isLineFeedOrReturn(storage.string().at(index - 1)))
        return false;
    const std::optional<ParagraphStyle> style = attributes.value(TextAttribute::paragraphStyle).paragraphStyle();
    return style && style->firstLineHeadIndent != style->headIndent;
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
    const qsizetype end = std::min(glyphRange.end(), storage->length());
    bool changed = false;
    // One lookup per run of equal attributes: text without marks costs next to nothing.
    for (qsizetype i = std::max<qsizetype>(glyphRange.location, 0); i < end;) {
        TextRange run;
        const TextAttributes attributes = storage->attributes(i, &run);
        const qsizetype runEnd = std::min(run.end(), end);
        const bool folded = attributes.value(EditorAttribute::foldedBody).isValid();
        const bool hidden = m_hidesMarkers && attributes.value(EditorAttribute::tovelHiddenMarker).isValid();
        if (folded || hidden) {
            for (qsizetype c = i; c < runEnd; ++c) {
                GlyphProperties &property = properties[c - glyphRange.location];
                if (folded && EditorFolding::hidesGlyph(c, *storage)) {
                    property |= GlyphProperty::null;
                } else if (!hidden) {
                    continue;
                } else if (isAnchor(*storage, c, attributes)) {
                    property = GlyphProperty::controlCharacter;
                } else {
                    property |= GlyphProperty::null;
                }
                changed = true;
            }
        }
        i = runEnd;
    }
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
        storage.attribute(EditorAttribute::tovelHiddenMarker, at, &run, whole);
        bool found = false;
        storage.enumerateAttribute(EditorAttribute::tovelFootnoteReferenceGlyph, run, [&](const AttributeValue &value, TextRange, bool &stop) {
            found = stop = value.isValid();
        });
        return found;
    };
    if (hiddenRunHoldsReference(index))
        return true;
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
    if (EditorFolding::collapse(layoutManager, lineFragmentRect, lineFragmentUsedRect, baselineOffset, glyphRange))
        return true;
    if (m_hidesMarkers)
        return HeadingAir::apply(layoutManager, lineFragmentRect, lineFragmentUsedRect, baselineOffset, glyphRange);
    return false;
}
