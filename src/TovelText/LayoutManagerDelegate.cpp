/*
 * Stock answers for the layout hooks, so that a subclass overrides just the ones it needs. The
 * hooks handed something to rewrite return false or give back the proposal, and the two line-break
 * questions return true, which refuses no break.
 */
#include "TovelText/LayoutManagerDelegate.h"

LayoutManagerDelegate::~LayoutManagerDelegate() = default;

bool LayoutManagerDelegate::shouldGenerateGlyphs(LayoutManager &, QList<GlyphProperties> &, TextRange)
{
    return false;
}

ControlCharacterAction LayoutManagerDelegate::shouldUseAction(LayoutManager &, ControlCharacterAction action, qsizetype)
{
    return action;
}

QRectF LayoutManagerDelegate::boundingBoxForControlGlyph(LayoutManager &, qsizetype, TextContainer *, QRectF, QPointF, qsizetype)
{
    // With an empty box, a control glyph laid out as `whitespace` takes no width and asks for no
    // least line height.
    return {};
}

bool LayoutManagerDelegate::shouldBreakLineByWordBeforeCharacter(LayoutManager &, qsizetype)
{
    return true;
}

bool LayoutManagerDelegate::shouldBreakLineByHyphenatingBeforeCharacter(LayoutManager &, qsizetype)
{
    return true;
}

bool LayoutManagerDelegate::shouldSetLineFragmentRect(LayoutManager &, QRectF &, QRectF &, qreal &, TextContainer *, TextRange)
{
    return false;
}
