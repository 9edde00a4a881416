#pragma once

#include "Shared/CanvasBoardKit/CanvasDropItem.h"

#include <QList>
#include <QUrl>
#include <optional>

namespace CanvasDropClassifier {

// Files become one item each (the text is then ignored); otherwise the text is a note's title, an
// existing file's absolute path, a web address or plain text.
QList<CanvasDropItem> classify(const QList<QUrl> &fileUrls, const std::optional<QString> &string,
                               const CanvasDropContext &context);

} // namespace CanvasDropClassifier
