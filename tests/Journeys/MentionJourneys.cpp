// The graph panel's mentions without a link, followed through a click on "Link".
#include "Journey.h"

#include "Tovel/Graph/GraphTextButton.h"
#include "Tovel/Graph/SuggestionRow.h"
#include "Tovel/TovelMainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// The shown row of the graph panel's mentions that names `mentioner`, or null.
SuggestionRow *mentionRow(QWidget *window, const QString &mentioner)
{
    for (SuggestionRow *row : window->findChildren<SuggestionRow *>()) {
        if (row->isVisible() && row->nameLabel()->text().contains(mentioner))
            return row;
    }
    return nullptr;
}

} // namespace

TEST(JourneysMentions, LinkingAMentionTakesItOffTheListAndStaysOff)
{
    Journey journey;
    journey.writeFiles({{QStringLiteral("Harbour.md"), "# Harbour\n\nBoats and tides.\n"},
                        {QStringLiteral("Trip.md"), "We walked down to the Harbour at dawn.\n"},
                        {QStringLiteral("Other.md"), "The harbour was quiet.\n"}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Harbour"));
    journey.press(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_G));

    QWidget *window = &journey.mainWindow();
    SuggestionRow *row = nullptr;
    ASSERT_TRUE(Journey::waitUntil([&] { return (row = mentionRow(window, QStringLiteral("Trip"))) != nullptr; }))
        << "the graph panel lists no mention of Harbour in Trip";
    ASSERT_NE(mentionRow(window, QStringLiteral("Other")), nullptr);
    QWidget *link = row->linkButton();
    journey.click(link, link->rect().center());

    const QByteArray linked = "We walked down to the Harbour at dawn.\n\n[[Harbour]]";
    EXPECT_TRUE(journey.waitForFile(QStringLiteral("Trip.md"), linked)) << journey.readFile(QStringLiteral("Trip.md")).toStdString();
    // Past the background rebuild of the indexes: the linked note does not come back, the other stays.
    Journey::settle(3000);
    EXPECT_EQ(mentionRow(window, QStringLiteral("Trip")), nullptr) << "the linked note is still listed";
    EXPECT_NE(mentionRow(window, QStringLiteral("Other")), nullptr);
}
