/*
 * Gives a test a store over real files: the constructor writes the given files, points the store
 * at the folder and loads the notes. Later writes reach the store only through another load().
 */
#pragma once

#include "common/StoreTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

// A vault folder on disk whose notes the store has loaded, for operations that write files.
struct DiskVault {
    // Declared first because root and store are initialised from it; being destroyed last, it also
    // keeps the folder and services alive for the store.
    StoreHarness harness;
    QString root = harness.folder.filePath(QStringLiteral("vault"));
    std::unique_ptr<VaultStore> store = harness.makeStore();

    explicit DiskVault(const QList<std::pair<QString, QByteArray>> &files)
    {
        for (const auto &[name, bytes] : files)
            write(name, bytes);
        store->setVault(std::make_shared<Vault>(root));
        load();
    }

    void load() { store->setNotes(store->sorted(store->vault()->loadAllNotes()), true); }

    QString path(const QString &name) const { return root + QLatin1Char('/') + name; }

    void write(const QString &name, const QByteArray &bytes) const
    {
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // A file that cannot be opened reads as empty, just like an empty one.
    QByteArray read(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QHash<QString, QString> frontmatter(const QString &id) const { return store->notesByID().value(id).frontmatter; }
    TovelNote note(const QString &id) const { return store->notesByID().value(id); }
};
