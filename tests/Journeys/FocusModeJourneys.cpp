// Focus mode as the writer meets it: its row of chrome, faded while typing, and the settings
// popover under its "Aa" button.
#include "Journey.h"

#include "Shared/UIComponents/Popover.h"
#include "Tovel/Focus/TovelFocusChromeRow.h"
#include "Tovel/Settings/SettingsForm.h"
#include "Tovel/TovelApp.h"
#include "Tovel/TovelMainWindow.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelStore/VaultStore.h"

#include <QApplication>
#include <QCheckBox>
#include <gtest/gtest.h>

namespace {

// Gives the first visible widget in list order, or null when the list is empty or all are hidden,
// so a caller can poll it until something shows.
template <typename Type>
Type *shown(const QList<Type *> &widgets)
{
    for (Type *widget : widgets)
        if (widget->isVisible())
            return widget;
    return nullptr;
}

// Searches the application's top-level widgets, not the main window's children, because the
// popover is a window of its own. The cast passes over top levels of other types.
Popover *shownPopover()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *popover = dynamic_cast<Popover *>(top); popover && popover->isVisible())
            return popover;
    return nullptr;
}

// The pixels of `image` that stand out from its commonest colour.
int inkPixels(const QImage &image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    // An empty image leaves `most` at 0 and the ink count at 0.
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most)
            most = it.value(), background = it.key();
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // The comparison adds 1 for each pixel whose three channel differences sum to more
            // than 30. Against a background of 250, 250, 250, a pixel of 240, 240, 240 differs by
            // exactly 30 and is not ink, while 239, 240, 240 differs by 31 and is.
            ink += std::abs(qRed(p) - qRed(background)) + std::abs(qGreen(p) - qGreen(background)) + std::abs(qBlue(p) - qBlue(background)) > 30;
        }
    return ink;
}

} // namespace

// The settings popover offers its two choices as switches, each of which sets its preference;
// and while the writer types the whole row fades, its divider with it.
TEST(JourneysFocusMode, SettingsAreSwitchesAndTheFadedRowShowsNothing)
{
    Journey journey;
    journey.writeFiles({{QStringLiteral("Draft.md"), "# Draft\n\nSome words to begin with.\n"}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Draft"));
    journey.clickIntoText();
    journey.press(QKeySequence(Qt::META | Qt::CTRL | Qt::Key_F));
    TovelFocusChromeRow *row = nullptr;
    // The predicate stores the row it finds, so `row` is set once the wait succeeds.
    ASSERT_TRUE(Journey::waitUntil([&] { return (row = shown(journey.mainWindow().findChildren<TovelFocusChromeRow *>())); }, 3000))
        << "focus mode shows no row";
    Journey::settle(400);

    auto *settings = row->findChild<FocusSettingsButton *>();
    ASSERT_NE(settings, nullptr);
    journey.click(settings, settings->rect().center());
    Popover *popover = nullptr;
    ASSERT_TRUE(Journey::waitUntil([&] { return (popover = shownPopover()); }, 3000))
        << "the settings button opened no popover";
    QStringList switches;
    for (SettingsSwitch *toggle : popover->findChildren<SettingsSwitch *>())
        switches.append(toggle->text());
    // Compared as a list, so the order of the switches counts as well as their names.
    EXPECT_EQ(switches, (QStringList{QStringLiteral("Dim others"), QStringLiteral("Typewriter")}));
    // findChildren also matches subclasses, so a plain check box beside the two switches would
    // make the count 3 against 2.
    EXPECT_EQ(popover->findChildren<QCheckBox *>().size(), switches.size()) << "a choice is a plain check box";
    Preferences &preferences = journey.app().store().defaults();
    for (SettingsSwitch *toggle : popover->findChildren<SettingsSwitch *>()) {
        if (toggle->text() != QStringLiteral("Typewriter"))
            continue;
        // Aims 12 pixels in from the right edge at mid-height: a switch 200 wide and 24 high is
        // clicked at (188, 12).
        journey.click(toggle, QPoint(toggle->width() - 12, toggle->height() / 2));
        // A preference with no stored value reads as off, so the wait ends only once true is
        // stored.
        EXPECT_TRUE(Journey::waitUntil([&] { return preferences.boolValue(QStringLiteral("TovelFocusTypewriter")).value_or(false); }, 2000))
            << "the switch did not turn typewriter scrolling on";
    }
    journey.press(Qt::Key_Escape);
    ASSERT_TRUE(Journey::waitUntil([&] { return !popover->isVisible(); }, 3000)) << "Escape left the popover open";

    journey.clickIntoText();
    journey.type(QStringLiteral(" More"));
    ASSERT_TRUE(Journey::waitUntil([&] { return journey.app().store().isFocusChromeFaded(); }, 3000)) << "typing did not fade the row";
    // The store's flag can be set before the pixels have settled, so the picture waits.
    Journey::settle(500);
    QWidget &window = journey.mainWindow();
    // The grab is of the window, so the row's corner is mapped into window coordinates.
    const QRect place(row->mapTo(&window, QPoint(0, 0)), row->size());
    EXPECT_EQ(inkPixels(journey.grab(&window, place)), 0) << "something of the faded row still shows";
    journey.quit();
}
