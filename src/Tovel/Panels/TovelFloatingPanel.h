#pragma once

class QWidget;

// Gives a docked side panel its frame. With the floating presentations: the content on a glass
// card (the window colour at the glass opacity) clipped to 12-point corners, padded 4 at the top
// and 8 at the bottom and trailing edge; returns the new frame holding the content. Otherwise:
// a divider along the content's leading edge and nothing else; returns the content itself.
QWidget *tovelFloatingPanel(QWidget *content);
