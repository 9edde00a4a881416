/*
 * Sets up a store with version history over real files and gives tests short ways to change and
 * inspect both. The constructor writes the files, attaches the vault and its snapshots, then loads
 * the notes. Files changed afterwards do not reach the store by themselves.
 */
#pragma once

#include "common/StoreTestSupport.h"

#include "TovelCore/Vault/FileAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

// A store on a small vault in a temporary folder, with its version history.
struct VaultOnDisk : StoreHarness {
    // Named after the temporary folder: version histories of different tests never meet.
    QString root = folder.filePath(QFileInfo(folder.path()).fileName());
    std::unique_ptr<VaultStore> store;

    explicit VaultOnDisk(const QHash<QString, QByteArray> &files = {})
    {
        // Needed when no files are given, since write() would otherwise be what creates the
        // folder.
        QDir().mkpath(root);
        for (auto file = files.begin(); file != files.end(); ++file)
            write(file.key(), file.value());
        store = makeStore();
        store->setVault(std::make_shared<Vault>(root));
        store->setSnapshots(std::make_shared<SnapshotStore>(QFileInfo(root).fileName(), preferences, clock));
        // Comes after setVault, because the notes are read through the store's own vault.
        store->setNotes(store->sorted(store->vault()->loadAllNotes()), true);
    }

    QString path(const QString &id) const { return root + QLatin1Char('/') + id; }
    void write(const QString &id, const QByteArray &bytes) const
    {
        QDir().mkpath(QFileInfo(path(id)).absolutePath());
        FileAccess::writeAtomically(path(id), bytes);
    }
    QByteArray read(const QString &id) const { return FileAccess::readAll(path(id)); }
    // The file must exist: the optional date is dereferenced unchecked.
    QDateTime modified(const QString &id) const { return *FileAccess::modificationDate(path(id)); }
    // Moves the file's modification date as another program's write would.
    void shiftModified(const QString &id, qint64 ms) const
    {
        QFile file(path(id));
        // ReadWrite keeps the contents; WriteOnly alone would truncate the file.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified(id).addMSecs(ms), QFileDevice::FileModificationTime));
    }
    TovelNote note(const QString &id) const { return store->notesByID().value(id); }
    QStringList versions(const QString &id) const
    {
        QStringList texts;
        // A snapshot that cannot be read appears as "?", so the list still has one text per
        // snapshot.
        for (const SnapshotStore::Snapshot &snapshot : store->snapshots()->snapshots(id))
            texts.append(store->snapshots()->contents(snapshot).value_or(QStringLiteral("?")));
        return texts;
    }
    // Taken from the virtual clock, so it changes only when a test moves that clock.
    QString stamp() const { return clock.now().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HHmmss")); }
    QStringList filesIn(const QString &folderId = QString()) const
    {
        return QDir(folderId.isEmpty() ? root : path(folderId)).entryList(QDir::Files, QDir::Name);
    }
};
