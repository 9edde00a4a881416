#pragma once

#include "TovelText/LayoutManagerDelegate.h"

class TextStorage;

// The live-preview editor's layout hooks: where hidden marks stop taking room. A hidden mark
// becomes a null glyph, except a layout anchor, which becomes a control glyph sized here (a
// picture's width, a table pad, a footnote number, or only the line's height). Folded section
// bodies lose their glyphs and their lines' height in both modes. A raised footnote number stays
// on the line of the word it belongs to, and a paragraph that starts with hidden marks gets its
// spacing before back (heading air). The characters never change.
class EditorMarkerLayoutDelegate : public LayoutManagerDelegate {
public:
    explicit EditorMarkerLayoutDelegate(bool hidesMarkers) : m_hidesMarkers(hidesMarkers) {}

    // When false, hidden marks lay out like ordinary text and footnote numbers may break from
    // their word; folded sections stay hidden. Changing it does not relayout: the caller
    // invalidates after restyling.
    bool hidesMarkers() const { return m_hidesMarkers; }
    void setHidesMarkers(bool hides) { m_hidesMarkers = hides; }

    bool shouldGenerateGlyphs(LayoutManager &layoutManager, QList<GlyphProperties> &properties, TextRange glyphRange) override;
    ControlCharacterAction shouldUseAction(LayoutManager &layoutManager, ControlCharacterAction action, qsizetype characterIndex) override;
    QRectF boundingBoxForControlGlyph(LayoutManager &layoutManager, qsizetype glyphIndex, TextContainer *container,
                                      QRectF proposedLineFragment, QPointF glyphPosition, qsizetype characterIndex) override;
    bool shouldBreakLineByWordBeforeCharacter(LayoutManager &layoutManager, qsizetype characterIndex) override;
    bool shouldBreakLineByHyphenatingBeforeCharacter(LayoutManager &layoutManager, qsizetype characterIndex) override;
    bool shouldSetLineFragmentRect(LayoutManager &layoutManager, QRectF &lineFragmentRect, QRectF &lineFragmentUsedRect,
                                   qreal &baselineOffset, TextContainer *container, TextRange glyphRange) override;

    // Whether the character keeps a glyph of its own although hidden: it carries something drawn
    // in its place, or it is a hidden mark that opens a paragraph whose first line has an indent
    // of its own (which a null glyph would lose).
    static bool isLayoutAnchor(const TextStorage &storage, qsizetype index);

private:
    bool breakAllowed(LayoutManager &layoutManager, qsizetype characterIndex) const;
    // No break before a hidden footnote reference, nor right after one unless white space follows.
    static bool footnoteJoinForbidsBreak(const TextStorage &storage, qsizetype index);

    bool m_hidesMarkers;
};
