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

    // Fills every null member with the real implementation; the ones it creates are owned by the
    // returned object's `owned` holder.
    StoreServices withDefaults() const;
    std::shared_ptr<void> owned;
};
