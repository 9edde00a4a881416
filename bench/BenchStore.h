#pragma once

#include "TovelStore/VaultStore.h"

#include <QTemporaryDir>
#include <memory>

// A real store with its own preferences and support folder in a temporary folder, on a manual
// clock, scheduler and executor: the benchmark runs the background work by hand, so that what it
// times is the main thread's part alone.
struct BenchStore {
    QTemporaryDir folder;
    std::unique_ptr<Preferences> preferences;
    VirtualClock clock;
    ManualScheduler scheduler{clock};
    ManualExecutor executor;
    // Runs the store's jobs instead of `executor` when set before open().
    Executor *jobs = nullptr;
    std::unique_ptr<VaultStore> store;

    // Makes the store with `root` as its vault; nothing is loaded yet.
    void open(const QString &root)
    {
        qputenv("TOVEL_SUPPORT_DIR", folder.filePath(QStringLiteral("support")).toLocal8Bit());
        preferences = std::make_unique<Preferences>(folder.filePath(QStringLiteral("prefs.json")));
        StoreServices services;
        services.defaults = preferences.get();
        services.clock = &clock;
        services.scheduler = &scheduler;
        services.executor = jobs ? jobs : &executor;
        store = std::make_unique<VaultStore>(services);
        store->resetPerVaultState();
        store->setVault(std::make_shared<Vault>(root));
    }
};
