#pragma once

#include "TovelText/Color.h"

#include <QIcon>
#include <QImage>
#include <QString>

// The small colour dots of menus. Kept inside the kit's namespace: the application already has a
// swatch widget of this name.
namespace CanvasBoardKit::ColourDot {

inline constexpr qreal defaultDiameter = 12;

// A square of side diameter + 2 at the screen's device pixel ratio: an oval inset by 1, filled with
// the colour and outlined 0.5 wide in the label colour at 25 %.
QImage image(const Color &colour, qreal diameter = defaultDiameter);

// A menu item's text and its icon, the dot, shown in its own colours.
struct Label {
    QString title;
    QIcon icon;
};
Label label(const QString &title, const Color &colour);

} // namespace CanvasBoardKit::ColourDot
