// Big and odd content opened in the window: the window answers soon, shows what can be shown, and
// leaves the file on disk as it was.
#include "JourneyBoards.h"
#include "JourneySizes.h"

#include "Tovel/Graph/ExploreView.h"
#include "Tovel/Graph/GraphPanelView.h"
#include "Tovel/Reading/TovelMermaidBlockView.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace JourneySizes;

namespace {

// The journeys run in the unoptimised test build on a shared machine: these bounds sit well above
// what a sound build needs there and far below the freezes they guard against.
constexpr int readAnswersWithinMs = 1500;

void switchToRead(Journey &journey)
{
    journey.press(Qt::Key_2, Qt::ControlModifier);
    ASSERT_TRUE(Journey::waitUntil([&] { return shownReadingView(journey) != nullptr; })) << "Ctrl+2 showed no reading view";
}

} // namespace

// Opening details tags that never close are shown as written; finding that out must not cost the
// square of their number.
TEST(JourneysSizes, ManyUnclosedDetailsOpenInReadAtOnce)
{
    for (const int count : {500, 2000}) {
        SCOPED_TRACE(count);
        QByteArray note = "# Unclosed\n\n";
        for (int i = 0; i < count; ++i)
            note += "<details>\n<summary>Part " + QByteArray::number(i) + "</summary>\n\n";
        Journey journey;
        journey.writeFiles({{QStringLiteral("Unclosed.md"), note}});
        journey.startInVault();
        journey.openBySwitcher(QStringLiteral("Unclosed"));
        Journey::settle(200);

        const int busy = busyMilliseconds([&] { switchToRead(journey); });
        EXPECT_LT(busy, readAnswersWithinMs) << "Read kept the window busy";
        journey.quit();
        EXPECT_EQ(journey.readFile(QStringLiteral("Unclosed.md")), note);
    }
}
