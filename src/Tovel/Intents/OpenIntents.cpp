/*
 * Translates the open intents into messages for the application: a note title becomes a link, a
 * folder URL becomes an open-vault request.
 */
#include "Tovel/Intents/OpenIntents.h"

#include "Tovel/Intents/IntentError.h"
#include "TovelCore/Url/OpenRequestRouter.h"
#include "TovelCore/Url/TovelURL.h"

namespace OpenIntents {

InstanceMessage openNote(const QString &title)
{
    return {InstanceMessage::getUrl, {TovelURL::note(title).absoluteString()}, {}};
}

InstanceMessage openVault(const QUrl &folder)
{
    if (!folder.isLocalFile())
        throw IntentErrors::notAFolder();
    // The router decides what counts as a vault folder, so this intent applies the same rule as
    // other open requests.
    const auto chosen = OpenRequestRouter::vaultFolder(OpenRequestRouter::actions({folder}));
    if (!chosen)
        throw IntentErrors::notAFolder();
    return {InstanceMessage::openVault, {chosen->toString()}, {}};
}

} // namespace OpenIntents
