// Roads through the navigation: the sidebar's row menus, the split, the window keys, the
// launcher and the menus built from names.
#include "Journey.h"
#include "JourneyNavigation.h"

#include "Tovel/Editor/EditorView.h"
#include "Tovel/Graph/ExploreChip.h"
#include "Tovel/Graph/ExploreView.h"
#include "Tovel/Graph/ExploreWebArea.h"
#include "Tovel/Launcher/LauncherContent.h"
#include "Tovel/Launcher/RecentVaultRow.h"
#include "Tovel/QuickSwitcher/QuickSwitcherView.h"
#include "Tovel/TovelApp.h"
#include "Tovel/TovelMainWindow.h"
#include "Tovel/TovelSettingsWindow.h"
#include "Tovel/Window/SplitPaneHeaderView.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelStore/VaultStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>

using namespace JourneyNavigation;

namespace {

// Whether a label of any shown window says `words` (an alert, a prompt).
bool saysSomewhere(const QString &words)
{
    // Alerts and prompts are top-level windows of their own, so searching the main window's
    // children would miss them. Qt's list also holds windows that exist but are hidden, hence the
    // visibility check before the labels are read.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        for (QLabel *label : window->findChildren<QLabel *>())
            if (label->isVisible() && label->text().contains(words))
                return true;
    }
    return false;
}

// Returns the first visible descendant of type T in findChildren order, or null if there is none;
// `root` itself is not considered. A widget counts as visible once its ancestors are shown too, so
// a pane that was built but stays hidden is passed over. Callers poll this inside waitUntil to
// learn when a view has appeared.
template <typename T> T *shown(QWidget *root)
{
    for (T *child : root->findChildren<T *>())
        if (child->isVisible())
            return child;
    return nullptr;
}

// The launcher's content as it is now: the launcher builds it anew when it is shown.
LauncherContent *launcherContent(const Journey &journey)
{
    QWidget *launcher = journey.launcherWindow();
    // Null both when there is no launcher window and when its content is not shown yet. Callers
    // ask again inside their waits instead of holding on to an earlier pointer, which a rebuild
    // would leave pointing at the old content.
    return launcher ? shownOfType<LauncherContent>(launcher) : nullptr;
}

} // namespace

// Alpha is the open note and Beta the row clicked, so a menu acting on the wrong note, or a right
// click that changes the selection, shows up as a swapped name in the checks.
TEST(JourneysNavigation, ARightClickOnASidebarRowOpensItsMenuAndOpenInSplitWorks)
{
    Journey journey;
    journey.writeFiles({{QStringLiteral("Alpha.md"), "Alpha text\n"}, {QStringLiteral("Beta.md"), "Beta text\n"}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Alpha"));

    TovelOutlineSidebar *tree = sidebarTree(journey);
    ASSERT_NE(tree, nullptr);
    // The rectangle is in the coordinates of the tree's viewport, which is why its centre can be
    // handed to the click on that viewport. An empty one means the row was not found, and clicking
    // its centre would hit something else.
    const QRect beta = topLevelRow(journey, QStringLiteral("Beta"));
    ASSERT_FALSE(beta.isEmpty());
    QMenu *menu = rightClick(tree->viewport(), beta.center());
    ASSERT_NE(menu, nullptr) << "a right click on the row opened no menu";
    // The menu is the row's; the note shown is still the one the user was reading.
    EXPECT_EQ(journey.selectedNote(), QStringLiteral("Alpha.md"));
    QAction *split = actionNamed(menu, QStringLiteral("Open in Split"));
    ASSERT_NE(split, nullptr);
    EXPECT_TRUE(split->isEnabled());

    // Works on the menu the right click left open, so nothing between the two may close it.
    ASSERT_TRUE(chooseByKeys(journey, QStringLiteral("Open in Split")));
    ASSERT_TRUE(Journey::waitUntil([&] { return shown<SplitPaneHeaderView>(&journey.mainWindow()) != nullptr; }))
        << "no split pane showed";
    EXPECT_EQ(shown<SplitPaneHeaderView>(&journey.mainWindow())->note().id(), QStringLiteral("Beta.md"));
    // Together with the check on the header this shows that the split opened beside the note: Beta
    // in the new pane, Alpha still the selected note.
    EXPECT_EQ(journey.selectedNote(), QStringLiteral("Alpha.md"));
    int editors = 0;
    // Adds 1 for a visible editor and 0 for a hidden one. Editors may exist without being shown,
    // so the length of the list would not tell how many panes the user sees.
    for (EditorView *view : journey.mainWindow().findChildren<EditorView *>())
        editors += view->isVisible();
    EXPECT_EQ(editors, 2);
}

TEST(JourneysNavigation, ClosingTheLastWindowQuitsAndKeepsTheTyping)
{
    // A process without a window is out of the user's reach, so closing the only window quits, and
    // what was typed a moment before reaches the disk as it does on Ctrl+Q.
    enum class Closing { closeKeyUntilItQuits, closeWindowKey, titleBarButton };
    // The second member goes to SCOPED_TRACE, so a failure says which way of closing it belongs
    // to.
    const std::pair<Closing, const char *> ways[] = {
        {Closing::closeKeyUntilItQuits, "Ctrl+W until it quits"},
        {Closing::closeWindowKey, "Ctrl+Shift+W"},
        {Closing::titleBarButton, "the title bar's close button"},
    };
    for (const auto &[closing, name] : ways) {
        SCOPED_TRACE(name);
        // A fresh journey per way, since each round ends with the application quitting and needs
        // its files back in their first state.
        Journey journey;
        journey.writeFiles({{QStringLiteral("Alpha.md"), "Alpha\n"}, {QStringLiteral("Beta.md"), "Beta\n"}});
        journey.startInVault();
        journey.openBySwitcher(QStringLiteral("Alpha"));
        journey.clickIntoText();
        journey.type(QStringLiteral("typed in alpha"));
        // Switching away leaves the typing in Alpha behind in a note that is no longer in front,
        // while Beta is edited right up to the close. The two file checks at the end therefore
        // cover both a background note and the current one.
        journey.openBySwitcher(QStringLiteral("Beta"));
        journey.clickIntoText();
        journey.type(QStringLiteral("typed in beta"));
        bool quit = false;
        switch (closing) {
        // Two notes have been opened, so the first press need not be the one that quits. The loop
        // stops at the press that does, and gives up after five.
        case Closing::closeKeyUntilItQuits:
            // A tab at a time, then the window: a few presses at most.
            for (int press = 0; press < 5 && !quit; ++press)
                quit = journey.quitsOn(QKeySequence(Qt::CTRL | Qt::Key_W), 1500);
            break;
        case Closing::closeWindowKey:
            quit = journey.quitsOn(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W), 5000);
            break;
        case Closing::titleBarButton:
            quit = journey.quitsOnWindowClose(&journey.mainWindow(), 5000);
            break;
        }
        EXPECT_TRUE(quit) << "the application ran on with its window closed";
        // Read straight away, without a wait: the text has to be on disk by the time the
        // application has quit. The file ended in a line break, so the typed words stand on a line
        // of their own with no break after them.
        EXPECT_EQ(journey.readFile(QStringLiteral("Alpha.md")), "Alpha\ntyped in alpha");
        EXPECT_EQ(journey.readFile(QStringLiteral("Beta.md")), "Beta\ntyped in beta");
    }
}

TEST(JourneysNavigation, TheSettingsWindowTakesTheWindowKeys)
{
    const QKeySequence closing[] = {QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W),
                                    QKeySequence(Qt::Key_Escape)};
    Journey journey;
    journey.writeFiles({{QStringLiteral("Alpha.md"), "Alpha\n"}});
    journey.startInVault();
    // The pointer is taken once and compared in every round, so closing the settings must hide
    // this window and leave the object alive.
    QWidget *settings = &journey.app().settingsWindow();
    // ASSERT_TRUE needs a function returning void, and when it fails it leaves just this lambda;
    // the caller carries on with its own checks.
    const auto openSettings = [&] {
        journey.press(QKeySequence(Qt::CTRL | Qt::Key_Comma));
        ASSERT_TRUE(Journey::waitUntil([&] { return QApplication::activeWindow() == settings; })) << "Ctrl+, showed no settings";
    };
    for (const QKeySequence &keys : closing) {
        SCOPED_TRACE(keys.toString().toStdString());
        openSettings();
        journey.press(keys);
        EXPECT_TRUE(Journey::waitUntil([&] { return !settings->isVisible(); }, 2000)) << "the settings window stayed";
        // The main window was not what the key asked to close.
        EXPECT_TRUE(journey.mainWindow().isVisible());
        // Ctrl+, is pressed anew in the next round and has to come from the main window, so that
        // window is made active again first.
        journey.mainWindow().activateWindow();
        Journey::waitUntil([&] { return QApplication::activeWindow() == &journey.mainWindow(); }, 2000);
    }
    // Quitting ends the application, so this key is tried after the others, with the settings
    // window open and active once more.
    openSettings();
    EXPECT_TRUE(journey.quitsOn(QKeySequence(Qt::CTRL | Qt::Key_Q), 5000)) << "Ctrl+Q in the settings window did not quit";
}

TEST(JourneysNavigation, ControlEqualsEnlargesTheText)
{
    Journey journey;
    journey.writeFiles({{QStringLiteral("Alpha.md"), "WWWWWWWWWW MMMMMMMMMM\n"}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Alpha"));
    // How far the first line's ink reaches across the page.
    const auto inkWidth = [&] {
        QWidget *page = journey.textView()->viewport();
        // At most the top 60 pixels of the page are grabbed, enough for the first line; a lower
        // page is taken at its full height so that the rectangle stays inside it.
        const QImage image = journey.grab(page, QRect(0, 0, page->width(), std::min(page->height(), 60)));
        // The bottom right pixel stands for the background. The measure rests on no ink being
        // there, which the single short line of the note provides for.
        const QRgb ground = image.pixel(image.width() - 1, image.height() - 1);
        // Stays 0 when nothing differs from the background, so a blank page measures as no width.
        int right = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width() - 1; ++x)
                if (image.pixel(x, y) != ground)
                    right = std::max(right, x);
        return right;
    };
    const int before = inkWidth();
    journey.press(QKeySequence(Qt::CTRL | Qt::Key_Equal));
    Journey::settle(200);
    // The 5 pixels of slack keep a small change in edge smoothing from passing as larger text: ink
    // that reached 200 has to reach at least 206.
    EXPECT_GT(inkWidth(), before + 5) << "Ctrl+= left the text its size";
}

// Qt takes a single ampersand in a menu text as the mark of a shortcut letter and does not draw
// it; a doubled one is drawn as one. A name put into a menu unescaped would lose its ampersand, so
// the titles are compared as they are drawn.
TEST(JourneysNavigation, NamesWithAnAmpersandShowAsWrittenInMenus)
{
    Journey journey;
    journey.writeFiles({{QStringLiteral("Menu.md"), "Menu\n"},
                        {QStringLiteral("Fish & Chips.md"), "Fried\n"},
                        {QStringLiteral("Salt & Vinegar/Crisps.md"), "Crisps\n"}});
    // The vault holds an ampersand in a note's name and in a folder's name, because the two reach
    // the menus through different entries: folders under \"Move to\", notes under \"Link To\".
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Menu"));

    // The sidebar row's menu: folders to move to, notes to link to.
    TovelOutlineSidebar *tree = sidebarTree(journey);
    ASSERT_NE(tree, nullptr);
    QMenu *menu = rightClick(tree->viewport(), topLevelRow(journey, QStringLiteral("Menu")).center());
    ASSERT_NE(menu, nullptr);
    const struct {
        QString submenu;
        QString entry;
    } rows[] = {{QStringLiteral("Move to"), QStringLiteral("Salt & Vinegar")}, {QStringLiteral("Link To"), QStringLiteral("Fish & Chips")}};
    for (const auto &row : rows) {
        QMenu *submenu = submenuNamed(menu, row.submenu);
        ASSERT_NE(submenu, nullptr) << qPrintable(row.submenu);
        EXPECT_TRUE(drawnTitles(submenu).contains(row.entry)) << qPrintable(row.submenu + QStringLiteral(": ") + drawnTitles(submenu).join(QStringLiteral(" | ")));
    }
    // An open menu takes the keyboard, so it has to be gone before Ctrl+O is pressed, or the
    // switcher would not get the key.
    journey.press(Qt::Key_Escape);
    Journey::waitUntil([] { return shownMenu() == nullptr; }, 2000);
    journey.mainWindow().activateWindow();
    Journey::settle(50);

    // The switcher's folder filter, shown once there is a query.
    journey.press(QKeySequence(Qt::CTRL | Qt::Key_O));
    ASSERT_TRUE(Journey::waitUntil([&] { return shown<QuickSwitcherView>(&journey.mainWindow()) != nullptr; })) << "Ctrl+O showed no switcher";
    Journey::settle();
    journey.type(QStringLiteral("Crisps"));
    // Found by its text among the window's tool buttons, and looked for again on each poll, as the
    // filter may appear some time after the query is typed.
    QToolButton *folders = nullptr;
    ASSERT_TRUE(Journey::waitUntil([&] {
        for (QToolButton *button : journey.mainWindow().findChildren<QToolButton *>())
            if (button->isVisible() && button->text() == QStringLiteral("Folder"))
                folders = button;
        return folders != nullptr;
    })) << "the switcher shows no folder filter";
    // The click and the look are passed as functions because a tool button's menu can run an event
    // loop of its own and hold the click until it closes. The titles have to be read while that
    // loop is running.
    const bool opened = lookAtMenu(journey, [&] { clickInWindow(folders, folders->rect().center()); }, [](QMenu *menu) {
        EXPECT_TRUE(drawnTitles(menu).contains(QStringLiteral("Salt & Vinegar"))) << qPrintable(drawnTitles(menu).join(QStringLiteral(" | ")));
    });
    EXPECT_TRUE(opened) << "the folder filter opened no menu";
}

TEST(JourneysNavigation, AFolderNamedWithALeadingDotIsRefusedWithAReason)
{
    Journey journey;
    journey.writeFiles({{QStringLiteral("Work/Plan.md"), "Plan\n"}});
    journey.startInVault();
    TovelOutlineSidebar *tree = sidebarTree(journey);
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(rightClick(tree->viewport(), topLevelRow(journey, QStringLiteral("Work")).center()), nullptr);
    ASSERT_TRUE(chooseByKeys(journey, QStringLiteral("New Folder Here...")));
    // Focus in a line edit is the sign that the prompt is ready. Typing earlier would send the
    // characters to whatever had the focus before.
    ASSERT_TRUE(Journey::waitUntil([] { return qobject_cast<QLineEdit *>(Journey::focusWidget()) != nullptr; }))
        << "the folder prompt took no typing";
    // The line break at the end presses Return, which submits the prompt.
    journey.type(QStringLiteral(".hidden\n"));
    EXPECT_TRUE(Journey::waitUntil([] { return saysSomewhere(QStringLiteral("can't start with a dot")); }, 3000))
        << "no reason was given";
    // The disk is checked as well as the message, since a reason shown after the folder had been
    // made would be no refusal.
    EXPECT_FALSE(QFileInfo::exists(journey.pathOf(QStringLiteral("Work/.hidden")))) << "a folder the sidebar never shows was made";
    journey.press(Qt::Key_Escape);
    backToMainWindow(journey);
}

TEST(JourneysNavigation, NewNoteInAVaultMovedAwaySaysItIsGone)
{
    Journey journey;
    journey.writeFiles({{QStringLiteral("Alpha.md"), "Alpha\n"}});
    journey.startInVault();
    const QString moved = journey.vaultPath() + QStringLiteral("-moved");
    // The folder is moved while the vault is open in the application, which still knows it by its
    // old path. The new name is in the same parent folder, so this is a plain rename.
    ASSERT_TRUE(QDir().rename(journey.vaultPath(), moved));
    journey.press(QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_TRUE(Journey::waitUntil([] { return saysSomewhere(QStringLiteral("is gone")); }, 3000)) << "no word that the vault is gone";
    // Saving a note by first creating the missing folders would bring the vault back as an almost
    // empty folder; this check and the next see to it that the new note lands at neither place.
    EXPECT_FALSE(QFileInfo::exists(journey.vaultPath())) << "the vault's folder was made again at its old place";
    EXPECT_FALSE(QFileInfo::exists(moved + QStringLiteral("/Untitled.md")));
    journey.press(Qt::Key_Escape);
    backToMainWindow(journey);
    // Put back, so that the journey's folder goes away with it.
    QDir(journey.vaultPath()).removeRecursively();
    // A rename onto an existing path fails, which is why whatever stands at the old place is
    // cleared first.
    QDir().rename(moved, journey.vaultPath());
}

TEST(JourneysNavigation, TheLaunchersRecentVaultsShowInFullAndOpenOnAClick)
{
    Journey journey;
    // The folder is deleted when this object goes out of scope, so it is declared for the whole
    // test: the launcher must still list it at the end.
    QTemporaryDir second;
    journey.writeFiles({{QStringLiteral("Alpha.md"), "Alpha\n"}});
    journey.startInVault();
    journey.quit();
    // The first session left the journey's own vault in the list of recent ones; this second
    // session, started on another folder, adds the second entry.
    journey.start({second.path()});
    journey.quit();
    // With reopening the last vault turned off, the launcher shows the two vaults.
    Preferences::standard().setValue(QStringLiteral("TovelReopenLastVault"), false);
    journey.start();
    // Vaults of earlier journeys may be listed too.
    ASSERT_TRUE(Journey::waitUntil([&] { return launcherContent(journey) && launcherContent(journey)->rows().size() >= 2; })) << "no recent vaults";
    Journey::settle(200);
    LauncherContent *content = launcherContent(journey);
    journey.lookAt(content, QStringLiteral("launcher-recents"));
    QWidget *viewport = content->recentScroll()->viewport();
    RecentVaultRow *first = nullptr;
    for (RecentVaultRow *row : content->rows()) {
        // Paths are compared as QDir and not as strings, so that a trailing slash or a different
        // spelling of the same folder makes no difference. Rows of other vaults are skipped, as
        // they may lie further down the list.
        if (QDir(row->recent().path) != QDir(journey.vaultPath()) && QDir(row->recent().path) != QDir(second.path()))
            continue;
        SCOPED_TRACE(row->recent().path.toStdString());
        ASSERT_TRUE(row->isVisible());
        EXPECT_GE(row->height(), 36);
        // All of the row can be seen in the list.
        const QRect shown(row->mapTo(viewport, QPoint(0, 0)), row->size());
        // The row's rectangle is mapped into the viewport and must lie wholly inside it: a row at
        // 40 that is 36 high fills 40 to 75 and needs a list at least 76 high.
        EXPECT_TRUE(viewport->rect().contains(shown)) << "row at " << shown.y() << "+" << shown.height() << " in a list "
                                                       << viewport->height() << " high";
        if (QDir(row->recent().path) == QDir(journey.vaultPath()))
            first = row;
    }
    // Null if the journey's own vault was not among the rows, in which case there is nothing to
    // click.
    ASSERT_NE(first, nullptr);
    clickInWindow(first, first->rect().center());
    ASSERT_TRUE(Journey::waitUntil([&] { return journey.app().store().vault() != nullptr; })) << "a click on the row opened nothing";
    EXPECT_EQ(QDir(journey.app().store().vault()->rootUrl()), QDir(journey.vaultPath()));
}

TEST(JourneysNavigation, TheStarterVaultLinkStandsAtTheCardsLeadingEdge)
{
    Journey journey;
    journey.start();
    ASSERT_TRUE(Journey::waitUntil([&] { return launcherContent(journey) && launcherContent(journey)->firstLaunchCard()->isVisible(); }))
        << "no first-launch card";
    Journey::settle(200);
    // Fetched after the settling, since the content seen during the wait may have been replaced by
    // a new one.
    LauncherContent *content = launcherContent(journey);
    QWidget *card = content->firstLaunchCard();
    Journey::settle(100);
    QPushButton *starter = nullptr;
    QLabel *title = nullptr;
    for (QPushButton *button : card->findChildren<QPushButton *>())
        if (button->text().startsWith(QStringLiteral("Try the starter vault")))
            starter = button;
    for (QLabel *label : card->findChildren<QLabel *>())
        if (label->text() == QStringLiteral("Point Tovel at a folder."))
            title = label;
    ASSERT_NE(starter, nullptr);
    ASSERT_NE(title, nullptr);
    // The link's words start where the card's title starts.
    const int titleInk = leftmostInk(journey, title, card);
    // Both measures are taken relative to the card, so they can be compared directly. The widgets'
    // own edges would not do, because a button may have padding before its words.
    const int starterInk = leftmostInk(journey, starter, card);
    // Three pixels either way allow for the different shapes of the first letters: with the
    // title's ink at 24, the link's may start from 21 to 27.
    EXPECT_NEAR(starterInk, titleInk, 3);
    // The button's right edge may not lie left of the ink found, or the ink would belong to
    // something else on the card.
    EXPECT_GE(starter->mapTo(card, QPoint(0, 0)).x() + starter->width(), starterInk);
}

TEST(JourneysNavigation, TheSwitchersChipRowScrollsSidewaysWithoutCuttingChips)
{
    Journey journey;
    journey.writeFiles({{QStringLiteral("meetings/Plan.md"), "#project #planning\n"}, {QStringLiteral("Alpha.md"), "Alpha\n"}});
    journey.startInVault();
    journey.press(QKeySequence(Qt::CTRL | Qt::Key_O));
    QuickSwitcherView *switcher = nullptr;
    ASSERT_TRUE(Journey::waitUntil([&] { return (switcher = shown<QuickSwitcherView>(&journey.mainWindow())) != nullptr; }));
    Journey::settle();
    // Six filters, four tags and two paths, followed by a plain word. Some of them match nothing
    // in this small vault; they are there to make the row longer than the strip.
    journey.type(QStringLiteral("tag:project path:meetings tag:planning tag:research path:archive/2024 tag:someday plan"));
    ASSERT_TRUE(Journey::waitUntil([&] { return switcher->chipButtons().size() >= 6; })) << "the filters made no chips";
    Journey::settle(200);
    for (QAbstractButton *chip : switcher->chipButtons()) {
        SCOPED_TRACE(chip->text().toStdString());
        // A chip narrower than its size hint has no room for its whole label, which is what
        // happens when a layout squeezes the row instead of letting it scroll.
        EXPECT_GE(chip->width(), chip->sizeHint().width()) << "the chip is cut";
    }
    auto *scroll = switcher->chipsRow()->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr) << "the chip row cannot scroll";
    QWidget *strip = scroll->viewport();
    // The last chip lies beyond the strip's end until the strip is scrolled to it.
    QAbstractButton *last = switcher->chipButtons().last();
    // Worked out anew on each call, since scrolling changes where the chip sits relative to the
    // strip. The whole chip has to be inside, not just a part.
    const auto lastShown = [&] { return strip->rect().contains(QRect(last->mapTo(strip, QPoint(0, 0)), last->size())); };
    // Without this the test would pass on a strip wide enough to need no scrolling.
    ASSERT_FALSE(lastShown()) << "the chips fit; the test needs more of them";
    // One turn is -120, a single notch of a usual wheel, here on the horizontal axis. The loop
    // ends as soon as the chip is in view, and 30 turns bound it if the strip does not move.
    for (int turn = 0; turn < 30 && !lastShown(); ++turn)
        wheel(strip, QPoint(strip->width() / 2, strip->height() / 2), QPoint(-120, 0));
    EXPECT_TRUE(lastShown()) << "the strip did not scroll to its last chip";
}

TEST(JourneysNavigation, ATemplateWithManyQuestionsAsksThemInASheetThatFitsTheWindow)
{
    Journey journey;
    QByteArray questions = "# Intake\n\n";
    // Writes lines such as \"Answer 7: {{prompt:Question 7}}\". The numbers make both the
    // question's field and the answer's line in the finished note identifiable.
    for (int i = 1; i <= 40; ++i)
        questions += "Answer " + QByteArray::number(i) + ": {{prompt:Question " + QByteArray::number(i) + "}}\n";
    journey.writeFiles({{QStringLiteral("Alpha.md"), "Alpha\n"}, {QStringLiteral("templates/Intake.md"), questions}});
    journey.startInVault();

    // The toolbar's "+" menu, its templates, the template.
    QToolButton *plus = nullptr;
    for (QToolButton *button : journey.mainWindow().findChildren<QToolButton *>())
        if (button->isVisible() && button->text() == QStringLiteral("New Note, Canvas, or Command"))
            plus = button;
    ASSERT_NE(plus, nullptr);
    whileMenuShows([&] { clickInWindow(plus, plus->rect().center()); },
                   [&] {
                       // The second choice depends on the first having opened the submenu. Nothing
                       // is asserted here; if either fails, no title prompt comes up and the next
                       // wait reports it.
                       if (chooseByKeys(journey, QStringLiteral("Templates")))
                           chooseByKeys(journey, QStringLiteral("Intake"));
                   });
    // The new note's name first.
    ASSERT_TRUE(Journey::waitUntil([] { return qobject_cast<QLineEdit *>(Journey::focusWidget()) != nullptr; })) << "no title was asked";
    journey.type(QStringLiteral("Filled\n"));
    QWidget *sheet = nullptr;
    ASSERT_TRUE(Journey::waitUntil([&] {
        // The title prompt is a line edit too, so focus alone does not tell that the sheet is up;
        // the field's accessible name does. `sheet` is set back to null on a poll that finds
        // another field.
        auto *field = qobject_cast<QLineEdit *>(Journey::focusWidget());
        sheet = field && field->accessibleName() == QStringLiteral("Question 1") ? field->window() : nullptr;
        return sheet != nullptr;
    })) << "the questions were not asked";
    Journey::settle(100);
    journey.lookAt(sheet, QStringLiteral("template-sheet"));
    const QRect window = journey.mainWindow().frameGeometry();
    EXPECT_LE(sheet->height(), window.height()) << "the sheet is taller than the window";
    QPushButton *create = nullptr;
    for (QPushButton *button : sheet->findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("Create"))
            create = button;
    ASSERT_NE(create, nullptr);
    EXPECT_TRUE(create->isVisible());
    // The button's lower edge in the sheet's coordinates: one at 500 that is 32 high ends at 532,
    // and the sheet must be at least that tall.
    EXPECT_LE(create->mapTo(sheet, QPoint(0, create->height())).y(), sheet->height()) << "the buttons are off the sheet";

    // The last question is reached by Tab and scrolled into view; Create makes the note.
    for (int i = 1; i < 40; ++i)
        journey.press(Qt::Key_Tab);
    auto *last = qobject_cast<QLineEdit *>(Journey::focusWidget());
    ASSERT_NE(last, nullptr);
    // Focus starts on question 1, so 39 presses of Tab arrive at question 40 if the fields follow
    // one another with no other stop between them.
    EXPECT_EQ(last->accessibleName(), QStringLiteral("Question 40"));
    EXPECT_TRUE(sheet->rect().contains(QRect(last->mapTo(sheet, QPoint(0, 0)), last->size()))) << "the last question is out of sight";
    journey.type(QStringLiteral("forty"));
    clickInWindow(create, create->rect().center());
    // Looks for the last line with its answer filled in, which shows that the text typed into the
    // scrolled field took the place of its placeholder.
    EXPECT_TRUE(Journey::waitUntil([&] { return journey.readFile(QStringLiteral("Filled.md")).contains("Answer 40: forty"); }))
        << journey.readFile(QStringLiteral("Filled.md")).toStdString();
    backToMainWindow(journey);
}

TEST(JourneysNavigation, MoveToInAVaultOfManyFoldersListsAFewAndSearchesTheRest)
{
    Journey journey;
    // The returned paths are relative to the vault and use forward slashes; the folders are
    // derived from them below.
    const QStringList notes = journey.generateVault(1500, 300);
    // A note at the top, written by hand so that its row is easy to find.
    journey.writeFile(QStringLiteral("Mover.md"), "Moves\n");
    // A folder far from the note, holding no other folder: typed in full, it is the one match.
    QSet<QString> folders;
    // Cuts a path at its last slash, so \"a/b/c.md\" gives \"a/b\". Notes at the top have no slash
    // and are skipped, and the set removes the repeats from notes that share a folder.
    for (const QString &note : notes)
        if (note.contains(QLatin1Char('/')))
            folders.insert(note.left(note.lastIndexOf(QLatin1Char('/'))));
    QString target;
    for (const QString &folder : folders) {
        // The slash added to the prefix matters: \"a/b/c\" makes \"a/b\" a parent, while \"a/bc\"
        // is merely a similar name and does not.
        const bool leaf = std::none_of(folders.cbegin(), folders.cend(), [&](const QString &other) { return other.startsWith(folder + QLatin1Char('/')); });
        // At least one slash keeps to nested folders. A QSet has no fixed order, so the smallest
        // path is taken, which makes the choice independent of the order of the walk.
        if (leaf && folder.count(QLatin1Char('/')) >= 1 && (target.isEmpty() || folder < target))
            target = folder;
    }
    ASSERT_FALSE(target.isEmpty());
    journey.startInVault();

    TovelOutlineSidebar *tree = sidebarTree(journey);
    ASSERT_NE(tree, nullptr);
    QMenu *menu = rightClick(tree->viewport(), topLevelRow(journey, QStringLiteral("Mover")).center());
    ASSERT_NE(menu, nullptr);
    QMenu *move = submenuNamed(menu, QStringLiteral("Move to"));
    ASSERT_NE(move, nullptr);
    const QStringList listed = drawnTitles(move);
    EXPECT_LE(listed.size(), 20) << "the menu lists " << listed.size() << " folders";
    EXPECT_EQ(listed.last(), QStringLiteral("Other Folder..."));
    // By keyboard: into the submenu, down to its last item.
    ASSERT_TRUE(chooseByKeys(journey, QStringLiteral("Move to")));
    // The shown menu must be the very submenu inspected above; otherwise the next choice would be
    // looked for in the row's menu.
    ASSERT_TRUE(Journey::waitUntil([&] { return shownMenu() == move; }, 2000)) << "Return did not open the submenu";
    ASSERT_TRUE(chooseByKeys(journey, QStringLiteral("Other Folder...")));
    // The move panel takes the folder's name.
    ASSERT_TRUE(Journey::waitUntil([] { return qobject_cast<QLineEdit *>(Journey::focusWidget()) != nullptr; })) << "no move panel";
    journey.type(target);
    Journey::settle(200);
    journey.lookAt(Journey::focusWidget(), QStringLiteral("move-panel"));
    journey.press(Qt::Key_Return);
    EXPECT_TRUE(Journey::waitUntil([&] { return journey.readFile(target + QStringLiteral("/Mover.md")) == "Moves\n"; }))
        << "the note did not reach " << qPrintable(target);
    // With the file found in the target folder, its absence here tells a move from a copy.
    EXPECT_FALSE(QFileInfo::exists(journey.pathOf(QStringLiteral("Mover.md"))));
}

TEST(JourneysNavigation, TheSplitPanesMenuInAVaultOfManyNotesListsAFewAndSearchesTheRest)
{
    Journey journey;
    const QStringList notes = journey.generateVault(1000, 50);
    journey.writeFiles({{QStringLiteral("Left.md"), "Left\n"}, {QStringLiteral("Right.md"), "Right\n"}});
    // A note reached only by searching: the longest title, which no other title holds.
    QString wanted;
    // `wanted` starts empty with a title of length 0, so the first note with a title is taken. The
    // strict comparison keeps the earlier of two equally long ones, and completeBaseName drops
    // just the last suffix.
    for (const QString &note : notes)
        if (note.endsWith(QStringLiteral(".md")) && QFileInfo(note).completeBaseName().size() > QFileInfo(wanted).completeBaseName().size())
            wanted = note;
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Left"));
    TovelOutlineSidebar *tree = sidebarTree(journey);
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(rightClick(tree->viewport(), topLevelRow(journey, QStringLiteral("Right")).center()), nullptr);
    ASSERT_TRUE(chooseByKeys(journey, QStringLiteral("Open in Split")));
    SplitPaneHeaderView *header = nullptr;
    ASSERT_TRUE(Journey::waitUntil([&] { return (header = shown<SplitPaneHeaderView>(&journey.mainWindow())) != nullptr; }));

    journey.click(header->paneMenuButton());
    ASSERT_TRUE(Journey::waitUntil([] { return shownMenu() != nullptr; }, 2000)) << "the pane's menu did not open";
    // Read while the menu is open and before anything is chosen from it.
    const QStringList listed = drawnTitles(shownMenu());
    EXPECT_LE(listed.size(), 25) << "the menu lists " << listed.size() << " entries";
    EXPECT_EQ(listed.last(), QStringLiteral("Other Note..."));
    ASSERT_TRUE(chooseByKeys(journey, QStringLiteral("Other Note...")));
    ASSERT_TRUE(Journey::waitUntil([] { return qobject_cast<QLineEdit *>(Journey::focusWidget()) != nullptr; })) << "no list to search";
    journey.type(QFileInfo(wanted).completeBaseName());
    Journey::settle(100);
    journey.lookAt(Journey::focusWidget(), QStringLiteral("note-picker"));
    Journey::settle(100);
    journey.press(Qt::Key_Return);
    EXPECT_TRUE(Journey::waitUntil([&] {
        // The header is looked up on each poll, as changing the pane's note may replace it. The
        // note's id is its path, which is compared instead of the title that was typed.
        SplitPaneHeaderView *now = shown<SplitPaneHeaderView>(&journey.mainWindow());
        return now && now->note().id() == wanted;
    })) << "the split does not show " << qPrintable(wanted);
    backToMainWindow(journey);
}

TEST(JourneysNavigation, AfterARecentreTheExploreViewFramesTheWholeWeb)
{
    Journey journey;
    // A hub with six neighbours, each with five of its own: re-centred on a neighbour, the web
    // spreads out again around it.
    Journey::Files files;
    QByteArray hub = "# Hub\n";
    // Makes 6 near notes and 30 far ones, 37 with the hub. \"Near 1\" links to the hub and to
    // \"Far 1-1\" up to \"Far 1-5\", so it has six neighbours of its own once it is the centre.
    for (int i = 1; i <= 6; ++i) {
        const QByteArray near = "Near " + QByteArray::number(i);
        hub += "[[" + near + "]]\n";
        QByteArray text = "Back to [[Hub]]\n";
        for (int j = 1; j <= 5; ++j) {
            const QByteArray far = "Far " + QByteArray::number(i) + "-" + QByteArray::number(j);
            text += "[[" + far + "]]\n";
            files.append({QString::fromUtf8(far) + QStringLiteral(".md"), "leaf\n"});
        }
        files.append({QString::fromUtf8(near) + QStringLiteral(".md"), text});
    }
    // Added after the loop because the hub's text gathers its links there.
    files.append({QStringLiteral("Hub.md"), hub});
    journey.writeFiles(files);
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Hub"));
    journey.press(QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_G));
    ExploreView *explore = nullptr;
    ASSERT_TRUE(Journey::waitUntil([&] { return (explore = shown<ExploreView>(&journey.mainWindow())) && explore->chip(QStringLiteral("Near 1.md")); }))
        << "no explore view";
    // The layout comes to rest after a number of steps, which a busy machine takes longer to run.
    const auto settled = [&] { return explore->model() && !explore->isStepping(); };
    ASSERT_TRUE(Journey::waitUntil(settled, 30000)) << "the web never came to rest";
    Journey::settle(200);

    ExploreChip *near = explore->chip(QStringLiteral("Near 1.md"));
    ASSERT_NE(near, nullptr);
    journey.click(near);
    // Waited for before the web's rest: right after the click the old layout may still be at rest,
    // and the next wait would end before the new one had begun.
    ASSERT_TRUE(Journey::waitUntil([&] { return explore->model()->graph().centre == QStringLiteral("Near 1.md"); }, 3000)) << "the web did not re-centre";
    ASSERT_TRUE(Journey::waitUntil(settled, 30000)) << "the re-centred web never came to rest";
    Journey::settle(300);
    journey.lookAt(explore, QStringLiteral("explore-recentred"));
    const QRect view = explore->area()->rect();
    int chips = 0;
    for (ExploreChip *chip : explore->chips()) {
        if (!chip->isVisible())
            continue;
        ++chips;
        const QRect at(chip->mapTo(explore->area(), QPoint(0, 0)), chip->size());
        // The chip's centre is tested and not its whole rectangle, so a chip at the edge may reach
        // out of the view by up to half its size.
        EXPECT_TRUE(view.contains(at.center())) << qPrintable(chip->accessibleName()) << " sits outside the view";
    }
    EXPECT_GE(chips, 7); // the centre and its six neighbours
}

// Sorted by date, a note another program touches (a sync tool setting its date) moves to where
// its new date puts it in the sidebar, as reading the folder afresh orders it.
TEST(JourneysNavigation, ANoteTouchedByAnotherProgramMovesToItsPlaceInADateSortedSidebar)
{
    Journey journey;
    journey.writeFiles({{QStringLiteral("Oldest.md"), "oldest\n"}, {QStringLiteral("Middle.md"), "middle\n"},
                        {QStringLiteral("Newest.md"), "newest\n"}});
    const auto setAge = [&](const QString &id, int secondsAgo) {
        QFile file(journey.pathOf(id));
        // Qt needs the file open to set its time. ReadWrite does not truncate it, so the text
        // stays as it was and the date is the sole change.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo), QFileDevice::FileModificationTime));
    };
    // The ages are set before the vault is opened, so the first reading already sees them. They
    // lie 1000 seconds apart, far more than the time the test takes or the coarseness of a file
    // system's dates.
    setAge(QStringLiteral("Oldest.md"), 3000);
    setAge(QStringLiteral("Middle.md"), 2000);
    setAge(QStringLiteral("Newest.md"), 1000);
    journey.startInVault();
    const auto rows = [&] {
        QStringList titles;
        // Reads the titles of the top-level rows in model order, from top to bottom; without a
        // sidebar the list is empty and matches none of the expected orders.
        if (TovelOutlineSidebar *tree = sidebarTree(journey))
            for (int row = 0; row < tree->model()->rowCount(); ++row)
                titles.append(tree->model()->index(row, 0).data(Qt::DisplayRole).toString());
        return titles;
    };

    // "Recently modified" chosen in the sidebar's sort menu, by keys.
    QToolButton *sort = nullptr;
    for (QToolButton *button : journey.mainWindow().findChildren<QToolButton *>())
        if (button->isVisible() && button->accessibleName() == QStringLiteral("Change Sort Order"))
            sort = button;
    ASSERT_NE(sort, nullptr);
    whileMenuShows([&] { clickInWindow(sort, sort->rect().center()); },
                   [&] {
                       // The highlighted entry is checked before Down is pressed, so an entry that
                       // is already active is not stepped over. The loop ends if the menu closes,
                       // and 20 steps bound it if the entry is not there.
                       for (int step = 0; step < 20 && shownMenu(); ++step) {
                           if (QAction *active = shownMenu()->activeAction(); active && drawnTitle(active) == QStringLiteral("Recently modified")) {
                               journey.press(Qt::Key_Return);
                               return;
                           }
                           journey.press(Qt::Key_Down);
                       }
                   });
    const QStringList byDate{QStringLiteral("Newest"), QStringLiteral("Middle"), QStringLiteral("Oldest")};
    ASSERT_TRUE(Journey::waitUntil([&] { return rows() == byDate; })) << rows().join(QLatin1Char(',')).toStdString();

    // Touched, its text the same: it moves to the top.
    setAge(QStringLiteral("Oldest.md"), 0);
    // The ages are now 0, 1000 and 2000 seconds, newest first.
    const QStringList touched{QStringLiteral("Oldest"), QStringLiteral("Newest"), QStringLiteral("Middle")};
    EXPECT_TRUE(Journey::waitUntil([&] { return rows() == touched; })) << rows().join(QLatin1Char(',')).toStdString();
    // And a second one between the others, as the list it moves in must stay in order for it.
    setAge(QStringLiteral("Middle.md"), 500);
    // With Middle at 500 seconds it belongs between Oldest, touched a moment ago, and Newest at
    // 1000. A change that just moved touched notes to the top would put it first and fail here.
    const QStringList again{QStringLiteral("Oldest"), QStringLiteral("Middle"), QStringLiteral("Newest")};
    EXPECT_TRUE(Journey::waitUntil([&] { return rows() == again; })) << rows().join(QLatin1Char(',')).toStdString();
    journey.quit();
}
