#pragma once

#include "Shared/MermaidReading/MermaidScene.h"

#include <QColor>

// The colour and stroke width of a line, shared by the picture painter and the SVG writer.
struct MermaidLineInk {
    QColor colour;
    qreal width = 1.2;

    // The series colour at full opacity when the line has one, else ink at 30 % (faint) or 70 %;
    // 1 or 1.2 points for an uncoloured thin line, 2.4 when thick, else 2.
    static MermaidLineInk of(const MermaidScene::Line &line, const QColor &ink);
    // The colour with its alpha replaced.
    static QColor withAlpha(const QColor &colour, qreal alpha);
};
