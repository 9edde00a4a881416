/*
 * Draws a menu's colour dot into a transparent image and pairs it with a title as an icon. The
 * image is made at the primary screen's pixel ratio, or at 1 when there is no screen.
 */
#include "Shared/CanvasBoardKit/ColourDot.h"

#include "Shared/Themes/SystemColors.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <cmath>

namespace CanvasBoardKit::ColourDot {

QImage image(const Color &colour, qreal diameter)
{
    const qreal side = diameter + 2;
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1;
    // Rounded up so the dot is never cut: diameter 12 gives side 14, which at ratio 1.5 needs 21
    // pixels.
    const int pixels = int(std::ceil(side * ratio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Set before the painter is opened, so that the drawing below works in logical units.
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor outline = SystemColors::label().resolved();
    outline.setAlphaF(outline.alphaF() * 0.25f);
    painter.setPen(QPen(outline, 0.5));
    painter.setBrush(colour.resolved());
    painter.drawEllipse(QRectF(0, 0, side, side).adjusted(1, 1, -1, -1));
    return image;
}

Label label(const QString &title, const Color &colour)
{
    QIcon icon;
    // A normal-mode pixmap only: menus draw it as it is instead of tinting a template.
    icon.addPixmap(QPixmap::fromImage(image(colour, defaultDiameter)), QIcon::Normal);
    return {title, icon};
}

} // namespace CanvasBoardKit::ColourDot
