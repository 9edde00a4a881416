#include "TovelCore/Support/TovelError.h"
#include "TovelCore/Vault/FileAccess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
} // namespace

TEST(FileAccessMove, NeverReplacesWhatIsThere)
{
    QTemporaryDir dir;
    const QString plan = dir.filePath(QStringLiteral("Plan.md"));
    const QString other = dir.filePath(QStringLiteral("Other.md"));
    write(plan, "plan");
    write(other, "other");

    EXPECT_FALSE(FileAccess::moveWithoutReplacing(plan, other));
    EXPECT_EQ(FileAccess::readAll(plan), QByteArray("plan"));
    EXPECT_EQ(FileAccess::readAll(other), QByteArray("other"));

    // A folder in the way counts as taken too.
    QDir(dir.path()).mkdir(QStringLiteral("Folder"));
    EXPECT_FALSE(FileAccess::moveWithoutReplacing(plan, dir.filePath(QStringLiteral("Folder"))));

    EXPECT_TRUE(FileAccess::moveWithoutReplacing(plan, dir.filePath(QStringLiteral("Road map.md"))));
    EXPECT_FALSE(QFile::exists(plan));
    EXPECT_EQ(FileAccess::readAll(dir.filePath(QStringLiteral("Road map.md"))), QByteArray("plan"));
}

TEST(FileAccessMove, CaseOnlyRenameKeepsADifferentFileOfThatSpelling)
{
    QTemporaryDir dir;
    const QString upper = dir.filePath(QStringLiteral("Plan.md"));
    const QString lower = dir.filePath(QStringLiteral("plan.md"));
    write(upper, "upper");
    // Free on a case-sensitive volume: a plain rename.
    EXPECT_TRUE(FileAccess::moveWithoutReplacing(upper, lower));
    EXPECT_EQ(FileAccess::readAll(lower), QByteArray("upper"));

    // Both spellings are separate files: the other one is never replaced.
    write(upper, "second");
    EXPECT_FALSE(FileAccess::moveWithoutReplacing(upper, lower));
    EXPECT_EQ(FileAccess::readAll(lower), QByteArray("upper"));
    EXPECT_EQ(FileAccess::readAll(upper), QByteArray("second"));
}

TEST(FileAccessMove, SameFileUnderTwoNamesStaysPut)
{
    // Two hard links of one file look like a case-insensitive volume's two spellings: the move
    // steps aside, finds the new name taken, and puts the file back.
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.md"));
    const QString b = dir.filePath(QStringLiteral("b.md"));
    write(a, "same");
    ASSERT_EQ(::link(QFile::encodeName(a).constData(), QFile::encodeName(b).constData()), 0);
    EXPECT_FALSE(FileAccess::moveWithoutReplacing(a, b));
    EXPECT_EQ(FileAccess::readAll(a), QByteArray("same"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(FileAccessMove, MissingSourceThrows)
{
    QTemporaryDir dir;
    EXPECT_THROW(FileAccess::moveWithoutReplacing(dir.filePath(QStringLiteral("gone.md")), dir.filePath(QStringLiteral("x.md"))),
                 FileError);
}
