// The everyday roads: open a vault, open notes, type, let the autosave write, quit, come back.
#include "Journey.h"

#include "Tovel/Editor/EditorView.h"
#include "Tovel/Editor/TovelNSTextView.h"
#include "Tovel/TovelApp.h"
#include "Tovel/TovelMainWindow.h"
#include "TovelStore/VaultStore.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

const Journey::Files smallVault{
    {QStringLiteral("Alpha.md"), "# Alpha\n\nThe first note.\n"},
    {QStringLiteral("Beta.md"), "Beta links to [[Alpha]].\n"},
    {QStringLiteral("Work/Plan.md"), "# Plan\n\n- one\n- two\n\nClosing words.\n"},
};

} // namespace

TEST(Journeys, TypingReachesTheDiskThroughSwitcherSidebarQuitAndReopen)
{
    Journey journey;
    journey.writeFiles(smallVault);
    journey.startInVault();

    journey.openBySwitcher(QStringLiteral("Alpha"));
    journey.clickIntoText();
    journey.type(QStringLiteral("Typed in Alpha, then a second line.\nSecond line"));
    const QString alpha = journey.editorText();
    EXPECT_TRUE(alpha.startsWith(QStringLiteral("# Alpha\n\nThe first note.\nTyped in Alpha, then a second line.\n"))) << qPrintable(alpha);
    EXPECT_TRUE(alpha.endsWith(QStringLiteral("\nSecond line"))) << qPrintable(alpha);
    EXPECT_TRUE(journey.waitForFile(QStringLiteral("Alpha.md"), alpha.toUtf8())) << journey.readFile(QStringLiteral("Alpha.md")).toStdString();

    journey.openBySidebar(QStringLiteral("Work/Plan.md"));
    journey.clickIntoText();
    journey.type(QStringLiteral("Typed in the plan"));
    const QString plan = QStringLiteral("# Plan\n\n- one\n- two\n\nClosing words.\nTyped in the plan");
    EXPECT_EQ(journey.editorText(), plan);
    // Quitting right after typing, before the autosave's pause has passed, still writes it.
    journey.quit();
    EXPECT_EQ(QString::fromUtf8(journey.readFile(QStringLiteral("Work/Plan.md"))), plan);
    EXPECT_EQ(QString::fromUtf8(journey.readFile(QStringLiteral("Alpha.md"))), alpha);

    // Started again without arguments, the last vault opens; its notes show what was typed.
    journey.start();
    ASSERT_TRUE(journey.app().store().vault() != nullptr) << "the last vault did not open again";
    journey.openBySwitcher(QStringLiteral("Plan"));
    EXPECT_EQ(journey.editorText(), plan);
    journey.openBySwitcher(QStringLiteral("Alpha"));
    EXPECT_EQ(journey.editorText(), alpha);
}

TEST(Journeys, TheLauncherOpensAFolderChosenInItsPanel)
{
    Journey journey;
    journey.writeFiles(smallVault);
    journey.start();
    ASSERT_TRUE(Journey::waitUntil([&] { return journey.launcherWindow() != nullptr; })) << "no launcher without a vault";
    QWidget *launcher = journey.launcherWindow();
    launcher->activateWindow();
    ASSERT_TRUE(Journey::waitUntil([&] { return QApplication::activeWindow() == launcher; }));

    // The open tile holds the keyboard when the launcher first shows: Return presents the panel.
    journey.answerFolderPanel(journey.vaultPath());
    journey.press(Qt::Key_Return);
    ASSERT_TRUE(Journey::waitUntil([&] { return journey.app().store().vault() != nullptr; })) << "the chosen folder did not open";
    EXPECT_EQ(journey.app().store().vault()->rootUrl(), journey.vaultPath());
    ASSERT_TRUE(Journey::waitUntil([&] { return journey.launcherWindow() == nullptr; })) << "the launcher stayed in front";

    // The editor window takes the keyboard as the launcher steps aside.
    EXPECT_TRUE(Journey::waitUntil([&] { return QApplication::activeWindow() == &journey.mainWindow(); }, 3000))
        << "active: " << QApplication::activeWindow() << " focus window: " << QGuiApplication::focusWindow();
    journey.openBySwitcher(QStringLiteral("Beta"));
    journey.clickIntoText();
    journey.type(QStringLiteral("Reached from the launcher"));
    EXPECT_TRUE(journey.waitForFile(QStringLiteral("Beta.md"), "Beta links to [[Alpha]].\nReached from the launcher"));
}

TEST(Journeys, AGeneratedVaultInManyFoldersOpensAndItsDeepNoteTakesTyping)
{
    Journey journey;
    const QStringList notes = journey.generateVault(1000, 120);
    journey.startInVault();
    // The deepest plain note (no frontmatter, no carriage returns), reached through its folders
    // in the sidebar.
    QString deep = notes.first();
    for (const QString &note : notes) {
        const QByteArray bytes = journey.readFile(note);
        if (note.count(QLatin1Char('/')) > deep.count(QLatin1Char('/')) && note.endsWith(QStringLiteral(".md"))
            && !bytes.startsWith("---") && !bytes.contains('\r') && !bytes.contains('\0'))
            deep = note;
    }
    ASSERT_GE(deep.count(QLatin1Char('/')), 2) << qPrintable(deep);
    journey.openBySidebar(deep);
    EXPECT_LT(Journey::responseMilliseconds(), 5000) << "the window froze after opening a note";

    // The body text stands out from the page: the editor's first lines, as drawn.
    QWidget *page = journey.textView()->viewport();
    const double contrast = Journey::contrast(journey.grab(page, QRect(0, 0, page->width(), std::min(page->height(), 120))));
    EXPECT_GE(contrast, 4.5);

    const QByteArray before = journey.readFile(deep);
    journey.clickIntoText();
    journey.type(QStringLiteral(" end"));
    EXPECT_TRUE(journey.waitForFile(deep, journey.editorText().toUtf8()));
    EXPECT_TRUE(journey.readFile(deep).startsWith(before.trimmed())) << "typing at the end changed what came before";
}
