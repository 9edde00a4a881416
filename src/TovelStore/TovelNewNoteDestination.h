#pragma once

#include <QString>
#include <optional>

// Where a new note goes when the user asks for one without naming a folder.
namespace TovelNewNoteDestination {

// The inbox folder (trimmed of blanks and slashes) when one is set; else the selected folder when
// there is one; else the folder of the selected note; else "" (the vault root).
QString folder(const std::optional<QString> &inbox, const std::optional<QString> &selectedFolder,
               const std::optional<QString> &selectedNotePath);

} // namespace TovelNewNoteDestination
