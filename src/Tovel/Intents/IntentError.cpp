/*
 * Builds the four errors an intent raises itself, each pairing a fixed code from 1 to 4 with a
 * whole sentence that can be shown to the user as it stands.
 */
#include "Tovel/Intents/IntentError.h"

const QString IntentError::domain = QStringLiteral("app.tovel");

namespace IntentErrors {

IntentError noVault()
{
    return IntentError(1, QStringLiteral("Tovel has no vault yet. Open one in Tovel first."));
}

IntentError duplicate(const QString &title)
{
    return IntentError(2, QStringLiteral("A note called \"%1\" already exists.").arg(title));
}

IntentError notAFolder()
{
    return IntentError(3, QStringLiteral("Choose a folder to open it as a vault."));
}

IntentError unusableTitle(const QString &message)
{
    return IntentError(4, message);
}

} // namespace IntentErrors
