#pragma once

#include "TovelText/AttributedString.h"

#include <QList>
#include <QPointF>
#include <memory>

class LayoutManager;
class QPainter;
class Scheduler;
class TextContainer;
class TextStorage;

// A styled text laid out at one width with the application's text system, so that what the
// typesetter measures is what it draws: its lines, their heights, and drawing the lines that fit.
class PdfTextFrame {
public:
    PdfTextFrame(const AttributedString &text, qreal width);
    ~PdfTextFrame();

    const AttributedString &text() const { return m_text; }
    // From the top of the first line to the bottom of the last.
    qreal height() const;
    // The index of the first character not shown when only the lines within `height` are drawn.
    qsizetype charactersFitting(qreal height) const;
    // The first line's baseline from the text's top, and the width of the widest line.
    qreal firstBaseline() const;
    qreal usedWidth() const;
    // Draws the characters before `end` (whole lines), the text's top left at `origin`.
    void draw(QPainter &painter, QPointF origin, qsizetype end) const;

private:
    struct Line {
        qreal bottom;
        qsizetype end;
    };
    AttributedString m_text;
    std::unique_ptr<Scheduler> m_idle; // outlives the layout manager that holds it
    std::unique_ptr<TextStorage> m_storage;
    std::unique_ptr<LayoutManager> m_layout;
    std::unique_ptr<TextContainer> m_container;
    QList<Line> m_lines;
    qreal m_usedWidth = 0;
};
