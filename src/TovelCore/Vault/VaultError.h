#pragma once

#include "TovelCore/Support/TovelError.h"

// The vault's own errors, each with the text shown to the user.
class VaultError : public TovelError {
public:
    enum class Kind { noteAlreadyExists, bookmarkResolutionFailed, nameOutsideVault, vaultFolderGone };

    static VaultError noteAlreadyExists(const QString &title);
    static VaultError bookmarkResolutionFailed();
    // A title or folder that would name a file outside the vault ("..", an absolute path).
    static VaultError nameOutsideVault(const QString &name);
    // The vault's folder is no longer where it was opened (moved, renamed or deleted); `name` is
    // the folder's name.
    static VaultError vaultFolderGone(const QString &name);

    Kind kind() const noexcept { return m_kind; }
    // The title or name the error is about (empty for bookmarkResolutionFailed).
    const QString &name() const noexcept { return m_name; }

private:
    VaultError(Kind kind, QString name, QString message)
        : TovelError(std::move(message)), m_kind(kind), m_name(std::move(name)) {}
    Kind m_kind;
    QString m_name;
};
