#include "Tovel/Menus/TovelDiagnostics.h"

#include "MenuFixture.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using TovelDiagnostics::Facts;

// Stalls, census and windows keep their defaults, which the report shows as no stall and zero
// editor windows.
Facts fixedFacts()
{
    Facts facts;
    // The time is in UTC, which is why the report's "Generated" line ends in Z wherever the test
    // runs.
    facts.now = QDateTime(QDate(2025, 3, 2), QTime(9, 5, 7), Qt::UTC);
    facts.version = QStringLiteral("1.4");
    facts.build = QStringLiteral("abc123");
    facts.system = QStringLiteral("Debian GNU/Linux 12 (bookworm)");
    return facts;
}

// Splitting keeps empty lines, so the indices used in the tests count blank lines too, starting
// from 0.
QStringList reportLines(const VaultStore &store, const Facts &facts)
{
    return TovelDiagnostics::report(store, facts).split(QLatin1Char('\n'));
}

// Plain ASCII, so the number of characters is also the number of bytes on disk.
QString sized(qint64 bytes)
{
    return QString(int(bytes), QLatin1Char('x'));
}

} // namespace

TEST(TovelDiagnostics, WithNoVaultTheHeaderAndTheWatchdog)
{
    MenuFixture m;
    const QString report = TovelDiagnostics::report(*m.store, fixedFacts());
    // The whole text is compared, so this also fixes that the last line has no line break after
    // it.
    EXPECT_EQ(report, QStringLiteral("Tovel diagnostics\n"
                                     "Generated: 2025-03-02T09:05:07Z\n"
                                     "App: 1.4 (abc123)\n"
                                     "Linux: Debian GNU/Linux 12 (bookworm)\n"
                                     "\n"
                                     "Vault: none open\n"
                                     "\n"
                                     "Main thread: no stall over 500 ms this session\n"
                                     "Editor windows now: 0, most at any point this session: 0"));
    // The application's own facts fall back when nothing is set.
    const Facts current = TovelDiagnostics::currentFacts(*m.store);
    EXPECT_FALSE(current.version.isEmpty());
    EXPECT_FALSE(current.build.isEmpty());
    // The time comes from the store's clock and not straight from the system, which lets the test
    // compare it exactly.
    EXPECT_EQ(current.now, m.harness.clock.now());
}

TEST(TovelDiagnostics, VaultLinesCountNotesAndSizesButNameNothing)
{
    MenuFixture m;
    // The opening words are 16 bytes, so the note has 16 + 1520 = 1536 bytes. That is 1.5 KB and
    // is reported as 1 KB, since the fraction is cut off.
    writeVaultFile(m.root, QStringLiteral("Secret plans.md"), QStringLiteral("the hidden text ") + sized(1520));
    writeVaultFile(m.root, QStringLiteral("Projects/Diary.md"), sized(100));
    writeVaultFile(m.root, QStringLiteral("Projects/Gone.md"), sized(100));
    writeVaultFile(m.root, QStringLiteral("Board.canvas"), QStringLiteral("{}"));
    writeVaultFile(m.root, QStringLiteral("Projects/Map.Canvas"), QStringLiteral("{}"));
    m.open();
    // Deleted after the vault was read, so the store still counts it: it is one of the five notes
    // below and at the same time the one unreadable file. The two canvases include Map.Canvas, so
    // the extension is matched without regard to case.
    QFile::remove(m.root + QStringLiteral("/Projects/Gone.md"));
    const QStringList lines = reportLines(*m.store, fixedFacts());
    // Stops here if the report is too short, because the fixed positions up to 20 below would
    // reach past the end of the list.
    ASSERT_GT(lines.size(), 20);
    EXPECT_EQ(lines.mid(5, 7), (QStringList{QStringLiteral("Vault name: vault"), QStringLiteral("Notes: 5 (2 canvases)"),
                                           QStringLiteral("Folders: ") + QString::number(m.store->vaultFolderPaths().size()),
                                           QStringLiteral("Total size: 0.0 MB, largest note: 1 KB"),
                                           QStringLiteral("Vault under iCloud Drive: no / not detectable"),
                                           QStringLiteral("Notes not fully downloaded (dataless): 0 (1 unreadable)"), QString()}));
    EXPECT_EQ(lines.at(12), QStringLiteral("Last vault reload, by stage:"));
    const QString stages[] = {QStringLiteral("  list folders:    "), QStringLiteral("  read all notes:  "), QStringLiteral("  sidebar tree:    "),
                              QStringLiteral("  search + links:  "), QStringLiteral("  total:           ")};
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(lines.at(13 + i).startsWith(stages[i])) << qPrintable(lines.at(13 + i));
        EXPECT_TRUE(lines.at(13 + i).endsWith(QStringLiteral(" ms"))) << qPrintable(lines.at(13 + i));
        // The time is padded to eight characters and followed by " ms", three more, so the columns
        // line up. The durations vary from run to run, so just the width is checked.
        EXPECT_EQ(lines.at(13 + i).size(), stages[i].size() + 8 + 3) << qPrintable(lines.at(13 + i));
    }
    EXPECT_EQ(lines.at(18), QStringLiteral("Reloads caused by external file changes this session: 0"));
    EXPECT_EQ(lines.at(19), QString());
    EXPECT_EQ(lines.at(20), QStringLiteral("Main thread: no stall over 500 ms this session"));
    const QString report = lines.join(QLatin1Char('\n'));
    // The words are taken from note names, the folder name and a note's text. The vault's own name
    // is reported and therefore not among them.
    for (const char *secret : {"Secret", "hidden", "Diary", "Projects", "Board", "Map", "Gone"})
        EXPECT_FALSE(report.contains(QString::fromLatin1(secret))) << secret;
}

TEST(TovelDiagnostics, SizesInWholeKilobytesAndTenthsOfMegabytes)
{
    MenuFixture m;
    // The sizes add up to exactly 1048576 bytes, shown as 1.0 MB. The larger note has 1047040
    // bytes, which is 1022.5 KB and is cut to 1022.
    writeVaultFile(m.root, QStringLiteral("Big.md"), sized(1048576 - 1536));
    writeVaultFile(m.root, QStringLiteral("Small.md"), sized(1536));
    m.open();
    EXPECT_EQ(reportLines(*m.store, fixedFacts()).at(8), QStringLiteral("Total size: 1.0 MB, largest note: 1022 KB"));
}

TEST(TovelDiagnostics, AVaultInTheCloudDriveFolderSaysSo)
{
    MenuFixture m;
    const QString cloud = m.harness.folder.filePath(QStringLiteral("home/Library/Mobile Documents/com~apple~CloudDocs/Notes"));
    writeVaultFile(cloud, QStringLiteral("A.md"), QStringLiteral("a"));
    m.store->setVault(std::make_shared<Vault>(cloud));
    EXPECT_TRUE(reportLines(*m.store, fixedFacts()).contains(QStringLiteral("Vault under iCloud Drive: yes")));
    // Through a link, the resolved folder counts too.
    const QString link = m.harness.folder.filePath(QStringLiteral("Notes"));
    ASSERT_TRUE(QFile::link(cloud, link));
    // Nothing in the link's own path points to the cloud folder, so the answer must come from
    // resolving it.
    EXPECT_TRUE(TovelDiagnostics::isInCloudFolder(link));
    EXPECT_FALSE(TovelDiagnostics::isInCloudFolder(m.root));
}

TEST(TovelDiagnostics, WatchdogLinesReportStallsAndASecondWindow)
{
    MenuFixture m;
    Facts facts = fixedFacts();
    // These times are local and are printed as local clock times, unlike the report's UTC heading.
    // In UTC the expected text would change with the machine's time zone.
    const QDateTime stalled(QDate(2025, 3, 2), QTime(8, 59, 58), Qt::LocalTime);
    const QDateTime doubled(QDate(2025, 3, 2), QTime(9, 1, 2), Qt::LocalTime);
    // Three stalls, the worst of 2.04 s and 3.26 s in total; the report rounds to tenths, giving
    // 2.0 and 3.3.
    facts.stalls = StallLog{3, 2.04, 3.26, stalled};
    facts.census = WindowCensus{2, doubled};
    // A window counts as an editor when these properties hold. The default state added beside it
    // has none of them set here, so two windows are listed but the report counts one.
    WindowChoice::State editor;
    editor.canBecomeMain = editor.hasContentView = editor.isResizable = editor.isVisible = true;
    editor.width = 1000;
    facts.windows = {editor, WindowChoice::State{}};
    const QStringList lines = reportLines(*m.store, facts);
    EXPECT_EQ(lines.mid(7), (QStringList{QStringLiteral("Main thread stalls over 500 ms: 3"), QStringLiteral("  worst: 2.0 s, total: 3.3 s"),
                                        QStringLiteral("  most recent: 08:59:58"),
                                        QStringLiteral("Editor windows now: 1, most at any point this session: 2"),
                                        QStringLiteral("  *** A SECOND EDITOR WINDOW APPEARED AT 09:01:02 ***")}));
}

TEST(TovelDiagnostics, SavingProposesADatedNameAndWritesTheReport)
{
    // The name is exact to the minute, so two reports saved within the same minute are offered the
    // same name.
    EXPECT_EQ(TovelDiagnostics::proposedFileName(QDateTime(QDate(2025, 3, 2), QTime(9, 5), Qt::LocalTime)),
              QStringLiteral("tovel-diagnostics-2025-03-02-0905.txt"));

    MenuFixture m;
    m.open({QStringLiteral("Plan.md")});
    // Cancelled: nothing written, nothing reported.
    TovelDiagnostics::save(*m.store);
    // The panel was shown although it returned no choice; the proposal it carried is checked
    // against the store's clock.
    ASSERT_EQ(m.panels.shown.size(), 1);
    EXPECT_EQ(m.panels.shown[0].title, QStringLiteral("Save Diagnostics"));
    EXPECT_EQ(m.panels.shown[0].proposedName, TovelDiagnostics::proposedFileName(m.harness.clock.now()));
    EXPECT_FALSE(m.store->errorMessage().has_value());

    m.panels.chosen = m.harness.folder.filePath(QStringLiteral("report é.txt"));
    TovelDiagnostics::save(*m.store);
    QFile saved(*m.panels.chosen);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(saved.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("Tovel diagnostics\nGenerated: ")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nVault name: vault\n")));
    // The file holds the report as it is, with no final line break added.
    EXPECT_FALSE(text.endsWith(QLatin1Char('\n')));
    EXPECT_FALSE(m.store->errorMessage().has_value());

    // A write that fails says so instead of passing for saved.
    m.panels.chosen = m.harness.folder.filePath(QStringLiteral("missing/folder/report.txt"));
    TovelDiagnostics::save(*m.store);
    ASSERT_TRUE(m.store->errorMessage().has_value());
    EXPECT_TRUE(m.store->errorMessage()->startsWith(QStringLiteral("Couldn't save the diagnostics report: "))) << qPrintable(*m.store->errorMessage());
    // The message must go on after the prefix, so that the user also learns why the write failed.
    EXPECT_GT(m.store->errorMessage()->size(), QStringLiteral("Couldn't save the diagnostics report: ").size());
}
