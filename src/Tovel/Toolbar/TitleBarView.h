#pragma once

#include "TovelCore/Vault/TovelNote.h"

#include <QList>
#include <QString>
#include <optional>

namespace TitleBarView {

inline constexpr qsizetype recentMenuLimit = 10;

// The recent notes the menu lists: without the current note, in order, at most ten.
QList<TovelNote> recentMenuNotes(const QList<TovelNote> &notes, const std::optional<QString> &current);

} // namespace TitleBarView
