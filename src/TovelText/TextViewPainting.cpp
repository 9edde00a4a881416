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

void TextView::drawBackground(QPainter &painter, const QRectF &rect)
{
    painter.fillRect(rect, m_backgroundColor);
}

void TextView::drawSelection(QPainter &painter, const QRectF &)
{
    LayoutManager *manager = layoutManager();
    if (!manager)
        return;
    const QPointF origin = textContainerOrigin();
    const QString text = string();
    for (const TextRange &range : std::as_const(m_selectedRanges)) {
        if (range.isEmpty())
            continue;
        manager->enumerateLineFragmentsForGlyphRange(range, [&](QRectF fragment, QRectF, TextContainer *, TextRange glyphs, bool &) {
            const auto piece = glyphs.intersection(range);
            if (!piece)
                return;
            QRectF box = manager->boundingRectForGlyphRange(*piece, m_container);
            // A selection that goes on past the line's end covers the rest of the fragment.
            if (range.end() > piece->end() || (piece->end() == glyphs.end() && piece->end() > 0
                                                && TextLines::isLineSeparator(text.at(piece->end() - 1))))
                box.setRight(fragment.right() - (m_container ? m_container->lineFragmentPadding() : 0));
            box.setTop(fragment.top());
            box.setBottom(fragment.bottom());
            if (box.height() > 0 && box.width() > 0)
                painter.fillRect(box.translated(origin), m_selectionColor);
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
    LayoutManager *manager = layoutManager();
    QPainter painter(viewport());
    const QPointF scroll = documentPoint({0, 0});
    painter.translate(-scroll);
    const QRectF dirty = QRectF(event->rect()).translated(scroll);
    drawBackground(painter, dirty);
    if (!manager)
        return;
    drawSelection(painter, dirty);
    const QPointF origin = textContainerOrigin();
    const TextRange glyphs = manager->glyphRangeForBoundingRect(dirty.translated(-origin), m_container);
    manager->drawBackgroundForGlyphRange(painter, glyphs, origin);
    manager->drawGlyphsForGlyphRange(painter, glyphs, origin);
    const TextRange selection = selectedRange();
    if (selection.isEmpty() && m_selectedRanges.size() == 1 && hasFocus() && m_editable) {
        QRectF caret = caretRectForInsertionPoint(selection.location, m_affinity);
        drawInsertionPoint(painter, caret, m_insertionPointColor, m_caretOn);
    }
}

