// A note is renamed while a note that links to it is open beside it with typing not saved yet:
// the links in the open note follow the rename and the undo, and every word typed reaches the disk.
#include "Journey.h"
#include "JourneyNavigation.h"

#include "Tovel/Editor/EditorView.h"
#include "Tovel/TovelApp.h"
#include "TovelStore/VaultStore.h"
#include "TovelCore/Support/Preferences.h"

#include <QFileInfo>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace JourneyNavigation;

namespace {

EditorView *shownEditorOf(const Journey &journey, const QString &id)
{
    for (EditorView *view : journey.mainWindow().findChildren<EditorView *>())
        if (view->isVisible() && view->note().id() == id)
            return view;
    return nullptr;
}

// Clicks below the last line of the pane's text and goes to its end, as clickIntoText does for
// the first pane.
void clickIntoPane(Journey &journey, EditorView *pane)
{
    ASSERT_NE(pane, nullptr);
    QWidget *viewport = pane->textView()->viewport();
    journey.click(viewport, QPoint(viewport->width() / 2, viewport->height() - 4));
    ASSERT_TRUE(Journey::waitUntil([&] { return Journey::focusWidget() == pane->textView(); }));
    journey.press(QKeySequence(Qt::CTRL | Qt::Key_End));
}

QString paneText(const Journey &journey, const QString &id)
{
    EditorView *pane = shownEditorOf(journey, id);
    return pane ? pane->draftBody() : QString();
}

} // namespace

TEST(JourneysRenameTyping, TypingInALinkingNoteSurvivesTheRenameAndItsUndoWithTheLinksFollowing)
{
    Journey journey;
    // A long pause before the autosave: the typing is still unsaved while the links are rewritten.
    Preferences::standard().setValue(EditorView::autosaveDelayKey, 60.0);
    journey.writeFiles({{QStringLiteral("Plan.md"), "The plan.\n"},
                        {QStringLiteral("Notes.md"), "See [[Plan]] and [[Plan|the plan]].\n"}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Plan"));

    // The linking note beside the renamed one, as the sidebar's menu opens it.
    TovelOutlineSidebar *tree = sidebarTree(journey);
    ASSERT_NE(tree, nullptr);
    const QRect notesRow = topLevelRow(journey, QStringLiteral("Notes"));
    ASSERT_FALSE(notesRow.isEmpty());
    ASSERT_NE(rightClick(tree->viewport(), notesRow.center()), nullptr);
    ASSERT_TRUE(chooseByKeys(journey, QStringLiteral("Open in Split")));
    ASSERT_TRUE(Journey::waitUntil([&] { return shownEditorOf(journey, QStringLiteral("Notes.md")) != nullptr; }));

    clickIntoPane(journey, shownEditorOf(journey, QStringLiteral("Notes.md")));
    journey.type(QStringLiteral("Typed before."));
    ASSERT_TRUE(journey.app().store().hasUnsavedDraft(QStringLiteral("Notes.md")));

    QLineEdit *title = journey.editor()->titleField();
    journey.click(title, title->rect().center());
    ASSERT_TRUE(Journey::waitUntil([&] { return Journey::focusWidget() == title; }));
    journey.press(QKeySequence(Qt::CTRL | Qt::Key_A));
    journey.type(QStringLiteral("Road map\n"));
    // Straight back to the linking note, typing on while its links may still be rewritten.
    clickIntoPane(journey, shownEditorOf(journey, QStringLiteral("Notes.md")));
    journey.type(QStringLiteral(" Typed during."));

    const QString renamed = QStringLiteral("See [[Road map]] and [[Road map|the plan]].\nTyped before. Typed during.");
    EXPECT_TRUE(Journey::waitUntil([&] { return paneText(journey, QStringLiteral("Notes.md")) == renamed; }))
        << "the linking note shows " << qPrintable(paneText(journey, QStringLiteral("Notes.md")));
    EXPECT_TRUE(QFileInfo::exists(journey.pathOf(QStringLiteral("Road map.md"))));

    // Undo through its shortcut: the links go back in the typing too.
    journey.press(QKeySequence(Qt::META | Qt::CTRL | Qt::Key_Z));
    EXPECT_TRUE(Journey::waitUntil([&] { return QFileInfo::exists(journey.pathOf(QStringLiteral("Plan.md"))); }));
    clickIntoPane(journey, shownEditorOf(journey, QStringLiteral("Notes.md")));
    journey.type(QStringLiteral(" Typed after."));
    const QString undone = QStringLiteral("See [[Plan]] and [[Plan|the plan]].\nTyped before. Typed during. Typed after.");
    EXPECT_TRUE(Journey::waitUntil([&] { return paneText(journey, QStringLiteral("Notes.md")) == undone; }))
        << "the linking note shows " << qPrintable(paneText(journey, QStringLiteral("Notes.md")));

    journey.quit();
    EXPECT_EQ(journey.readFile(QStringLiteral("Notes.md")), undone.toUtf8());
    EXPECT_EQ(journey.readFile(QStringLiteral("Plan.md")), "The plan.\n");
}

// Undo Rename pressed at once after a rename whose links are still being written: the note goes
// back and every link with it.
TEST(JourneysRenameTyping, UndoRenamePressedWhileTheLinksAreWrittenPutsEverythingBack)
{
    constexpr int linkers = 600;
    Journey journey;
    Journey::Files files = {{QStringLiteral("Topic.md"), "The topic.\n"}};
    for (int i = 0; i < linkers; ++i)
        files.append({QStringLiteral("Linker %1.md").arg(i, 3, 10, QLatin1Char('0')),
                      "Mentions [[Topic]] and [[Topic|the topic]].\n"});
    journey.writeFiles(files);
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Topic"));

    QLineEdit *title = journey.editor()->titleField();
    journey.click(title, title->rect().center());
    journey.press(QKeySequence(Qt::CTRL | Qt::Key_A));
    journey.type(QStringLiteral("Subject"));
    journey.press(Qt::Key_Return);
    ASSERT_TRUE(QFileInfo::exists(journey.pathOf(QStringLiteral("Subject.md"))));
    journey.press(QKeySequence(Qt::META | Qt::CTRL | Qt::Key_Z));

    const auto allBack = [&] {
        if (!QFileInfo::exists(journey.pathOf(QStringLiteral("Topic.md"))))
            return false;
        for (int i = 0; i < linkers; ++i)
            if (journey.readFile(QStringLiteral("Linker %1.md").arg(i, 3, 10, QLatin1Char('0')))
                != "Mentions [[Topic]] and [[Topic|the topic]].\n")
                return false;
        return true;
    };
    EXPECT_TRUE(Journey::waitUntil(allBack, 30000)) << "the rename was not undone";
    EXPECT_FALSE(QFileInfo::exists(journey.pathOf(QStringLiteral("Subject.md"))));
    journey.quit();
    EXPECT_TRUE(allBack());
}
