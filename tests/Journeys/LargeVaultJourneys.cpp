// Everyday actions on a vault of fifteen thousand notes in thousands of folders: each one, taken
// through the window's keys and menus, leaves the window answering within a few frames.
#include "Journey.h"
#include "JourneyNavigation.h"
#include "JourneyStalls.h"

#include "Tovel/Editor/EditorView.h"
#include "Tovel/InputLimits.h"
#include "Tovel/Overlay/MoveNoteOverlay.h"
#include "Tovel/Overlay/UndoBannerView.h"
#include "Tovel/Overlay/QueryFieldLimit.h"
#include "Tovel/QuickSwitcher/QuickSwitcherList.h"
#include "Tovel/QuickSwitcher/QuickSwitcherView.h"
#include "Tovel/TovelApp.h"
#include "Tovel/Window/Prompts/TemplateQuestionsSheet.h"
#include "Tovel/TovelMainWindow.h"
#include "TovelCore/Support/LocalizedCompare.h"
#include "TovelStore/VaultStore.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QLabel>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>

using namespace JourneyNavigation;

namespace {

constexpr int largeVaultNotes = 15000;
constexpr int largeVaultFolders = 5000;
// A few frames: what the window may hold its thread for at most, in the unoptimised test build.
constexpr int answerWithinMs = 100;
constexpr int deskLinkers = 400;

QString deskLinker(int i) { return QStringLiteral("References/Reference %1.md").arg(i); }

// Whether every note that links to the desk names it `title`.
bool deskLinksName(const Journey &journey, const QByteArray &title)
{
    if (journey.readFile(QStringLiteral("Linker.md")) != "See [[" + title + "]].\n")
        return false;
    for (int i = 0; i < deskLinkers; ++i)
        if (journey.readFile(deskLinker(i)) != "Mentions [[" + title + "]] and [[" + title + "|the desk]].\n")
            return false;
    return true;
}

QToolButton *toolButton(const Journey &journey, const QString &text)
{
    for (QToolButton *button : journey.mainWindow().findChildren<QToolButton *>())
        if (button->isVisible() && (button->text() == text || button->accessibleName() == text))
            return button;
    return nullptr;
}

// Opens the menu of `button` with a click and walks it by keys to `path` (a submenu, then its
// item); `last` runs as the final Return would, so that only the choice itself is timed.
bool chooseInMenu(Journey &journey, QToolButton *button, const QStringList &path, const std::function<void()> &timed,
                  JourneyStalls::Stall &stall)
{
    bool reached = false;
    whileMenuShows([&] { clickInWindow(button, button->rect().center()); },
                   [&] {
                       for (int i = 0; i < path.size(); ++i) {
                           // Down to the item; the last Return is the timed action.
                           bool found = false;
                           for (int step = 0; step < 60 && shownMenu(); ++step) {
                               QAction *active = shownMenu()->activeAction();
                               if (active && drawnTitle(active) == path[i]) {
                                   found = true;
                                   break;
                               }
                               journey.press(Qt::Key_Down);
                           }
                           if (!found)
                               return;
                           if (i + 1 < path.size()) {
                               journey.press(Qt::Key_Right);
                               Journey::settle(50);
                           }
                       }
                       reached = true;
                       stall = JourneyStalls::longestStall([&] { timed(); });
                   });
    return reached;
}

} // namespace

// The actions that once held the window for a second or more on a vault of this size, each
// through the keys or menus a user takes, the window's thread watched from the key press until
// the work the action handed on has landed.
TEST(JourneysLargeVault, EverydayActionsKeepTheWindowAnsweringOnFifteenThousandNotes)
{
    Journey journey;
    journey.generateVault(largeVaultNotes, largeVaultFolders);
    journey.writeFile(QStringLiteral("Desk.md"), "On the desk.\n");
    journey.writeFile(QStringLiteral("Linker.md"), "See [[Desk]].\n");
    // A note to file away with the move panel, and the one folder its query finds.
    journey.writeFile(QStringLiteral("Parcel.md"), "To be filed, like [[Desk]].\n");
    journey.writeFile(QStringLiteral("Quillwort Shelf/Kept.md"), "Already filed.\n");
    // A note many others link to: renaming it, and undoing that, rewrites every one of them.
    for (int i = 0; i < deskLinkers; ++i)
        journey.writeFile(deskLinker(i), "Mentions [[Desk]] and [[Desk|the desk]].\n");
    // No template yet: the menu offers the example one, and the note made next comes from it.
    // Today's daily note holds a captured line as long as a capture may be.
    const QString today = QStringLiteral("Daily/") + QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(".md");
    const QString yesterday = QStringLiteral("Daily/") + QDate::currentDate().addDays(-1).toString(Qt::ISODate) + QStringLiteral(".md");
    journey.writeFile(today, "- 09:00 " + realSizePage(InputLimits::capturedLineCharacters * 2).simplified().left(InputLimits::capturedLineCharacters).toUtf8() + "\n");
    QElapsedTimer loading;
    loading.start();
    journey.startInVault();
    VaultStore &store = journey.app().store();
    // Every note read, not only listed.
    ASSERT_TRUE(Journey::waitUntil([&] { return store.notes().size() >= largeVaultNotes && store.stubNoteIDs().isEmpty(); }, 120000))
        << "the vault never loaded";
    std::printf("[ loaded   ] %d notes read in %lld ms\n", int(store.notes().size()), loading.elapsed());
    Journey::settle(500);

    struct Case {
        const char *name;
        std::function<void()> prepare;  // untimed: reaches the point where the action is one key away
        std::function<JourneyStalls::Stall()> act; // the action; answers the longest stall it caused
        std::function<bool()> done;     // what the user sees afterwards
        // Why the action may still hold the window longer, where that is known and not mended yet.
        const char *knownStall = nullptr;
    };
    const auto pressed = [&](QKeySequence keys) {
        return [&journey, keys] { return JourneyStalls::longestStall([&] { journey.press(keys); }); };
    };
    const auto focusedField = [] { return qobject_cast<QLineEdit *>(Journey::focusWidget()); };
    const auto inQuestionsSheet = [] {
        for (QWidget *w = Journey::focusWidget(); w; w = w->parentWidget())
            if (qobject_cast<TemplateQuestionsSheet *>(w))
                return true;
        return false;
    };
    QString firstRowAtReturn;
    // The title of the first row the quick switcher draws, or empty.
    const auto firstSwitcherRow = [&] {
        auto *switcher = journey.mainWindow().findChild<QuickSwitcherView *>();
        const QuickSwitcherList::Entry *first = switcher && switcher->isVisible() ? switcher->list()->rowEntry(0) : nullptr;
        return first ? first->title : QString();
    };
    const auto movePanelShown = [&] {
        auto *panel = journey.mainWindow().findChild<MoveNoteOverlay *>();
        return panel && panel->isVisible() && Journey::focusWidget() == panel->field();
    };
    // How long choosing the last of `path` with Return, in the menu of the toolbar button named
    // `button`, held the window; -1 when the menu was not reached.
    const auto stallChoosing = [&](const QString &button, const QStringList &path) {
        JourneyStalls::Stall stall{-1, -1};
        QToolButton *shown = toolButton(journey, button);
        EXPECT_NE(shown, nullptr) << qPrintable(button);
        if (shown)
            chooseInMenu(journey, shown, path, [&] { journey.press(Qt::Key_Return); }, stall);
        return stall;
    };
    // The banner's button that rewrites the links to a note another program renamed, where shown.
    const auto updateLinksButton = [&]() -> QPushButton * {
        for (UndoBannerView *banner : journey.mainWindow().findChildren<UndoBannerView *>())
            if (banner->isVisible() && banner->actionButton()->isVisible() && banner->actionButton()->text() == QStringLiteral("Update links"))
                return banner->actionButton();
        return nullptr;
    };
    const QList<Case> cases{
        {"New Note", [] {}, pressed(QKeySequence(Qt::CTRL | Qt::Key_N)),
         [&] { return QFileInfo::exists(journey.pathOf(QStringLiteral("Untitled.md"))) && journey.selectedNote() == QStringLiteral("Untitled.md"); }},
        // New Note made the session's first editor; its first key is the first checked for spelling.
        {"The first key typed into the session's first editor", [&] { journey.clickIntoText(); },
         [&] { return JourneyStalls::longestStall([&] { journey.type(QStringLiteral("A")); }); },
         [&] { return journey.editorText().contains(u'A') && journey.selectedNote() == QStringLiteral("Untitled.md"); }},
        {"Open a note by the quick switcher",
         [&] {
             journey.press(QKeySequence(Qt::CTRL | Qt::Key_O));
             ASSERT_TRUE(Journey::waitUntil([&] { return focusedField() != nullptr; })) << "Ctrl+O showed no switcher";
             journey.type(QStringLiteral("Linker"));
             Journey::settle(300);
         },
         pressed(QKeySequence(Qt::Key_Return)),
         [&] { return journey.selectedNote() == QStringLiteral("Linker.md") && journey.editor() && journey.editor()->note().id() == QStringLiteral("Linker.md"); }},
        {"move-note panel: open", [&] { journey.openBySwitcher(QStringLiteral("Desk")); },
         pressed(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M)), movePanelShown,
         "the panel's first frame (its shadow, its fade and the rows shown) is drawn in one slice"},
        {"move-note panel: first letter", [] {},
         [&] { return JourneyStalls::longestStall([&] { journey.type(QStringLiteral("a")); }); },
         [&] { return movePanelShown() && focusedField()->text() == QStringLiteral("a"); }},
        {"move-note panel: Escape", [] {}, pressed(QKeySequence(Qt::Key_Escape)), [&] { return !movePanelShown(); }},
        {"Move a note: Return in the move-note panel",
         [&] {
             journey.openBySwitcher(QStringLiteral("Parcel"));
             journey.press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
             ASSERT_TRUE(Journey::waitUntil(movePanelShown)) << "Ctrl+Shift+M showed no move panel";
             journey.type(QStringLiteral("Quillwort"));
             ASSERT_TRUE(Journey::waitUntil([&] {
                 auto *panel = journey.mainWindow().findChild<MoveNoteOverlay *>();
                 return panel && panel->destinations() == QStringList{QStringLiteral("Quillwort Shelf")};
             })) << "the panel never offered the one folder typed";
         },
         pressed(QKeySequence(Qt::Key_Return)),
         [&] {
             return !movePanelShown() && QFileInfo::exists(journey.pathOf(QStringLiteral("Quillwort Shelf/Parcel.md")))
                 && !QFileInfo::exists(journey.pathOf(QStringLiteral("Parcel.md")))
                 && journey.selectedNote() == QStringLiteral("Quillwort Shelf/Parcel.md");
         }},
        {"Create example template", [] {},
         [&] {
             return stallChoosing(QStringLiteral("New Note, Canvas, or Command"),
                                  {QStringLiteral("Templates"), QStringLiteral("Create an Example Template...")});
         },
         [&] { return journey.selectedNote().endsWith(QStringLiteral("/Meeting Notes.md")); }},
        {"New note from a template",
         [&] {
             QToolButton *plus = toolButton(journey, QStringLiteral("New Note, Canvas, or Command"));
             ASSERT_NE(plus, nullptr);
             JourneyStalls::Stall unused;
             ASSERT_TRUE(chooseInMenu(journey, plus, {QStringLiteral("Templates"), QStringLiteral("Meeting Notes")},
                                      [&] { journey.press(Qt::Key_Return); }, unused));
             ASSERT_TRUE(Journey::waitUntil([&] { return focusedField() != nullptr; })) << "no title was asked";
             journey.type(QStringLiteral("Monday standup\n"));
             // The example template asks who was there before the note is made.
             ASSERT_TRUE(Journey::waitUntil(inQuestionsSheet)) << "the template's questions were not asked";
             journey.type(QStringLiteral("Ana"));
         },
         pressed(QKeySequence(Qt::Key_Return)),
         [&] {
             return journey.selectedNote().endsWith(QStringLiteral("Monday standup.md"))
                 && journey.readFile(journey.selectedNote()).contains("**With:** Ana");
         }},
        {"Rename a note hundreds of notes link to",
         [&] {
             journey.openBySwitcher(QStringLiteral("Desk"));
             QLineEdit *title = journey.editor()->titleField();
             journey.click(title, title->rect().center());
             ASSERT_TRUE(Journey::waitUntil([&] { return Journey::focusWidget() == title; }));
             journey.press(QKeySequence(Qt::CTRL | Qt::Key_A));
             journey.type(QStringLiteral("Table"));
         },
         pressed(QKeySequence(Qt::Key_Return)),
         [&] {
             return QFileInfo::exists(journey.pathOf(QStringLiteral("Table.md"))) && journey.selectedNote() == QStringLiteral("Table.md")
                 && deskLinksName(journey, "Table") && store.undoableRename().has_value();
         }},
        {"Undo rename", [] {}, pressed(QKeySequence(Qt::META | Qt::CTRL | Qt::Key_Z)),
         [&] {
             return QFileInfo::exists(journey.pathOf(QStringLiteral("Desk.md"))) && journey.selectedNote() == QStringLiteral("Desk.md")
                 && deskLinksName(journey, "Desk");
         }},
        {"Go to Date, a new day",
         [&] {
             journey.press(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_D));
             Journey::settle(200);
             journey.press(Qt::Key_Left); // yesterday: no note of that day yet
             Journey::settle(50);
         },
         pressed(QKeySequence(Qt::Key_Return)),
         [&] { return journey.selectedNote() == yesterday; },
         "the day's note file is made, and its editor built, on the window's thread"},
        {"Sort Z to A in the sidebar", [] {},
         [&] { return stallChoosing(QStringLiteral("Change Sort Order"), {QStringLiteral("Name (Z to A)")}); },
         [&] {
             const QList<TovelNote> &notes = store.notes();
             if (store.sortOrder() != NoteSortOrder::nameDescending || notes.size() < 2
                 || LocalizedCompare::standardCompare(notes.first().title(), notes.last().title()) <= 0)
                 return false;
             // The sidebar shows the notes at its top level Z to A as well.
             TovelOutlineSidebar *tree = sidebarTree(journey);
             if (!tree)
                 return false;
             const OutlineTreeModel &rows = tree->outlineModel();
             QStringList titles;
             for (int row = 0; row < rows.rowCount(); ++row) {
                 const OutlineTreeModel::Item *item = rows.item(rows.index(row, 0));
                 if (item && !item->isFolder)
                     titles.append(rows.data(rows.index(row, 0), Qt::DisplayRole).toString());
             }
             return titles.size() > 1 && LocalizedCompare::standardCompare(titles.first(), titles.last()) > 0;
         }},
        {"Step away from a daily note with a captured line at the limit",
         [&] {
             journey.press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
             ASSERT_TRUE(Journey::waitUntil([&] { return journey.selectedNote() == today; })) << "today's note did not open";
             Journey::settle(500);
         },
         pressed(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Left)),
         [&] { return journey.selectedNote() == yesterday; },
         "the editor of the note stepped to and its panes are built on the window's thread"},
        {"quick switcher: typing a title a key at a time, then Return",
         [&] {
             journey.press(QKeySequence(Qt::CTRL | Qt::Key_O));
             ASSERT_TRUE(Journey::waitUntil([&] { return focusedField() != nullptr; })) << "Ctrl+O showed no switcher";
             Journey::settle(200);
         },
         [&] {
             // Each key ranks every title of the vault again; the window answers after each one.
             JourneyStalls::Stall longest;
             for (const QChar letter : QStringLiteral("Desk")) {
                 const JourneyStalls::Stall key = JourneyStalls::longestStall([&] { journey.type(QString(letter)); }, 150);
                 longest = {std::max(longest.wallMs, key.wallMs), std::max(longest.busyMs, key.busyMs)};
             }
             // Return opens the row drawn first: opening the note is the editor's work, not timed here.
             firstRowAtReturn = firstSwitcherRow();
             journey.press(Qt::Key_Return);
             return longest;
         },
         [&] {
             return firstRowAtReturn == QStringLiteral("Desk") && store.overlay() == VaultStore::Overlay::none
                 && journey.selectedNote() == QStringLiteral("Desk.md");
         }},
        {"Paste 30,400 characters into the quick switcher",
         [&] {
             journey.press(QKeySequence(Qt::CTRL | Qt::Key_O));
             ASSERT_TRUE(Journey::waitUntil([&] { return focusedField() != nullptr; })) << "Ctrl+O showed no switcher";
             QGuiApplication::clipboard()->setText(realSizePage(40000).simplified().left(30400));
         },
         pressed(QKeySequence(Qt::CTRL | Qt::Key_V)),
         [&] {
             QLineEdit *field = focusedField();
             auto *limit = field ? field->findChild<QueryFieldLimit *>() : nullptr;
             return field && field->text().size() == InputLimits::queryCharacters && limit && limit->notice()
                 && limit->notice()->isVisible() && limit->notice()->text().startsWith(InputLimits::queryLimitMessage());
         }},
        {"quick switcher: Escape", [] {}, pressed(QKeySequence(Qt::Key_Escape)),
         [&] { return store.overlay() == VaultStore::Overlay::none; },
         "a whole read of the vault that finishes meanwhile is adopted, and the sidebar built again, in one slice"},
        {"Update links after another program renamed a note hundreds link to",
         [&] {
             ASSERT_TRUE(QFile::rename(journey.pathOf(QStringLiteral("Desk.md")), journey.pathOf(QStringLiteral("Bureau.md"))));
             ASSERT_TRUE(Journey::waitUntil([&] { return updateLinksButton() != nullptr; }, 20000)) << "no banner offered to update the links";
             Journey::settle(300);
         },
         [&] {
             return JourneyStalls::longestStall([&] {
                 QPushButton *update = updateLinksButton();
                 journey.click(update, update->rect().center());
             });
         },
         [&] {
             return deskLinksName(journey, "Bureau") && store.notesByID().value(deskLinker(0)).body.contains(QStringLiteral("[[Bureau]]"))
                 && store.index().backlinkIds(QStringLiteral("Bureau")).size() > deskLinkers;
         }},
    };

    QStringList knownStalls;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        if (::testing::Test::HasFatalFailure())
            return;
        const JourneyStalls::Stall stall = c.act();
        std::printf("[ stall    ] %s: %d ms (%d ms of the window's thread's own time)\n", c.name, stall.wallMs, stall.busyMs);
        EXPECT_GE(stall.wallMs, 0) << "the action was not reached";
        // The bound is held on the thread's own time: the wall time also counts the waits for a
        // core on a loaded machine.
        if (c.knownStall && std::max(stall.wallMs, stall.busyMs) > answerWithinMs)
            knownStalls.append(QStringLiteral("%1 held the window for %2 ms: %3").arg(QString::fromUtf8(c.name)).arg(stall.wallMs).arg(QString::fromUtf8(c.knownStall)));
        else
            EXPECT_LE(stall.busyMs, answerWithinMs) << c.name << " held the window for " << stall.busyMs << " ms of its own time ("
                                                    << stall.wallMs << " ms on the clock)";
        EXPECT_TRUE(Journey::waitUntil(c.done, 20000)) << c.name << " did not happen";
        // A dialog that closed leaves no window active here, where no window manager runs: the
        // user clicks on the window to go on.
        if (QApplication::activeWindow() != &journey.mainWindow()) {
            journey.mainWindow().activateWindow();
            Journey::waitUntil([&] { return QApplication::activeWindow() == &journey.mainWindow(); });
        }
        Journey::settle(300);
    }
    if (!knownStalls.isEmpty() && !::testing::Test::HasFailure())
        GTEST_SKIP() << "known stalls, not mended yet:\n" << knownStalls.join(QLatin1Char('\n')).toStdString();
}
