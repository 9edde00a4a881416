#pragma once

#include <QColor>
#include <QList>

// The colours and base text size a scene is drawn with. A scene holds none of them, so one scene
// draws in the reading view's theme or in the fixed print style.
struct MermaidStyle {
    QColor ink;
    QColor secondary;
    QColor page;
    // Carried for the diagram builders; the painters never read it.
    QColor accent;
    qreal fontSize = 13;

    // Black ink, dark grey secondary, white paper and the slate-blue accent at 13 points: the style
    // of every exported diagram.
    static const MermaidStyle &print();
    // The eight opaque series colours shared by screen and print.
    static const QList<QColor> &series();
    // Any integer maps onto the eight colours, negative ones included.
    static QColor seriesColour(int index);

    friend bool operator==(const MermaidStyle &, const MermaidStyle &) = default;
};
