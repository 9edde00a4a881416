/*
 * Builds each vault error through the private constructor, pairing a kind that code can test with
 * a finished English sentence for the user. A given title or name goes in twice: inside that
 * sentence and on its own, so a caller can read it back without parsing the message.
 */
#include "TovelCore/Vault/VaultError.h"

VaultError VaultError::noteAlreadyExists(const QString &title)
{
    return VaultError(Kind::noteAlreadyExists, title,
                      QStringLiteral("A note called \"") + title + QStringLiteral("\" already exists here."));
}

VaultError VaultError::bookmarkResolutionFailed()
{
    return VaultError(Kind::bookmarkResolutionFailed, QString(),
                      QStringLiteral("Tovel couldn't reopen this vault. Try opening the folder again."));
}

VaultError VaultError::nameOutsideVault(const QString &name)
{
    return VaultError(Kind::nameOutsideVault, name,
                      QStringLiteral("\"") + name + QStringLiteral("\" can't be used here: it would place the file outside the vault."));
}

VaultError VaultError::vaultFolderGone(const QString &name)
{
    return VaultError(Kind::vaultFolderGone, name,
                      QStringLiteral("The vault \"") + name
                          + QStringLiteral("\" is gone: its folder was moved, renamed or deleted. Open it again where it is now."));
}
