#pragma once

#include <QRect>

class QWidget;

// The part of `widget` its ancestors up to its window leave on screen, in the widget's own
// coordinates; empty when none does. Views that build only what is in sight ask it.
QRect shownPartOf(const QWidget &widget);
