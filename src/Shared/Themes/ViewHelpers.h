#pragma once

#include "Shared/Themes/Edge.h"
#include "TovelText/Color.h"

#include <functional>

class QWidget;

// The shared looks of small pieces of the interface, applied to ordinary widgets. Colours are
// read from their roles each time the widget paints, so a theme switch shows at the next paint
// without restyling.

// Keeps the widget's text colours (window text and text) at the role's colour, resolved for the
// current drawing appearance just before each paint.
void bindForeground(QWidget *widget, std::function<Color()> role);

// Small section labels: the label font, `textSecondary`, 0.5 points of letter spacing, capitals.
void zanthLabelStyle(QWidget *label);

// A 1-point line in `dividerColor` along one edge of the view, over its content, spanning the
// whole edge as the view resizes. Returns the line (a child of the view).
QWidget *zanthDivider(QWidget *view, Edge edge);

// A document's title line: 30-point semibold system font, -0.66 points of tracking, `textPrimary`.
void tovelDocumentTitleStyle(QWidget *title);
// The path under a document title: 11-point monospaced system font, `textSecondary`.
void tovelDocumentPathStyle(QWidget *path);
