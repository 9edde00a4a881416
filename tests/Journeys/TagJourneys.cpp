// A tag renamed across a large vault from the inspector's Tags tab, as a user does it: the window
// keeps answering while thousands of files are rewritten, and every file reads back renamed.
#include "Journey.h"
#include "JourneyNavigation.h"
#include "JourneyStalls.h"

#include "Tovel/Inspector/NoteInspectorView.h"
#include "Tovel/Panels/TovelPanelRow.h"
#include "Tovel/TovelApp.h"
#include "Tovel/TovelMainWindow.h"
#include "TovelStore/VaultStore.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>

using namespace JourneyNavigation;

namespace {

constexpr int generatedNotes = 3000;
constexpr int taggedNotes = 1000;
// A few frames: what the window may hold its thread for at most, in the unoptimised test build.
constexpr int answerWithinMs = 100;

QString tagged(int i) { return QStringLiteral("Errands/Errand %1.md").arg(i); }

NoteInspectorView *shownInspector(Journey &journey)
{
    for (NoteInspectorView *view : journey.mainWindow().findChildren<NoteInspectorView *>())
        if (view->isVisible())
            return view;
    return nullptr;
}

template <typename T> T *shownNamed(QWidget *root, const QString &name)
{
    for (T *widget : root->findChildren<T *>())
        if (widget->isVisible() && widget->accessibleName() == name)
            return widget;
    return nullptr;
}

// The field of the alert the window shows, once it has the focus.
QLineEdit *alertField()
{
    auto *field = qobject_cast<QLineEdit *>(Journey::focusWidget());
    return field && qobject_cast<QDialog *>(field->window()) ? field : nullptr;
}

} // namespace

TEST(JourneysTags, RenamingATagThousandsOfNotesCarryKeepsTheWindowAnswering)
{
    Journey journey;
    journey.generateVault(generatedNotes, 300);
    for (int i = 0; i < taggedNotes; ++i)
        journey.writeFile(tagged(i), "---\ntags: [errand, home]\n---\nBuy item " + QByteArray::number(i) + " #errand and #errand/soon.\n");
    // The note the rename starts from carries the tag too.
    journey.writeFile(QStringLiteral("Shopping.md"), "Market day #errand\n");
    const int carrying = taggedNotes + 1;
    journey.startInVault();
    VaultStore &store = journey.app().store();
    ASSERT_TRUE(Journey::waitUntil([&] { return store.notes().size() >= generatedNotes + carrying && store.stubNoteIDs().isEmpty(); }, 60000))
        << "the vault never loaded";
    journey.openBySwitcher(QStringLiteral("Shopping"));
    if (::testing::Test::HasFatalFailure())
        return;

    // The inspector's Tags tab lists the note's tags; the row's menu renames one.
    journey.press(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I));
    NoteInspectorView *inspector = nullptr;
    ASSERT_TRUE(Journey::waitUntil([&] { return (inspector = shownInspector(journey)); }, 3000)) << "Ctrl+Alt+I showed no inspector";
    // It slides in from the window's edge; clicks go where it comes to rest.
    ASSERT_TRUE(Journey::waitUntil([&] {
        return inspector->mapTo(&journey.mainWindow(), QPoint(inspector->width(), 0)).x() <= journey.mainWindow().width();
    }, 3000));
    Journey::settle(200);
    auto *tagsTab = shownNamed<QToolButton>(inspector, QStringLiteral("Tags"));
    ASSERT_NE(tagsTab, nullptr);
    journey.click(tagsTab, tagsTab->rect().center());
    TovelPanelRow *row = nullptr;
    ASSERT_TRUE(Journey::waitUntil([&] {
        inspector = shownInspector(journey);
        return inspector && (row = shownNamed<TovelPanelRow>(inspector, QStringLiteral("#errand")));
    })) << "the Tags tab shows no #errand";
    Journey::settle(200);
    // The row's menu runs its own loop: the item is chosen from a timer while it shows.
    const bool menuShown = whileMenuShows(
        [&] {
            QTest::mouseClick(row->window()->windowHandle(), Qt::RightButton, Qt::NoModifier,
                              row->window()->windowHandle()->mapFromGlobal(row->mapToGlobal(row->rect().center())));
        },
        [&] { chooseByKeys(journey, QStringLiteral("Rename Tag...")); });
    ASSERT_TRUE(menuShown) << "the row showed no menu";
    ASSERT_TRUE(Journey::waitUntil([] { return alertField() != nullptr; }, 5000)) << "no rename prompt was shown";
    journey.press(QKeySequence(Qt::CTRL | Qt::Key_A));
    journey.type(QStringLiteral("chore"));

    // From the Return until the renamed notes are in the store and the count is shown.
    std::optional<int> renamed;
    QElapsedTimer landing;
    landing.start();
    const JourneyStalls::Stall stall = JourneyStalls::longestStall([&] {
        journey.press(Qt::Key_Return);
        Journey::waitUntil([&] { return (renamed = store.lastTagRenameCount()).has_value(); }, 180000);
    });
    std::printf("[ landed   ] %lld ms after Return\n", landing.elapsed());
    std::printf("[ stall    ] renaming a tag %d notes carry: %d ms (%d ms of the window's thread's own time)\n", carrying,
                stall.wallMs, stall.busyMs);
    EXPECT_LE(stall.busyMs, answerWithinMs) << "the rename held the window for " << stall.busyMs << " ms of its own time ("
                                            << stall.wallMs << " ms on the clock)";

    EXPECT_EQ(renamed, carrying);
    EXPECT_EQ(store.errorMessage(), std::nullopt);
    const auto noticeShown = [&] {
        const QList<QLabel *> labels = journey.mainWindow().findChildren<QLabel *>();
        return std::any_of(labels.cbegin(), labels.cend(), [&](const QLabel *label) {
            return label->isVisible() && label->text() == QStringLiteral("renamed in %1 notes").arg(carrying);
        });
    };
    EXPECT_TRUE(Journey::waitUntil(noticeShown)) << "the status bar does not tell how many notes were renamed";
    journey.lookAt(&journey.mainWindow(), QStringLiteral("tag-renamed"));
    for (int i = 0; i < taggedNotes; ++i) {
        ASSERT_EQ(journey.readFile(tagged(i)),
                  "---\ntags: [chore, home]\n---\nBuy item " + QByteArray::number(i) + " #chore and #chore/soon.\n")
            << qPrintable(tagged(i));
    }
    EXPECT_EQ(journey.readFile(QStringLiteral("Shopping.md")), "Market day #chore\n");
    EXPECT_EQ(store.notesByID().value(tagged(7)).frontmatter.value(QStringLiteral("tags")), QStringLiteral("[chore, home]"));
    // The index follows in the background: the tag list offers the new name only.
    EXPECT_TRUE(Journey::waitUntil([&] { return store.allTags().contains(QStringLiteral("chore")) && !store.allTags().contains(QStringLiteral("errand")); }, 30000));
    // The prompt that closed leaves no window active here, where no window manager runs: the
    // user clicks on the window to go on.
    journey.mainWindow().activateWindow();
    Journey::waitUntil([&] { return QApplication::activeWindow() == &journey.mainWindow(); });
    journey.quit();
}
