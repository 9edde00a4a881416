#pragma once

#include "Shared/UIComponents/WindowControls.h"

class QMainWindow;
class QWidget;

// Where the window system lets a window go without the frame it draws, the main window draws its
// own title bar in its menu bar's row: the menus, then the title and the window buttons, on the
// window's colour with no line under it; the bar's empty background moves the window. Elsewhere
// the window is left with the system's frame. Call once the menu bar is set, before the first show.
void drawTitleBar(QMainWindow *window);

// The same for a window whose content fills it up to the top edge (the launcher, the settings):
// the title is not shown, the buttons float over the content's top-right corner, and a press on
// the content's background within `barHeight` of the top (all of it when `barHeight` is 0) moves
// the window.
void drawTitleBarOver(QWidget *window, WindowControls::Buttons buttons, int barHeight);
