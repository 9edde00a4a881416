#pragma once

#include "Shared/MermaidReading/MermaidScene.h"
#include "Shared/MermaidReading/MermaidStyle.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>

// The shared pieces of a scene's SVG form: number and colour texts, polyline path data, the element
// of a box outline and the whole output of one line. The geometry matches the picture painter, so
// the SVG and the picture of one scene agree (but for the cylinder, a rect with elliptical corners).
// Numbers never go through the C library's locale.
namespace MermaidSVG {

// "#RRGGBB" of the colour in sRGB, upper case; alpha is written elsewhere.
QString hex(const QColor &colour);
// Rounded to one decimal, halves away from zero; "12" rather than "12.0", "0" rather than "-0".
QString number(qreal value);
// number(x) + "," + number(y).
QString point(QPointF point);
// The d attribute of a polyline; a smooth one rounds interior corners with 10-point arcs.
QString pathData(const QList<QPointF> &points, bool smooth);
// "&", "<", ">" and the double quote as entities.
QString escaped(const QString &text);

// One element for a box outline; `attributes` is written verbatim after the element's own.
QString shape(const MermaidScene::Box &box, const QString &attributes);

// What the line output needs of the style, computed once per document.
struct LineContext {
    QColor ink;
    qreal fontSize = 13;
    QString pageHex;
    QString secondaryHex;

    static LineContext from(const MermaidStyle &style);
};

// Appends a line's path, its end marks and its label, one element a line.
void writeLine(QString &out, const MermaidScene::Line &line, const LineContext &context);

} // namespace MermaidSVG
