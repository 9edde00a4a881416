#pragma once

#include "TovelStore/VaultStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <memory>

// Renames a tag across the vault as the window's prompt does and lets the rewrite land: answers
// the count the store reported, or -1 when it reported none.
inline int renameTagAndWait(VaultStore &store, const QString &from, const QString &to)
{
    std::optional<int> renamed;
    store.renameTag(from, to, [&](int count) { renamed = count; });
    store.finishBackgroundWrites();
    return renamed.value_or(-1);
}

// Keeps what the store hands to the desktop search index instead of writing it.
struct RecordingSpotlight final : SpotlightIndexer {
    QList<std::pair<QList<Entry>, QString>> calls; // entries and vault name of each call
    using SpotlightIndexer::index;
    void index(const QList<Entry> &entries, const QString &vaultName) override { calls.append({entries, vaultName}); }
    void clear() override { calls.clear(); }
};

// A store wired to fakes: preferences in a temporary file, a virtual clock, a manual scheduler
// and executor, and the real bookmark records.
struct StoreHarness {
    QTemporaryDir folder;
    Preferences preferences{folder.filePath(QStringLiteral("prefs.json"))};
    VirtualClock clock;
    ManualScheduler scheduler{clock};
    ManualExecutor executor;
    SystemVaultBookmarks bookmarks;
    RecordingSpotlight spotlight;

    StoreServices services()
    {
        StoreServices s;
        s.defaults = &preferences;
        s.clock = &clock;
        s.scheduler = &scheduler;
        s.executor = &executor;
        s.bookmarks = &bookmarks;
        s.spotlight = &spotlight;
        return s;
    }
    std::unique_ptr<VaultStore> makeStore() { return std::make_unique<VaultStore>(services()); }
};

// A note as the loader would give it, with an optional modification date.
inline TovelNote makeNote(const QString &id, const QString &body = QString(), std::optional<QDateTime> modified = std::nullopt)
{
    return TovelNote(id, QStringLiteral("/vault/") + id, {}, body, modified);
}

// The properties announced by `spy`, in order.
inline QList<VaultStore::Prop> announced(const QSignalSpy &spy)
{
    QList<VaultStore::Prop> props;
    for (const QList<QVariant> &call : spy)
        props.append(call.at(0).value<VaultStore::Prop>());
    return props;
}

// Writes `text` as UTF-8 to `root`/`relative`, making the folders above it; returns the path.
inline QString writeVaultFile(const QString &root, const QString &relative, const QString &text = QString())
{
    const QString path = root + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text.toUtf8());
    return path;
}
