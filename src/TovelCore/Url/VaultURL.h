#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

// The vault route: which vault a "tovel://vault/..." URL asks for, and which recent vault that is.
namespace VaultURL {

// The requested vault name: the value of the first query item "name" when it has one (even when
// that value is unusable), else the last path component. Trimmed; nothing when the URL is not a
// vault route or the name is empty or holds "/".
std::optional<QString> requestedName(const QUrl &url);

// The index in `names` of the vault called `name`: an exact match first; else the one entry that
// matches without regard to case and accents. Nothing when none or several match that way.
std::optional<qsizetype> match(const QString &name, const QStringList &names);

} // namespace VaultURL
