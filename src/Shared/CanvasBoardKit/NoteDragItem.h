#pragma once

#include <QImage>
#include <QString>

#include <memory>

class QMimeData;

// What a note, board or folder carries when it is dragged out of a list: the file's path as plain
// text and its file URL, and a small card with its title as the drag image.
namespace NoteDragItem {

inline constexpr qreal previewMaxTextWidth = 220;

std::unique_ptr<QMimeData> pasteboardItem(const QString &fileUrl);
// The title in 12-point medium type on a rounded card; titles wider than 220 points are cut off
// by the card's edge.
QImage previewImage(const QString &title, qreal devicePixelRatio = 1);

} // namespace NoteDragItem
