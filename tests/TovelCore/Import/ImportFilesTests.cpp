/*
 * Checks how imported files get a free name: a taken name is retried with a number before the
 * extension until a given last suffix, and what already stands there is left alone.
 */
#include "ImportTestSupport.h"

#include "TovelCore/Import/ImportFiles.h"

#include <QTemporaryDir>

using namespace ImportTest;

TEST(ImportFiles, NeverReplacesAndGivesUpAtTheLastSuffix)
{
    QTemporaryDir folder;
    // A file, a folder and a link that points nowhere occupy the first three names. Suffix 3 as
    // the limit therefore fails, while 4 finds "Plan 4.md".
    writeFile(folder.path() + QStringLiteral("/Plan.md"), "first");
    QDir(folder.path()).mkdir(QStringLiteral("Plan 2.md"));
    ASSERT_TRUE(QFile::link(folder.path() + QStringLiteral("/nowhere"), folder.path() + QStringLiteral("/Plan 3.md")));

    EXPECT_FALSE(ImportFiles::writeNew(folder.path(), QStringLiteral("Plan.md"), "new", 3));
    EXPECT_EQ(ImportFiles::writeNew(folder.path(), QStringLiteral("Plan.md"), "new", 4), folder.path() + QStringLiteral("/Plan 4.md"));
    EXPECT_EQ(readFile(folder.path() + QStringLiteral("/Plan.md")), QByteArray("first"));
    EXPECT_EQ(readFile(folder.path() + QStringLiteral("/Plan 4.md")), QByteArray("new"));
    // Writing through the dangling link would have created its target.
    EXPECT_FALSE(QFileInfo::exists(folder.path() + QStringLiteral("/nowhere")));
    // No temporary file is left behind, whether the write succeeded or gave up.
    EXPECT_EQ(filesBelow(folder.path()), (QStringList{QStringLiteral("Plan 3.md"), QStringLiteral("Plan 4.md"), QStringLiteral("Plan.md")}));

    EXPECT_EQ(ImportFiles::candidateName(QStringLiteral("README"), 2), QStringLiteral("README 2"));
    EXPECT_EQ(ImportFiles::candidateName(QStringLiteral("a.tar.gz"), 3), QStringLiteral("a.tar 3.gz"));
}
