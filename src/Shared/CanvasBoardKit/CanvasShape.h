#pragma once

#include "Shared/CanvasKit/CanvasDocument.h"

#include <QHashFunctions>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>

// The outline a text card takes on a board, and the geometry that follows from it: the path that
// is filled, stroked and hit-tested, the cylinder's rim line, where the text goes and where an
// edge meets the outline. Board coordinates grow downward (top() is a card's top edge).
class CanvasShape {
public:
    enum Case : quint8 { rectangle, pill, circle, diamond, database };

    // The node keys under which a card stores its shape: "styleAttributes" then "shape".
    static const QString styleKey;
    static const QString shapeKey;

    constexpr CanvasShape(Case value) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    // The five shapes in the order the board offers them.
    static QList<CanvasShape> allCases();
    // Exactly the stored name, letter case included.
    static std::optional<CanvasShape> fromRawValue(const QString &rawValue);
    // A node's shape; a rectangle when it stores none, or stores anything but a known name.
    static CanvasShape of(const CanvasDocument::Node &node);

    QString rawValue() const;
    QString label() const;
    // The share of the card's area the shape leaves for text.
    double textAreaRatio() const;

    // The closed outline in `rect`. Only a rectangle uses `cornerRadius`; a pill's ends are always
    // half circles.
    QPainterPath path(const QRectF &rect, double cornerRadius) const;
    // The near half of a cylinder's top rim, drawn over its body; nothing for other shapes.
    std::optional<QPainterPath> detailPath(const QRectF &rect) const;
    QRectF textRect(const QRectF &rect) const;
    // Where the card's content goes: the whole card when it fills the shape.
    QRectF contentRect(const QRectF &rect, bool fillsShape) const;
    // `point` moved onto the outline along the line from the card's centre, so that edge ends
    // touch curved and slanted outlines rather than the card's rectangle. Points inside stay.
    QPointF pullToOutline(const QPointF &point, const QRectF &rect) const;

private:
    Case m_case;
};

inline size_t qHash(CanvasShape shape, size_t seed = 0) noexcept
{
    return qHash(int(CanvasShape::Case(shape)), seed);
}
