/*
 * Turns the first stored vault bookmark into a folder path through a chain of checks, any of which
 * ends the attempt with nullopt; callers turn that into the no-vault error.
 */
#include "Tovel/Intents/IntentVaultAccess.h"

#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Support/TovelError.h"
#include "TovelCore/Vault/VaultBookmarkAccess.h"

#include <QFileInfo>

namespace IntentVaultAccess {

std::optional<QString> resolveVaultUrl(const Preferences &preferences)
{
    const auto bookmarks = preferences.dataListValue(recentVaultsKey);
    if (!bookmarks || bookmarks->isEmpty())
        return std::nullopt;
    const QByteArray &head = bookmarks->first();
    // Asked before resolving, so a bookmark on an unmounted volume is dropped without an attempt
    // to resolve it.
    if (!VaultBookmarkAccess::isVolumeMounted(head))
        return std::nullopt;
    QString folder;
    try {
        folder = VaultBookmarkAccess::resolve(head).url;
    } catch (const TovelError &) {
        return std::nullopt;
    }
    // Our stand-in for being granted access: the folder must be one we may read.
    if (!QFileInfo(folder).isReadable())
        return std::nullopt;
    if (!VaultBookmarkAccess::isReachable(folder, 3.0))
        return std::nullopt;
    return folder;
}

} // namespace IntentVaultAccess
