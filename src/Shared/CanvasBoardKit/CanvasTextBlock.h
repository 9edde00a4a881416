#pragma once

#include "TovelText/AttributedString.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QSizeF>
#include <QStringList>
#include <memory>
#include <optional>

class QPainter;
class LayoutManager;
class TextContainer;
class TextStorage;

// A string laid out once in a box from its top-left corner, for drawing again and again: as many
// lines as fit the box's height, the last of them shortened with an ellipsis when text remains.
// A paragraph whose style truncates (at the tail or in the middle) keeps to one line, shortened
// the same way; every other paragraph wraps by word.
class CanvasTextBlock {
public:
    CanvasTextBlock(const AttributedString &text, const QSizeF &size, bool dark, const Font &defaultFont);
    ~CanvasTextBlock();
    CanvasTextBlock(const CanvasTextBlock &) = delete;
    CanvasTextBlock &operator=(const CanvasTextBlock &) = delete;

    void draw(QPainter &painter, const QPointF &topLeft) const;

    // The lines as drawn, top to bottom, a shortened line with its ellipsis.
    QStringList lines() const;
    QSizeF size() const { return m_size; }
    // The lines' height (at most the box's).
    qreal usedHeight() const { return m_usedHeight; }

    // Draws `text` into the rectangle in one go.
    static void draw(QPainter &painter, const AttributedString &text, const QRectF &rect, bool dark,
                     const Font &defaultFont);

private:
    struct Tail {
        QString text;
        QFont font;
        QColor colour;
        // From the box's top-left.
        QPointF baseline;
    };

    QSizeF m_size;
    qreal m_usedHeight = 0;
    std::unique_ptr<TextStorage> m_storage;
    std::unique_ptr<LayoutManager> m_manager;
    std::unique_ptr<TextContainer> m_container;
    qsizetype m_shownEnd = 0;
    QStringList m_shownLines;
    std::optional<Tail> m_tail;
};
