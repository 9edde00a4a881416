#pragma once

#include "Shared/CanvasKit/CanvasDocument.h"

#include <QStringList>
#include <optional>

// The rules of find in canvas: which cards a query matches, which of them is current and how the
// panel counts them. Nothing is kept between calls: the pane asks again at every refresh.
namespace CanvasFind {

// Ids of the cards whose text, file name (without folder or extension), address or group label
// holds the query, in board order. Both sides are lower-cased and brought to their composed form,
// so composed and decomposed accents find each other while accents still count. Captions and
// edges are not searched. Nothing without a board or with an empty query.
QStringList matches(const std::optional<CanvasDocument> &document, const QString &query);

// The match at the stored index, or the last one when the index has run past the end.
std::optional<QString> focusedMatch(const QStringList &matches, int index);

// Where Return goes from `index`: the next match, the first after the last. Unchanged without
// matches.
int nextIndex(int index, qsizetype count);

// "none", or the current match's number from 1, " of " and the number of matches.
QString countText(const QStringList &matches, int index);

} // namespace CanvasFind
