// A rename that rewrites hundreds of links is cut short (the program killed half way): at the
// next start every link follows the note to its new name, or, when the file never moved, every
// link still names it as before; a linking note someone changed since is left alone and named.
#include "Journey.h"
#include "JourneyFaults.h"

#include "Tovel/Editor/EditorView.h"
#include "TovelCore/Support/TovelSupportDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

constexpr int linkers = 400;

QString linkerName(int i) { return QStringLiteral("Linker %1.md").arg(i, 3, 10, QLatin1Char('0')); }

QByteArray linkerText(int i, const QByteArray &title)
{
    QByteArray text = "# Linker " + QByteArray::number(i) + "\n\nFirst mention of [[" + title + "]] here.\n\n";
    for (int p = 0; p < 40; ++p)
        text += "A paragraph of ordinary prose that pads the note out so that writing it takes a moment.\n\n";
    return text + "And again [[" + title + "|the topic]] at the end.\n";
}

QByteArray readAt(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// How many linkers in `vault` link to each name.
std::pair<int, int> linkCounts(const QString &vault)
{
    int oldLinks = 0;
    int newLinks = 0;
    for (int i = 0; i < linkers; ++i) {
        const QByteArray text = readAt(vault + QLatin1Char('/') + linkerName(i));
        oldLinks += text.contains("[[Topic");
        newLinks += text.contains("[[Subject");
    }
    return {oldLinks, newLinks};
}

void copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QFileInfo &entry : QDir(from).entryInfoList(QDir::Files | QDir::Hidden))
        QFile::copy(entry.filePath(), to + QLatin1Char('/') + entry.fileName());
}

// Leaves in `folder` the disk as a kill at this instant would. Copying the whole disk file by file
// took long enough on a loaded machine for the rename to finish under the copy, so the rename's plan
// is taken first, then every linker is read in one quick pass (each file is replaced whole, so each
// read is the old or the new text), and only then is the rest copied, the linkers set back to what
// that pass read.
void takeMoment(const Journey &journey, const QString &folder)
{
    const QString plans = QStringLiteral("/Renames in progress");
    const QString support = TovelSupportDirectory::tovelFolderPath().value_or(QString());
    if (!support.isEmpty())
        copyFolder(support + plans, folder + QStringLiteral("/support") + plans);
    QList<QByteArray> texts;
    for (int i = 0; i < linkers; ++i)
        texts.append(readAt(journey.vaultPath() + QLatin1Char('/') + linkerName(i)));
    journey.copyDiskInto(folder);
    for (int i = 0; i < linkers; ++i) {
        QFile file(folder + QStringLiteral("/vault/") + linkerName(i));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(texts.at(i));
    }
}

} // namespace

TEST(JourneysRecovery, ARenameCutShortIsFinishedOrUndoneAtTheNextStart)
{
    struct Case {
        const char *name;
        bool fileMoved; // the kill came after the note's file moved, in the middle of the link rewrites
    };
    for (const Case &c : {Case{"after the move", true}, Case{"before the move", false}}) {
        SCOPED_TRACE(c.name);
        Journey journey;
        Journey::Files files = {{QStringLiteral("Topic.md"), "The topic.\n"}, {QStringLiteral("Unrelated.md"), "No links.\n"}};
        for (int i = 0; i < linkers; ++i)
            files.append({linkerName(i), linkerText(i, "Topic")});
        journey.writeFiles(files);
        QTemporaryDir untouched;
        journey.copyDiskInto(untouched.path());

        journey.startInVault();
        journey.openBySwitcher(QStringLiteral("Topic"));

        // A second onlooker copies the disk once the rewrites are under way: a kill at that moment
        // leaves exactly that copy.
        QTemporaryDir moment;
        std::atomic<bool> stop = false;
        std::atomic<bool> taken = false;
        std::thread onlooker([&] {
            while (!stop) {
                if (linkCounts(journey.vaultPath()).second >= 20) {
                    takeMoment(journey, moment.path());
                    taken = true;
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        QLineEdit *title = journey.editor()->titleField();
        journey.click(title, title->rect().center());
        journey.press(QKeySequence(Qt::CTRL | Qt::Key_A));
        journey.type(QStringLiteral("Subject"));
        journey.press(Qt::Key_Return);
        const bool renamed = Journey::waitUntil([&] { return linkCounts(journey.vaultPath()).first == 0; }, 60000);
        Journey::waitUntil([&] { return taken.load(); }, 5000);
        stop = true;
        onlooker.join();
        ASSERT_TRUE(renamed) << "the rename never finished";
        ASSERT_TRUE(taken) << "the onlooker never saw the rewrites under way";
        const auto [oldAtKill, newAtKill] = linkCounts(moment.path() + QStringLiteral("/vault"));
        ASSERT_GT(oldAtKill, 0) << "the copy was taken after the rename had finished";
        ASSERT_GT(newAtKill, 0);

        // Killed before the move: the vault as it was, with the plan already written.
        if (!c.fileMoved) {
            QDir(moment.path() + QStringLiteral("/vault")).removeRecursively();
            QDir().mkpath(moment.path() + QStringLiteral("/vault"));
            ASSERT_TRUE(QFile::rename(untouched.path() + QStringLiteral("/vault"), moment.path() + QStringLiteral("/vault.tmp")));
            QDir().rmdir(moment.path() + QStringLiteral("/vault"));
            ASSERT_TRUE(QFile::rename(moment.path() + QStringLiteral("/vault.tmp"), moment.path() + QStringLiteral("/vault")));
        }
        // Someone edits a linker that still names the old title while the program is down.
        int edited = -1;
        for (int i = 0; i < linkers && edited < 0; ++i)
            if (readAt(moment.path() + QStringLiteral("/vault/") + linkerName(i)).contains("[[Topic"))
                edited = i;
        ASSERT_GE(edited, 0);
        const QByteArray editedText = linkerText(edited, "Topic") + "Written by someone else.\n";
        {
            QFile file(moment.path() + QStringLiteral("/vault/") + linkerName(edited));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(editedText);
        }
        journey.abandonTo(moment.path());

        journey.startInVault();
        const QByteArray finalTitle = c.fileMoved ? "Subject" : "Topic";
        if (c.fileMoved) {
            EXPECT_TRUE(waitForAlert(QFileInfo(linkerName(edited)).completeBaseName())) << qPrintable(shownAlert());
            dismissAlert(journey);
        } else {
            EXPECT_EQ(shownAlert(), QString());
        }
        journey.quit();

        QStringList expectedFiles{finalTitle + QStringLiteral(".md"), QStringLiteral("Unrelated.md")};
        for (int i = 0; i < linkers; ++i)
            expectedFiles.append(linkerName(i));
        expectedFiles.sort();
        EXPECT_EQ(QDir(journey.vaultPath()).entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name), expectedFiles);
        EXPECT_EQ(journey.readFile(finalTitle + QStringLiteral(".md")), "The topic.\n");
        EXPECT_EQ(journey.readFile(QStringLiteral("Unrelated.md")), "No links.\n");
        int wrong = 0;
        for (int i = 0; i < linkers; ++i) {
            const QByteArray expected = i == edited ? editedText : linkerText(i, finalTitle);
            wrong += journey.readFile(linkerName(i)) != expected;
        }
        EXPECT_EQ(wrong, 0) << "linkers that do not link to " << finalTitle.constData() << " as expected";
        const QString plans = TovelSupportDirectory::tovelFolderPath().value_or(QString()) + QStringLiteral("/Renames in progress");
        EXPECT_TRUE(QDir(plans).isEmpty()) << "the rename's plan was left behind";
    }
}
