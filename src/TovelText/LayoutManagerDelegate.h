#pragma once

#include "TovelCore/Support/TextRange.h"

#include <QFlags>
#include <QList>
#include <QPointF>
#include <QRectF>

class LayoutManager;
class TextContainer;

// What a glyph is. Every character has exactly one glyph (glyph index = character index); a
// null glyph takes no room and is not drawn, a control glyph is laid out by its control action.
enum class GlyphProperty : quint8 {
    null = 0x1,
    controlCharacter = 0x2,
    elastic = 0x4,
    nonBaseCharacter = 0x8,
};
Q_DECLARE_FLAGS(GlyphProperties, GlyphProperty)
Q_DECLARE_OPERATORS_FOR_FLAGS(GlyphProperties)

// How a control glyph is laid out. `whitespace` makes it a box whose size the delegate gives.
enum class ControlCharacterAction { zeroAdvancement, whitespace, horizontalTab, lineBreak, paragraphBreak, containerBreak };

// The layout manager's hooks. Every method has a default that leaves the layout as it would be.
class LayoutManagerDelegate {
public:
    virtual ~LayoutManagerDelegate();

    // Called as the glyphs of one paragraph are generated: one proposed property per character of
    // `glyphRange` (line and paragraph separators and tabs are proposed as control glyphs). Rewrite
    // them and return true, or return false to keep the proposal.
    virtual bool shouldGenerateGlyphs(LayoutManager &layoutManager, QList<GlyphProperties> &properties, TextRange glyphRange);

    // The action of a control glyph that is not a paragraph separator.
    virtual ControlCharacterAction shouldUseAction(LayoutManager &layoutManager, ControlCharacterAction action, qsizetype characterIndex);

    // The box of a control glyph whose action is `whitespace`: its width is the room it takes on the
    // line and its height the least height of its line. The glyphs are made before lines are
    // broken, so the proposed fragment is the container's width at the paragraph's top and the
    // position is the fragment's origin.
    virtual QRectF boundingBoxForControlGlyph(LayoutManager &layoutManager, qsizetype glyphIndex, TextContainer *container,
                                              QRectF proposedLineFragment, QPointF glyphPosition, qsizetype characterIndex);

    // Whether a line may break before the character. Asked where the line breaker chose to break;
    // a refusal moves the break to an earlier opportunity.
    virtual bool shouldBreakLineByWordBeforeCharacter(LayoutManager &layoutManager, qsizetype characterIndex);
    // Asked only where the text would be hyphenated; this text system never hyphenates.
    virtual bool shouldBreakLineByHyphenatingBeforeCharacter(LayoutManager &layoutManager, qsizetype characterIndex);

    // Called for every line fragment with its rectangle, used rectangle and baseline offset (from
    // the fragment's top), in container coordinates. Change them in place and return true to keep
    // the change. The next fragment starts below the returned rectangle.
    virtual bool shouldSetLineFragmentRect(LayoutManager &layoutManager, QRectF &lineFragmentRect, QRectF &lineFragmentUsedRect,
                                           qreal &baselineOffset, TextContainer *container, TextRange glyphRange);
};
