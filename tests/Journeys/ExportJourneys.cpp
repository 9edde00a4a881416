// Exports asked for from outside the window: the file lands where the user is told it went.
#include "Journey.h"

#include "Tovel/TovelApp.h"
#include "TovelStore/VaultStore.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

// A fresh account has no Downloads folder: an export link still leaves the note there.
TEST(JourneysExport, AnExportLinkMakesTheMissingDownloadsFolder)
{
    Journey journey;
    journey.writeFiles({{QStringLiteral("Plan.md"), "# Plan\n\nShip it.\n"}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Plan"));
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    ASSERT_FALSE(downloads.isEmpty());
    QDir(downloads).removeRecursively();

    journey.sendFromCommandLine({QStringLiteral("tovel://export/markdown")});
    const QString exported = downloads + QStringLiteral("/Plan.md");
    EXPECT_TRUE(Journey::waitUntil([&] { return QFile::exists(exported); }, 5000))
        << "nothing in " << qPrintable(downloads) << "; the window says: "
        << qPrintable(journey.app().store().errorMessage().value_or(QStringLiteral("nothing")));
    QFile file(exported);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("# Plan\n\nShip it.\n"));
}
