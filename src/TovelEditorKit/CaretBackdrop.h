#pragma once

#include <QPixmap>
#include <QPointF>
#include <QRect>
#include <QRectF>

// What lies under a fading caret, drawn once without the caret. Each step of the smooth blink then
// puts it back and draws the caret over it, instead of drawing the page's text and backgrounds
// there again thirty times a second. Its owner forgets it whenever anything else paints the view.
class CaretBackdrop {
public:
    // Whether the kept picture is of `area` (viewport coordinates) with the document scrolled to
    // `scroll` and the caret drawn in `drawn` (document coordinates).
    bool holds(const QRect &area, QPointF scroll, const QRectF &drawn) const
    {
        return !m_picture.isNull() && area == m_area && scroll == m_scroll && drawn == m_drawn;
    }
    // `caret` is where the caret stands, as the view measures it: a step draws it from there
    // without measuring it again.
    void keep(QPixmap picture, const QRect &area, QPointF scroll, const QRectF &drawn, const QRectF &caret)
    {
        m_picture = std::move(picture);
        m_area = area;
        m_scroll = scroll;
        m_drawn = drawn;
        m_caret = caret;
    }
    void forget() { m_picture = QPixmap(); }
    const QPixmap &picture() const { return m_picture; }
    const QRectF &caret() const { return m_caret; }

private:
    QPixmap m_picture;
    QRect m_area;
    QPointF m_scroll;
    QRectF m_drawn;
    QRectF m_caret;
};
