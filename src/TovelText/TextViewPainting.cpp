// Painting: background, selection, the layout manager's passes and the caret.
#include "TovelText/TextView.h"

#include "TovelText/LayoutManager.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextViewDelegate.h"
#include "TovelText/TextViewPrivate.h"
#include "TovelCore/Support/TextLines.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>

// -- Painting ---------------------------------------------------------------------------------

void TextView::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    viewport()->update();
}

void TextView::setDrawsBackground(bool draws)
{
    m_drawsBackground = draws;
    viewport()->update();
}

void TextView::drawBackground(QPainter &painter, const QRectF &rect)
{
    if (m_drawsBackground)
        painter.fillRect(rect, m_backgroundColor);
}

void TextView::drawSelection(QPainter &painter, const QRectF &rect)
{
    LayoutManager *manager = layoutManager();
    if (!manager)
        return;
    const QPointF origin = textContainerOrigin();
    // Only the lines the dirty rectangle touches: selecting everything costs what is on screen.
    const TextRange visible = manager->glyphRangeForBoundingRect(rect.translated(-origin), m_container);
    for (const TextRange &range : std::as_const(m_selectedRanges)) {
        if (range.isEmpty())
            continue;
        const TextRange clipped = TextRange::fromBounds(std::max(range.location, visible.location), std::min(range.end(), visible.end()));
        if (clipped.length <= 0 && !(range.location <= visible.location && range.end() >= visible.end()))
            continue;
        manager->enumerateEnclosingRectsForGlyphRange(clipped, range, m_container, [&](QRectF box, bool &) {
            painter.fillRect(box.translated(origin).intersected(rect), m_selectionColor);
        });
    }
}

void TextView::drawInsertionPoint(QPainter &painter, const QRectF &rect, const QColor &color, bool turnedOn)
{
    // On whole pixels, so that the caret is crisp.
    if (turnedOn)
        painter.fillRect(QRectF(std::floor(rect.x()), rect.y(), std::max<qreal>(1, std::round(rect.width())), rect.height()), color);
}

void TextView::paintEvent(QPaintEvent *event)
{
    ensureGeometry();
    // Laying out what is about to show may have replaced estimates above it.
    restoreScrollAnchor();
    LayoutManager *manager = layoutManager();
    QPainter painter(viewport());
    const QPointF scroll = documentPoint({0, 0});
    painter.translate(-scroll);
    const QRectF dirty = QRectF(event->rect()).translated(scroll);
    drawBackground(painter, dirty);
    if (!manager)
        return;
    const QPointF origin = textContainerOrigin();
    const TextRange glyphs = manager->glyphRangeForBoundingRect(dirty.translated(-origin), m_container);
    manager->drawBackgroundForGlyphRange(painter, glyphs, origin);
    // After the text's own backgrounds (code, quotes), so that they never cover the selection.
    drawSelection(painter, dirty);
    manager->drawGlyphsForGlyphRange(painter, glyphs, origin);
    const TextRange selection = selectedRange();
    // A caret off screen is not asked for: its layout could move what is on screen.
    if (selection.isEmpty() && m_selectedRanges.size() == 1 && hasFocus() && m_editable && selection.location >= glyphs.location
        && selection.location <= glyphs.end()) {
        QRectF caret = caretRectForInsertionPoint(selection.location, m_affinity);
        drawInsertionPoint(painter, caret, m_insertionPointColor, m_caretOn);
    }
    painter.end();
    // Heights this paint settled were its own to draw; with no change waiting, none is owed.
    if (!m_changedSpan)
        manager->takeTopOfMovedText();
    // Painting laid out more (the lines below the first): if that moved the first line, put it
    // back, which paints again.
    restoreScrollAnchor();
}

