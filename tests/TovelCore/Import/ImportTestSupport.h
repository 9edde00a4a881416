/*
 * Small file helpers for the import tests: one builds source trees, one reads results back and one
 * lists what an import left on disk.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

namespace ImportTest {

// Creates missing parent folders and replaces an existing file. A failed open ends only this
// helper, not the calling test.
inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// The placeholder tells a missing file from an empty one.
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every file below `root`, hidden ones included, as sorted relative paths.
inline QStringList filesBelow(const QString &root)
{
    QStringList result;
    const QDir base(root);
    // A lambda cannot name itself, so it receives itself as an argument to recurse.
    const auto visit = [&](const auto &self, const QString &folder) -> void {
        for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            // Links are listed but not entered, so a link to a parent cannot cause endless
            // recursion.
            if (entry.isDir() && !entry.isSymLink())
                self(self, entry.absoluteFilePath());
            else
                result.append(base.relativeFilePath(entry.absoluteFilePath()));
        }
    };
    visit(visit, root);
    result.sort();
    return result;
}

} // namespace ImportTest
