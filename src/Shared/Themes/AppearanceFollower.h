#pragma once

class LayoutManager;
class QWidget;

// Keeps a text view's layout manager drawing in the application's light or dark appearance, now
// and after every change of it, and has the view drawn again when it changes. Without it a layout
// manager draws every light/dark pair in its light half, whatever the window shows around it.
void followApplicationAppearance(LayoutManager &manager, QWidget *view);
