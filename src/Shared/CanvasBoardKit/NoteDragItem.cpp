/*
 * Builds the two things a drag from a list needs: the data that a drop target receives and the
 * small title card shown under the pointer. The two functions are independent and share no state.
 */
#include "Shared/CanvasBoardKit/NoteDragItem.h"

#include "Shared/Themes/SystemColors.h"
#include "TovelText/Font.h"

#include <QFontMetricsF>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace NoteDragItem {

std::unique_ptr<QMimeData> pasteboardItem(const QString &fileUrl)
{
    auto item = std::make_unique<QMimeData>();
    item->setText(fileUrl);
    // Despite its name, the argument is a plain local path; fromLocalFile turns it into the URL.
    item->setUrls({QUrl::fromLocalFile(fileUrl)});
    return item;
}

QImage previewImage(const QString &title, qreal devicePixelRatio)
{
    const QFont font = Font::systemFont(12, QFont::Medium).qfont();
    const QFontMetricsF metrics(font);
    const qreal textWidth = std::min(metrics.horizontalAdvance(title), previewMaxTextWidth);
    // Leaves 10 on either side of the text: a title 300 wide is capped at 220, giving a card 240
    // wide.
    const QSizeF size(textWidth + 20, metrics.height() + 10);
    QImage image(QSize(int(std::ceil(size.width() * devicePixelRatio)), int(std::ceil(size.height() * devicePixelRatio))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The half-unit inset keeps the 1-wide outline entirely inside the image.
    card.addRoundedRect(QRectF(QPointF(0.5, 0.5), size - QSizeF(1, 1)), 6, 6);
    QColor fill = SystemColors::control().resolved();
    fill.setAlphaF(fill.alphaF() * 0.95f);
    painter.fillPath(card, fill);
    painter.setPen(QPen(SystemColors::separator().resolved(), 1));
    painter.drawPath(card);
    painter.setFont(font);
    painter.setPen(SystemColors::label().resolved());
    // drawText takes a baseline, hence the top padding of 5 plus the ascent.
    painter.drawText(QPointF(10, 5 + metrics.ascent()), title);
    return image;
}

} // namespace NoteDragItem
