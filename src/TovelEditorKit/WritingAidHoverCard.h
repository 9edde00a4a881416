#pragma once

#include <QColor>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QWidget>

struct WritingAidHoverPresentation;

// The small card beside the pointer that names a writing aid. It floats above the editor's
// window, takes no focus and lets the pointer through to the text. At most one is open.
class WritingAidHoverCard {
public:
    static inline const QString hint = QStringLiteral("Right-click for choices");

    ~WritingAidHoverCard() { close(); }

    // Opens the card for `presentation` near `globalPointer`, closing the one open; nothing opens
    // for a view outside any window.
    void show(const WritingAidHoverPresentation &presentation, const QColor &colour, QPointF globalPointer, QWidget *view);
    void close();
    QWidget *panel() const { return m_panel; }

    // Where a card of `size` goes for the pointer: right of it and above, flipped left or below at
    // the edges of the visible area, in Qt's downward y.
    static QRectF frame(QPointF pointer, QSizeF size, QRectF visible);
    // The available geometry of the view's screen, else of the primary screen, else empty.
    static QRectF visibleFrame(const QWidget *view);

private:
    QPointer<QWidget> m_panel;
};

// The card's window: a colour bar and two or three lines of text on a rounded plate.
class WritingAidHoverPanel : public QWidget {
    Q_OBJECT
public:
    WritingAidHoverPanel(const QStringList &lines, const QColor &colour, QWidget *parent);
    // The lines shown: title, detail when there is one, the hint.
    const QStringList &lines() const { return m_lines; }
    QColor colour() const { return m_colour; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont fontOf(int line) const;
    QColor inkOf(int line) const;

    QStringList m_lines;
    QColor m_colour;
};
