#pragma once

// Boards as a user reaches them: opened from the sidebar, cards dragged with the mouse.
#include "Journey.h"

#include <QPoint>

class CanvasBoardView;

namespace JourneyBoards {

// Clicks the board's row in the sidebar (a board at the vault's top level) and waits until the
// board is shown; the shown board, or null.
CanvasBoardView *openBySidebar(Journey &journey, const QString &relativePath);
// Where the card with `id` is drawn, in the board widget's coordinates.
QPoint cardCentre(const CanvasBoardView &board, const QString &id);
// Presses the left button at `from`, moves the mouse to `to` in steps and releases it there.
void drag(Journey &journey, QWidget *widget, QPoint from, QPoint to);

} // namespace JourneyBoards
