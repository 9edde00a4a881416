#pragma once

#include "TovelCore/Markdown/TovelParser.h"
#include "TovelCore/Support/TextRange.h"

#include <QString>
#include <QStringList>
#include <optional>

// Which wiki link the caret is on, and hopping from a note to the notes it links with.
namespace LinkNavigation {

enum class Direction { forward, backward };

// The link around `offset` (clamped into the text); a caret touching a link's edge counts, and
// between two adjacent links it belongs to the first.
std::optional<TovelParser::LinkNode> link(qsizetype offset, const QString &text);

// The link's range in `text`, in UTF-16 units.
TextRange utf16Range(const TovelParser::LinkNode &link, const QString &text);

// The outgoing ids, then the backlink ids, each once, without the note's own id.
QStringList destinations(const QString &noteId, const QStringList &outgoing, const QStringList &backlinks);

// The next or previous id after `current` in `ids`, wrapping around; the first or last when
// `current` is absent or not listed; absent for an empty list.
std::optional<QString> step(Direction direction, const std::optional<QString> &current, const QStringList &ids);

} // namespace LinkNavigation
