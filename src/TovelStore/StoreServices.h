#pragma once

#include "TovelCore/Support/Clock.h"
#include "TovelCore/Support/Executor.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Support/Scheduler.h"
#include "TovelCore/Url/SpotlightIndexer.h"
#include "TovelCore/Vault/VaultBookmarkAccess.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

// What the store needs of remembered folders. The application uses the bookmark records of the
// core library; tests hand in fakes (an unmounted disk, a folder that hangs).
class VaultBookmarks {
public:
    virtual ~VaultBookmarks() = default;
    virtual std::optional<QByteArray> makeBookmark(const QString &folderUrl) = 0;
    // Throws FileError like VaultBookmarkAccess::resolve.
    virtual VaultBookmarkAccess::Resolved resolve(const QByteArray &bookmark) = 0;
    virtual std::optional<VaultBookmarkAccess::Label> label(const QByteArray &bookmark) = 0;
    virtual bool isVolumeMounted(const QByteArray &bookmark) = 0;
    virtual bool isReachable(const QString &folderUrl, double timeoutSeconds) = 0;
};

class SystemVaultBookmarks final : public VaultBookmarks {
public:
    std::optional<QByteArray> makeBookmark(const QString &folderUrl) override;
    VaultBookmarkAccess::Resolved resolve(const QByteArray &bookmark) override;
    std::optional<VaultBookmarkAccess::Label> label(const QByteArray &bookmark) override;
    bool isVolumeMounted(const QByteArray &bookmark) override;
    bool isReachable(const QString &folderUrl, double timeoutSeconds) override;
};

// Access to folders outside the vault that the vault links to. The user grants a folder once;
// the grant is kept outside the vault and access is held for the rest of the session. The
// application shell provides the real grants (with the panel that asks for them); without it no
// folder is granted.
class ExternalFolderAccess {
public:
    virtual ~ExternalFolderAccess() = default;
    // The folder at `folderPath` (standardised, ending in "/") when a grant is stored for exactly
    // that path and access could be started, or was started earlier in this session.
    virtual std::optional<QString> beginSessionAccess(const QString &folderPath) = 0;
    // Asks the user to grant a folder, starting at `folderUrl`. Without a file: true once a grant
    // is stored; with one: whether the file lies inside the folder granted. False when cancelled.
    virtual bool grantFolder(const QString &folderUrl, const std::optional<QString> &forOpening) = 0;
    // Ends the access started for the session and forgets it.
    virtual void endSessionAccess() = 0;
};

class NoExternalFolderAccess final : public ExternalFolderAccess {
public:
    std::optional<QString> beginSessionAccess(const QString &) override { return std::nullopt; }
    bool grantFolder(const QString &, const std::optional<QString> &) override { return false; }
    void endSessionAccess() override {}
};

// The modal folder panels the store runs to open and create vaults. The application supplies the
// real dialogs; tests answer with a chosen folder.
class VaultPanels {
public:
    // Folders only, one selection, new folders allowed.
    struct OpenPanel {
        QString prompt;
        QString message;
    };
    // New folders allowed, no tag field.
    struct SavePanel {
        QString title;
        QString prompt;
        QString nameFieldLabel;
        QString proposedName;
    };
    struct Result {
        static constexpr qint64 ok = 1;
        static constexpr qint64 cancel = 0;
        qint64 response = cancel;
        std::optional<QString> url;
        bool isConfirmed() const { return response == ok && url.has_value(); }
    };

    virtual ~VaultPanels() = default;
    virtual Result runOpenPanel(const OpenPanel &panel) = 0;
    virtual Result runSavePanel(const SavePanel &panel) = 0;
};

// Answers every panel as cancelled: the store's stand-in where no window can show one.
class NoVaultPanels final : public VaultPanels {
public:
    Result runOpenPanel(const OpenPanel &) override { return {}; }
    Result runSavePanel(const SavePanel &) override { return {}; }
};

// Everything the store takes from its surroundings, through narrow interfaces, so that the whole
// application state runs and is tested without a window. Null members are filled with the real
// implementations by `withDefaults()`.
struct StoreServices {
    Preferences *defaults = nullptr;
    const Clock *clock = nullptr;
    Scheduler *scheduler = nullptr;
    Executor *executor = nullptr;
    VaultBookmarks *bookmarks = nullptr;
    // The desktop search index of the vault's notes; none when the support folder can't be made.
    SpotlightIndexer *spotlight = nullptr;
    ExternalFolderAccess *externalAccess = nullptr;
    VaultPanels *panels = nullptr;

    // Fills every null member with the real implementation; the ones it creates are owned by the
    // returned object's `owned` holder.
    StoreServices withDefaults() const;
    std::shared_ptr<void> owned;
};
