// A tag renamed across a large vault from the inspector's Tags tab, as a user does it: the window
// keeps answering while thousands of files are rewritten, and every file reads back renamed.
#include "Journey.h"
#include "JourneyNavigation.h"
#include "JourneyStalls.h"
#include "JourneyTags.h"

#include "Tovel/Inspector/NoteInspectorView.h"
#include "Tovel/Panels/TovelPanelRow.h"
#include "Tovel/TovelApp.h"
#include "Tovel/TovelMainWindow.h"
#include "TovelStore/VaultStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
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
    JourneyTags::startRenaming(journey, QStringLiteral("#errand"), QStringLiteral("chore"));
    if (::testing::Test::HasFatalFailure())
        return;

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
