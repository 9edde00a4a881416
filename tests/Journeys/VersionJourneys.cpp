// The version history a note keeps as it is saved in the window.
#include "Journey.h"

#include "TovelCore/Support/TovelSupportDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// The texts of every version kept for the note `noteFolder` of the journey's vault, read from disk.
QStringList keptVersions(const Journey &journey, const QString &noteFolder)
{
    const QDir folder(TovelSupportDirectory::tovelFolderPath().value_or(QString()) + QStringLiteral("/snapshots/")
                      + QFileInfo(journey.vaultPath()).fileName() + QLatin1Char('/') + noteFolder);
    QStringList texts;
    for (const QString &name : folder.entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            texts.append(QString::fromUtf8(file.readAll()));
    }
    return texts;
}

} // namespace

TEST(JourneysVersions, SavesCloseTogetherEachKeepTheTextTheyReplace)
{
    Journey journey;
    journey.writeFiles({{QStringLiteral("Log.md"), "Start"}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Log"));
    journey.clickIntoText();
    // Several saves well within one second, each right after a word.
    const QStringList words{QStringLiteral(" one"), QStringLiteral(" two"), QStringLiteral(" three"), QStringLiteral(" four")};
    QString text = QStringLiteral("Start");
    QStringList replaced;
    for (const QString &word : words) {
        replaced.append(text);
        journey.type(word);
        text += word;
        journey.press(QKeySequence(Qt::CTRL | Qt::Key_S));
    }
    ASSERT_TRUE(journey.waitForFile(QStringLiteral("Log.md"), text.toUtf8())) << journey.readFile(QStringLiteral("Log.md")).toStdString();
    const QStringList kept = keptVersions(journey, QStringLiteral("Log.md"));
    for (const QString &each : replaced)
        EXPECT_TRUE(kept.contains(each)) << "no version holds \"" << qPrintable(each) << "\"; kept: " << qPrintable(kept.join(QStringLiteral(" | ")));
}
