/*
 * Runs the Notion importer on whole folders and checks both its report and the files it leaves.
 * One test uses a stored export, the others build small trees in a temporary directory to force
 * name clashes, unreadable input and a destination that cannot be made. Pages become Markdown
 * notes, CSV databases become notes holding a table, and remaining files are copied as
 * attachments.
 */
#include "ImportTestSupport.h"

#include "TovelCore/Import/NotionImporter.h"
#include "TovelCore/Support/TovelError.h"

#include <QTemporaryDir>

using namespace ImportTest;

TEST(NotionImporter, ImportsAnExport)
{
    QTemporaryDir sandbox;
    const QString destination = sandbox.path() + QStringLiteral("/Notion");
    const NotionImporter::Report report =
        NotionImporter::run(QStringLiteral(TOVEL_TEST_FIXTURES "/notion-export"), destination);

    // The report holds notes, databases, attachments and skipped files, in that order. Notes.txt
    // counts as an attachment here and keeps its extension.
    EXPECT_EQ(report, (NotionImporter::Report{2, 1, 2, {}}));
    EXPECT_EQ(report.summary(), QStringLiteral("Imported 2 notes, 1 database, 2 attachments."));
    EXPECT_EQ(filesBelow(destination), (QStringList{
                                           QStringLiteral("Welcome.md"),
                                           QStringLiteral("Workspace/Notes.txt"),
                                           QStringLiteral("Workspace/Project Plan.md"),
                                           QStringLiteral("Workspace/Project Plan/diagram.png"),
                                           QStringLiteral("Workspace/Tasks.md"),
                                       }));
    EXPECT_EQ(readFile(destination + QStringLiteral("/Welcome.md")), QByteArray("Hello.\n"));
    // Properties are expected in alphabetical order whatever their order on the page, because they
    // pass through a hash that has none of its own.
    EXPECT_EQ(readFile(destination + QStringLiteral("/Workspace/Project Plan.md")),
              QByteArray("---\nDue: January 14, 2025\nOwner: Ada\nStatus: In progress\n---\n"
                         "See [[Welcome|the welcome]].\n\n![[diagram.png]]\nVisit [site](https://example.com).\n"));
    EXPECT_EQ(readFile(destination + QStringLiteral("/Workspace/Tasks.md")),
              QByteArray("# Tasks\n\n"
                         "| Name       | Status | Notes |\n"
                         "| ---------- | ------ | ----- |\n"
                         "| Write spec | Done   | a, b  |\n"
                         "| Ship       | Open   |       |\n"));
    EXPECT_EQ(readFile(destination + QStringLiteral("/Workspace/Project Plan/diagram.png")), QByteArray("PNG"));
}

TEST(NotionImporter, KeepsEveryFileApartAndSkipsWhatItCannotPlace)
{
    QTemporaryDir sandbox;
    const QString source = sandbox.path() + QStringLiteral("/export");
    const QString destination = sandbox.path() + QStringLiteral("/Notion");
    writeFile(source + QStringLiteral("/a.md"), "root");
    // A folder whose name cleans to nothing is kept as exported, not merged into its parent.
    writeFile(source + QStringLiteral("/ .x/a.md"), "inner");
    // A page and a database of the same name both keep their notes.
    writeFile(source + QStringLiteral("/Plan 0123456789abcdef0123.md"), "# Plan\n");
    // Page and database differ only in their ids, so both clean to "Plan" and compete for Plan.md.
    writeFile(source + QStringLiteral("/Plan 89abcdef0123456789ab.csv"), "H\nv\n");
    // Neither of the next two can become a note: one is not valid UTF-8, the other has line ends
    // but no row.
    writeFile(source + QStringLiteral("/latin.md"), "caf\xE9");
    writeFile(source + QStringLiteral("/blank.csv"), "\n\r\n");
    // Every free name of "Full" up to " 999" is taken: the page is skipped, nothing replaced.
    writeFile(destination + QStringLiteral("/Full.md"), "mine");
    // Together with Full.md this uses up the names the importer may try, so the limit itself is
    // tested and not just a single clash.
    for (int suffix = 2; suffix <= NotionImporter::lastFreeNameSuffix; ++suffix)
        writeFile(destination + QStringLiteral("/Full ") + QString::number(suffix) + QStringLiteral(".md"), "mine");
    writeFile(source + QStringLiteral("/Full 0123456789abcdef0123.md"), "theirs");

    const NotionImporter::Report report = NotionImporter::run(source, destination);

    // The two a.md files and the Plan page; the database is counted apart.
    EXPECT_EQ(report.notes, 3);
    EXPECT_EQ(report.tables, 1);
    QStringList skipped = report.skipped;
    skipped.sort();
    EXPECT_EQ(skipped, (QStringList{QStringLiteral("Full 0123456789abcdef0123.md"), QStringLiteral("blank.csv"), QStringLiteral("latin.md")}));
    EXPECT_EQ(report.summary(), QStringLiteral("Imported 3 notes, 1 database. 3 files could not be read."));
    EXPECT_EQ(readFile(destination + QStringLiteral("/a.md")), QByteArray("root"));
    EXPECT_EQ(readFile(destination + QStringLiteral("/ .x/a.md")), QByteArray("inner"));
    const QByteArrayList plans = {readFile(destination + QStringLiteral("/Plan.md")), readFile(destination + QStringLiteral("/Plan 2.md"))};
    // The page holds nothing but its title heading, which the import removes, so its note is an
    // empty file. An absent file would read as "<missing>" and fail here. The database note gets
    // its heading from the cleaned file name. Which of the two has the suffix is left open.
    EXPECT_TRUE(plans.contains("") && plans.contains("# Plan\n\n| H   |\n| --- |\n| v   |\n")) << plans.join('|').toStdString();
    EXPECT_EQ(readFile(destination + QStringLiteral("/Full.md")), QByteArray("mine"));
    // The search must stop at its limit instead of going on to the next number.
    EXPECT_FALSE(QFileInfo::exists(destination + QStringLiteral("/Full 1000.md")));
}

TEST(NotionImporter, Failures)
{
    QTemporaryDir sandbox;
    // A missing source folder gives a report of zeros; only the notes are still named in the
    // summary.
    const NotionImporter::Report empty = NotionImporter::run(sandbox.path() + QStringLiteral("/missing"), sandbox.path() + QStringLiteral("/out"));
    EXPECT_EQ(empty.summary(), QStringLiteral("Imported 0 notes."));
    writeFile(sandbox.path() + QStringLiteral("/file"), "x");
    // The destination would have to lie below a regular file, so it cannot be created and the run
    // throws.
    EXPECT_THROW(NotionImporter::run(sandbox.path(), sandbox.path() + QStringLiteral("/file/out")), FileError);

    // Notes are named first, the other kinds only when there are some, and skipped files get a
    // sentence of their own.
    NotionImporter::Report report{40, 3, 12, {QStringLiteral("a"), QStringLiteral("b")}};
    EXPECT_EQ(report.summary(), QStringLiteral("Imported 40 notes, 3 databases, 12 attachments. 2 files could not be read."));
    report = {1, 0, 1, {QStringLiteral("a")}};
    EXPECT_EQ(report.summary(), QStringLiteral("Imported 1 note, 1 attachment. 1 file could not be read."));
}
