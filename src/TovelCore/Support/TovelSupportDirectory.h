#pragma once

#include <QString>
#include <optional>

// The application's own folder for data kept outside the vault (version history, search
// databases, grants, trace log). The environment variable TOVEL_SUPPORT_DIR replaces it, so that
// tests and second profiles never touch the user's real folder.
namespace TovelSupportDirectory {

// The folder, created when missing (a failure to create is ignored and the path still returned);
// absent only when the system names no data location.
std::optional<QString> tovelFolder();
// The same folder's path, looked up without creating anything; the folder may not exist.
std::optional<QString> tovelFolderPath();

} // namespace TovelSupportDirectory
