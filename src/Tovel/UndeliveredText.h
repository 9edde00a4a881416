#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// Text that a later `tovel` process could not hand to the running instance (too large, no
// answer, refused) is kept in a file of its own, so that the user never loses it.
namespace UndeliveredText {

// Writes `text` as UTF-8 to a new file "Capture <date> <time>.md" in the folder "Unsent" of the
// application's support folder, or in the home folder when that cannot be written, never over an
// existing file. The file's path, or absent when no file could be written.
std::optional<QString> keep(const QString &text, const QDateTime &now = QDateTime::currentDateTime());

} // namespace UndeliveredText
