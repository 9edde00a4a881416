// Starting the application again on the vault of the last session: the window is up and answering
// at once, however large the vault's folder is.
#include "Journey.h"

#include "Tovel/TovelApp.h"
#include "Tovel/TovelMainWindow.h"
#include "TovelStore/VaultStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

constexpr int largeVaultNotes = 50000;
constexpr int largeVaultFolders = 5000;
// What the window's thread may hold on to while the folder is walked, on a loaded two-core machine
// in the unoptimised test build: a few frames, against the whole walk it used to wait for.
constexpr qint64 answerWithinMs = 250;

// Counts the paints of the main window's widgets.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && qobject_cast<TovelMainWindow *>(widget->window()))
                ++paints;
        }
        return false;
    }
};

} // namespace

// The vault grew to fifty thousand notes in thousands of folders since the last session. Started
// with no folder, the application opens it again: the window shows, paints and keeps turning while
// the folder is walked, and then the vault comes up with every note.
TEST(JourneysLaunch, TheWindowPaintsAndAnswersWhileTheLastVaultOfFiftyThousandNotesIsWalked)
{
    Journey journey;
    journey.startInVault(); // empty: remembered as the vault to come back to
    journey.quit();
    QElapsedTimer generating;
    generating.start();
    journey.generateVault(largeVaultNotes, largeVaultFolders);
    std::printf("[ made     ] %d notes in %lld ms\n", largeVaultNotes, generating.elapsed());

    PaintCounter painted;
    qApp->installEventFilter(&painted);
    int paintsBeforeTheVault = -1;
    int turnsWhileWalking = 0;
    qint64 longestWhileWalking = 0;
    QElapsedTimer clock;
    qint64 last = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(2);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        const qint64 gap = now - last;
        last = now;
        if (paintsBeforeTheVault >= 0 || !journey.running())
            return;
        if (journey.app().store().vault()) {
            // This turn's gap holds the open's own steps after the walk, not the walk.
            paintsBeforeTheVault = painted.paints;
            return;
        }
        if (journey.mainWindow().isVisible()) {
            ++turnsWhileWalking;
            longestWhileWalking = std::max(longestWhileWalking, gap);
        }
    });
    clock.start();
    tick.start();
    journey.launch();
    ASSERT_TRUE(Journey::waitUntil([&] { return paintsBeforeTheVault >= 0; }, 60000)) << "the vault never opened";
    qApp->removeEventFilter(&painted);
    std::printf("[ walking  ] %d turns, %d paints, longest turn %lld ms\n", turnsWhileWalking, paintsBeforeTheVault,
                longestWhileWalking);
    EXPECT_GT(paintsBeforeTheVault, 0) << "the window was not painted before the vault opened";
    EXPECT_GE(turnsWhileWalking, 5) << "the window did not turn while the folder was walked";
    EXPECT_LE(longestWhileWalking, answerWithinMs);

    VaultStore &store = journey.app().store();
    EXPECT_EQ(journey.app().store().vault()->rootUrl(), journey.vaultPath());
    ASSERT_TRUE(Journey::waitUntil([&] { return store.stubNoteIDs().isEmpty() && store.notes().size() >= largeVaultNotes; }, 240000))
        << "the vault never loaded";
    std::printf("[ loaded   ] %d notes read %lld ms after the launch\n", int(store.notes().size()), clock.elapsed());
    tick.stop();
}
