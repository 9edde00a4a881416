/*
 * Fills the widget with the search palette's surface colour, looking up the appearance at each
 * paint, so a repaint is enough to follow a switch between light and dark.
 */
#include "Tovel/Overlay/OverlayPanelBackground.h"

#include "Tovel/Overlay/SearchPalette.h"
#include "TovelText/Color.h"

#include <QPainter>

bool overlayIsDark()
{
    return Color::currentAppearance() == Appearance::dark;
}

OverlayPanelBackground::OverlayPanelBackground(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QColor OverlayPanelBackground::color(bool isDark)
{
    return SearchPalette(SearchPalette::tokens(isDark)).surface.color();
}

void OverlayPanelBackground::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), color(overlayIsDark()));
}
