#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

// Naming files copied or pasted into the vault, and the Markdown that links them into a note.
namespace AttachmentImport {

// True when a file or folder is at the path.
bool itemExists(const QString &path);

// A free place for `filename` in `folder`: the name itself, else "<stem> 2.<ext>",
// "<stem> 3.<ext>", ... up to the first that `exists` says is free. Only the last component of
// `filename` is used; absent when that can't name a file inside the folder (empty, "." or "..").
std::optional<QString> destination(const QString &filename, const QString &folder,
                                   const std::function<bool(const QString &)> &exists = itemExists);

// "<base> <date as 2024-06-12 at 09.05.07 in local time>.<extension>".
QString name(const QString &base, const QDateTime &date, const QString &extension);

// The link to `filename` in the vault-relative attachments folder; the label defaults to the
// file name without its extension.
QString markdown(const QString &folderName, const QString &filename, const std::optional<QString> &label = std::nullopt);

} // namespace AttachmentImport
