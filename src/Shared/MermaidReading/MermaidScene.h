#pragma once

#include "Shared/MermaidReading/MermaidPicture.h"
#include "Shared/MermaidReading/MermaidStyle.h"

#include <QByteArray>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

class QPainter;

// The neutral drawable value every diagram kind ends in: a canvas and four ordered lists of
// primitives. Geometry is in points, origin top left, y downward, angles in radians. Builders only
// fill the lists; the order inside a list is the painting order inside its pass.
struct MermaidScene {
    enum class Shape { rectangle, rounded, stadium, circle, diamond, hexagon, cylinder, subroutine };

    // How a free label sits on its origin; any value but right and center reads as left.
    enum class Alignment { left, right, center, natural };

    struct Box {
        Box() = default;
        // Every other field takes its default.
        Box(QRectF frame, Shape shape, QString label) : frame(frame), shape(shape), label(std::move(label)) {}

        QRectF frame;
        Shape shape = Shape::rectangle;
        // Lines separated by "\n"; empty means no label.
        QString label;
        // A frame around other boxes: faint fill, dashed outline, label at the top left.
        bool isGroup = false;
        // A solid fill in this series colour and no outline.
        std::optional<int> fillIndex;
        // A solid ink ellipse filling the frame: no outline, no label.
        bool isDot = false;
        // A series colour that washes and outlines an ordinary box, or washes a band.
        std::optional<int> tint;
        // A background band behind other content: wash only, label at the top left.
        bool band = false;
        // A 2.2-point outline instead of 1.2.
        bool strong = false;
        // Absolute y positions of full-width rules inside the box (compartments).
        QList<qreal> dividers;
        bool labelBold = false;

        friend bool operator==(const Box &, const Box &) = default;
    };

    struct Line {
        struct EndMark {
            enum class Kind { crowsFoot, arrow, cross, circle, open, triangle, diamond, diamondFilled };
            Kind kind = Kind::arrow;
            // Only meaningful for a crow's foot: the foot (else a single bar) and an open ring as the
            // outer symbol (else a second bar).
            bool many = false;
            bool zero = false;

            static EndMark crowsFoot(bool many, bool zero) { return {Kind::crowsFoot, many, zero}; }
            static EndMark arrow() { return {Kind::arrow}; }
            static EndMark cross() { return {Kind::cross}; }
            static EndMark circle() { return {Kind::circle}; }
            static EndMark open() { return {Kind::open}; }
            static EndMark triangle() { return {Kind::triangle}; }
            static EndMark diamond() { return {Kind::diamond}; }
            static EndMark diamondFilled() { return {Kind::diamondFilled}; }

            friend bool operator==(const EndMark &a, const EndMark &b)
            {
                if (a.kind != b.kind)
                    return false;
                return a.kind != Kind::crowsFoot || (a.many == b.many && a.zero == b.zero);
            }
        };

        Line() = default;
        // Every other field takes its default.
        explicit Line(QList<QPointF> points) : points(std::move(points)) {}

        // A polyline from start to end; fewer than two points draw nothing.
        QList<QPointF> points;
        bool dashed = false;
        bool thick = false;
        bool arrowAtEnd = true;
        bool arrowAtStart = false;
        EndMark endMark;
        // Centred on the polyline's midpoint on a page-coloured plate; absent or empty means none.
        std::optional<QString> label;
        // The mark at the start; absent means the end mark.
        std::optional<EndMark> startMark;
        std::optional<int> colourIndex;
        // Interior corners rounded with a 10-point radius.
        bool smooth = true;
        bool faint = false;
        // Painted after the ordinary boxes instead of before them.
        bool onTop = false;

        friend bool operator==(const Line &, const Line &) = default;
    };

    struct Label {
        Label() = default;
        // Every other field takes its default.
        Label(QString text, QPointF origin) : text(std::move(text)), origin(origin) {}

        QString text;
        // y is the top of the first line; x the left edge, centre or right edge by alignment.
        QPointF origin;
        bool bold = false;
        Alignment alignment = Alignment::center;
        bool secondary = false;
        bool small = false;
        // Page-coloured text on a dark fill; wins over secondary.
        bool inverse = false;

        friend bool operator==(const Label &, const Label &) = default;
    };

    struct Wedge {
        QPointF centre;
        qreal radius = 0;
        qreal start = 0;
        // The slice runs from start to end in the direction of increasing angle.
        qreal end = 0;
        int fillIndex = 0;

        friend bool operator==(const Wedge &, const Wedge &) = default;
    };

    QSizeF size;
    QList<Box> boxes;
    QList<Line> lines;
    QList<Label> labels;
    QList<Wedge> wedges;

    MermaidScene() = default;
    explicit MermaidScene(QSizeF size) : size(size) {}

    friend bool operator==(const MermaidScene &, const MermaidScene &) = default;

    // The point halfway along the polyline: (0, 0) for none, the last point when every segment
    // is empty.
    static QPointF midpoint(const QList<QPointF> &points);
    // The outline of a box shape in the rectangle.
    static QPainterPath path(Shape shape, const QRectF &rect);
    // Straight segments whose interior corners are rounded as the SVG path data rounds them.
    static QPainterPath smoothPath(const QList<QPointF> &points);

    // Paints the whole scene into a painter whose user space is the scene's; the painter's state
    // is saved and restored.
    void draw(QPainter &painter, const MermaidStyle &style) const;
    // Paints what reaches the scene's rows from `top` to `bottom` (items beyond them are skipped),
    // for a painter clipped to those rows.
    void drawRows(QPainter &painter, const MermaidStyle &style, qreal top, qreal bottom) const;
    // The scene rasterised at `scale` device pixels per point (lowered when the bitmap would pass
    // the picture cap), transparent where nothing is painted.
    MermaidPicture image(const MermaidStyle &style, qreal scale) const;
    // The picture's bitmap as PNG bytes; empty without a bitmap or when encoding fails.
    std::optional<QByteArray> png(const MermaidStyle &style, qreal scale) const;
    // The scene as one self-contained SVG document, painted in the order `draw` paints it. Numbers
    // never go through the process locale.
    QString svg(const MermaidStyle &style) const;
};
