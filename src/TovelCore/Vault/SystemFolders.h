#pragma once

#include <QString>
#include <optional>

// Folders that are plainly not a vault of notes: the file system's root and the system's own
// folders. Opening one walks and reads the whole machine, which holds the window and its memory
// for minutes, so they are refused before anything is read.
namespace SystemFolders {

// The sentence that tells the user why `folder` can't be opened as a vault, or none when it can.
// Symbolic links are followed: a link to "/" is refused as "/" is.
std::optional<QString> refusal(const QString &folder);

} // namespace SystemFolders
