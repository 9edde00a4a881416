#pragma once

#include <QString>
#include <optional>

class Preferences;

// Where the intents find a vault without the application: the folder at the head of the list of
// recently opened vaults, as the application last wrote it. Older entries are never tried, so a
// run always writes into the same vault, the one opened or created last.
namespace IntentVaultAccess {

inline const QString recentVaultsKey = QStringLiteral("TovelRecentVaultBookmarks");

// The head vault's folder when its volume is mounted, its bookmark resolves (a stale one is used
// as it resolved, never rewritten), the folder can be read and it answers within three seconds.
std::optional<QString> resolveVaultUrl(const Preferences &preferences);

} // namespace IntentVaultAccess
