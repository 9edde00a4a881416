#pragma once

class QToolBar;
class QWidget;

// Title-bar chrome of composed windows.
namespace DocumentTitleChrome {
// Hides the title bar's document icon and versions buttons. Our windows' title bars belong to the
// window manager and carry neither, so there is nothing to hide.
void hideDocumentButtons(QWidget *window);
} // namespace DocumentTitleChrome

// Stops a toolbar from painting its background band, so the window shows through.
namespace NoToolbarBand {
void apply(QToolBar *toolBar);
}
