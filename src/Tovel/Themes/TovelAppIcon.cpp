/*
 * Shows the application's icon image in a rounded square, or paints a gradient tile with a symbol
 * when the lookup finds no image. iconImage() keeps the lookup's outcome, a failure included, for
 * the rest of the process. A window icon set after the first call is therefore not picked up.
 */
#include "Tovel/Themes/TovelAppIcon.h"

#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/ZanthTheme.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

std::optional<QImage> readImage(const QString &path)
{
    QImage image(path);
    // A missing file and one that cannot be decoded both give a null image, which sends the lookup
    // on to the next source.
    if (image.isNull())
        return std::nullopt;
    return image;
}

std::optional<QImage> lookUpIcon()
{
    const QString fileName = QStringLiteral("AppIcon.png");
    if (auto image = readImage(QStringLiteral(":/") + fileName))
        return image;
    if (QCoreApplication::instance())
        if (auto image = readImage(QDir(QCoreApplication::applicationDirPath()).filePath(fileName)))
            return image;
    // The cast gives null without an application object or with a console-only one, where there is
    // no window icon to ask for.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        const QIcon icon = QGuiApplication::windowIcon();
        if (!icon.isNull()) {
            const QList<QSize> sizes = icon.availableSizes();
            // An icon may list no fixed sizes, as a scalable one can; it is then asked for 512 by
            // 512.
            const QSize largest = sizes.isEmpty() ? QSize(512, 512) : sizes.last();
            const QImage image = icon.pixmap(largest).toImage();
            if (!image.isNull())
                return image;
        }
    }
    return std::nullopt;
}

} // namespace

TovelAppIcon::TovelAppIcon(qreal size, QWidget *parent) : QWidget(parent), m_size(size)
{
    // A fractional size is rounded up for the widget only: 20.5 gives a side of 21 pixels and a
    // drawing of 20.5.
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
}

const std::optional<QImage> &TovelAppIcon::iconImage()
{
    static const std::optional<QImage> image = lookUpIcon();
    return image;
}

QSize TovelAppIcon::sizeHint() const
{
    return size();
}

void TovelAppIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF square(0, 0, m_size, m_size);
    QPainterPath shape;
    if (const std::optional<QImage> &image = iconImage()) {
        shape.addRoundedRect(square, m_size * 0.2237, m_size * 0.2237);
        painter.setClipPath(shape);
        painter.drawImage(square, *image);
        return;
    }
    shape.addRoundedRect(square, m_size * 0.25, m_size * 0.25);
    // The gradient starts at the leading top corner, so it is mirrored in a right-to-left layout.
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    QLinearGradient gradient(rightToLeft ? square.topRight() : square.topLeft(),
                             rightToLeft ? square.bottomLeft() : square.bottomRight());
    gradient.setColorAt(0, ZanthTheme::tovelAccent().resolved());
    gradient.setColorAt(1, ZanthTheme::tovelAccentLight().resolved());
    painter.fillPath(shape, gradient);
    // At size 64 the symbol is 28.8 wide and starts at 17.6, which centres it.
    const qreal symbolSide = m_size * 0.45;
    const QRectF symbolBox(square.center().x() - symbolSide / 2, square.center().y() - symbolSide / 2, symbolSide,
                           symbolSide);
    SymbolIcon::named(QStringLiteral("point.3.connected.trianglepath.dotted")).paint(painter, symbolBox, Qt::white);
}
