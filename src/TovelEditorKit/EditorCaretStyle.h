#pragma once

#include "TovelText/Font.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;
class TextView;

// The look of the editor's caret: its shape, its weight and how it blinks. The editor draws its
// own caret with it instead of the text view's thin bar.
struct EditorCaretStyle {
    class Shape {
    public:
        enum Case : quint8 { bar, block, underline };
        constexpr Shape(Case value = bar) : m_case(value) {}
        constexpr operator Case() const { return m_case; }
        static QList<Shape> allCases() { return {bar, block, underline}; }
        static std::optional<Shape> fromRawValue(const QString &rawValue);
        QString rawValue() const;
        QString label() const;

    private:
        Case m_case;
    };

    class Weight {
    public:
        enum Case : quint8 { thin, regular, thick };
        constexpr Weight(Case value = regular) : m_case(value) {}
        constexpr operator Case() const { return m_case; }
        static QList<Weight> allCases() { return {thin, regular, thick}; }
        static std::optional<Weight> fromRawValue(const QString &rawValue);
        QString rawValue() const;
        QString label() const;
        // In points.
        qreal width() const;

    private:
        Case m_case;
    };

    class Blink {
    public:
        enum Case : quint8 { standard, off, smooth };
        constexpr Blink(Case value = standard) : m_case(value) {}
        constexpr operator Case() const { return m_case; }
        static QList<Blink> allCases() { return {standard, off, smooth}; }
        static std::optional<Blink> fromRawValue(const QString &rawValue);
        QString rawValue() const;
        QString label() const;

    private:
        Case m_case;
    };

    Shape shape = Shape::bar;
    Weight weight = Weight::regular;
    Blink blink = Blink::standard;

    // The caret's rectangle for this style, from the rectangle the text view would use (document
    // coordinates, y downward).
    QRectF rect(const QRectF &from, const TextView &textView) const;
    // Fills the caret and, for a block, redraws the character under it in the page colour so that
    // it stays legible. False when nothing was drawn (turned off).
    bool draw(QPainter &painter, const QRectF &from, const QColor &colour, bool turnedOn, const TextView &textView,
              const QColor &pageColour) const;
    // The area to repaint around a caret so that a wide caret is erased whole.
    QRectF widened(const QRectF &rect, const std::optional<Font> &font) const;

    // The width of the character at the caret, or of the digit zero where there is none to measure.
    static qreal characterWidth(const TextView &textView);
    // Draws the character at the caret again in `colour`, clipped to `rect`.
    static void redrawCharacter(QPainter &painter, const QRectF &rect, const TextView &textView, const QColor &colour);

    friend bool operator==(const EditorCaretStyle &a, const EditorCaretStyle &b)
    {
        return a.shape == b.shape && a.weight == b.weight && a.blink == b.blink;
    }
};
