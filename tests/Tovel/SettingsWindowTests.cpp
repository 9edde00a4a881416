/*
 * Drives the settings view and its window with clicks and stored preferences, and checks what they
 * show. The chosen pane is kept under TovelSettingsPane: the view reads it on opening, follows
 * later changes to it and writes it when a row is clicked. A change of theme or appearance
 * replaces the content widget, so the tests watch the old one through a QPointer and call settle()
 * before they look. SettingsTest removes the pane key around each test, so a view opens on
 * Appearance unless the test stores something else.
 */
#include "SettingsFixture.h"

#include "Shared/Themes/FloatingAvailability.h"
#include "Shared/UIComponents/ZanthSettingsSidebar.h"
#include "Tovel/Settings/AppearancePane.h"
#include "Tovel/Settings/TovelSettingsView.h"
#include "Tovel/Themes/ThemeChooser.h"
#include "Tovel/Themes/ThemeSwatch.h"
#include "Tovel/TovelSettingsWindow.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QPointer>

namespace {

using Pane = TovelSettingsView::Pane;
using SettingsFrame = SettingsTest;

TEST(SettingsPane, StoredValuesOpenTheirPanesOlderNamesIncluded)
{
    // Older names lead to the pane that now stands for them, so dailyNotes and quickCapture both
    // open capture. Matching is exact: "Vault" with a capital or " vault" with a leading space
    // counts as unknown and falls back to appearance.
    const struct {
        const char *stored;
        Pane pane;
    } cases[] = {
        {"appearance", Pane::appearance}, {"writing", Pane::writing},       {"vault", Pane::vault},
        {"capture", Pane::capture},       {"about", Pane::about},           {"dailyNotes", Pane::capture},
        {"quickCapture", Pane::capture},  {"writingAids", Pane::writing},   {"general", Pane::vault},
        {"graphCanvas", Pane::vault},     {"versionHistory", Pane::vault},  {"Vault", Pane::appearance},
        {" vault", Pane::appearance},     {"", Pane::appearance},           {"typography", Pane::appearance},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(Pane::stored(QString::fromLatin1(c.stored)), c.pane);
    }
    // Unlike stored(), fromRawValue() reports an unknown name instead of falling back.
    EXPECT_FALSE(Pane::fromRawValue(QStringLiteral("Vault")));
}

TEST_F(SettingsFrame, OpensOnAppearanceWithTheFourPanesAndAboutAsFooter)
{
    TovelSettingsView view(defaults());
    view.resize(TovelSettingsView::windowSize());
    view.show();
    EXPECT_EQ(view.pane(), Pane::appearance);
    EXPECT_EQ(view.sidebar()->selection(), "appearance");
    EXPECT_TRUE(qobject_cast<AppearancePane *>(view.detail()));
    EXPECT_EQ(view.title()->text(), "Appearance");
    const Font title(view.title()->font());
    EXPECT_EQ(title.pointSize(), 20);
    EXPECT_EQ(title.weight(), QFont::DemiBold);
    for (Pane pane : Pane::allCases()) {
        QAbstractButton *row = view.sidebar()->row(pane.rawValue());
        ASSERT_TRUE(row) << pane.rawValue().toStdString();
        EXPECT_EQ(row->accessibleName(), pane.title());
    }
    // About sits below the four main rows, apart from them.
    EXPECT_GT(view.sidebar()->row("about")->y(), view.sidebar()->row("capture")->y() + 40);
    // Opening the window must not write the key, or a mere look at the settings would replace an
    // older stored name.
    EXPECT_FALSE(stored("TovelSettingsPane").isValid());
}

TEST_F(SettingsFrame, AnOlderStoredPaneStaysUntilTheUserPicksOne)
{
    set("TovelSettingsPane", QStringLiteral("dailyNotes"));
    TovelSettingsView view(defaults());
    view.resize(TovelSettingsView::windowSize());
    view.show();
    EXPECT_EQ(view.pane(), Pane::capture);
    EXPECT_EQ(view.title()->text(), "Capture");
    EXPECT_EQ(view.sidebar()->selection(), "capture");
    EXPECT_EQ(stored("TovelSettingsPane"), "dailyNotes");

    click(view.sidebar()->row("about"));
    EXPECT_EQ(stored("TovelSettingsPane"), "about");
    EXPECT_EQ(view.pane(), Pane::about);
    EXPECT_EQ(view.title()->text(), "About");

    // A pane chosen elsewhere (the settings link, another window) shows at once.
    set("TovelSettingsPane", QStringLiteral("versionHistory"));
    EXPECT_EQ(view.pane(), Pane::vault);
    EXPECT_EQ(view.sidebar()->selection(), "vault");
    // The older name is translated when it is read; the view does not write "vault" back over it.
    EXPECT_EQ(stored("TovelSettingsPane"), "versionHistory");
}

TEST_F(SettingsFrame, AThemeChangeRebuildsTheContentAndKeepsTheChosenPane)
{
    TovelSettingsView view(defaults());
    view.resize(TovelSettingsView::windowSize());
    view.show();
    QPointer<QWidget> before = view.content();
    auto *pane = qobject_cast<AppearancePane *>(view.detail());
    ASSERT_TRUE(pane);
    click(pane->themeChooser()->swatches()[1]);
    EXPECT_EQ(stored("TovelTheme"), "paper");
    settle();
    // The QPointer turns null once the old content is destroyed, which proves a rebuild and not
    // just an update. settle() has to come first because it also runs deferred deletions.
    EXPECT_FALSE(before);
    // The identity holds both the theme and the appearance preference, so a change to either one
    // gives a new value; the second half of the test changes only the appearance.
    EXPECT_EQ(view.identity(), "theme-paper-system");
    EXPECT_EQ(view.pane(), Pane::appearance);
    EXPECT_TRUE(qobject_cast<AppearancePane *>(view.detail()));
    EXPECT_EQ(view.sidebar()->selection(), "appearance");

    // Has to point at the rebuilt content, since a pointer that is already null would prove
    // nothing about the second change.
    before = view.content();
    set("appearancePreference", QStringLiteral("dark"));
    settle();
    EXPECT_FALSE(before);
    EXPECT_EQ(view.identity(), "theme-paper-dark");
}

TEST_F(SettingsFrame, WindowSizeAndTitlePaddingFollowThePresentation)
{
    const struct {
        bool floating;
        QSize size;
        int titleTop;
    } cases[] = {{false, QSize(820, 620), 52}, {true, QSize(820, 568), 24}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.floating);
        // Set before the window is built, so that its size and padding are worked out under the
        // presentation being tested.
        setFloatingAvailable(c.floating);
        TovelSettingsWindow window(defaults());
        window.bringForward();
        EXPECT_EQ(window.size(), c.size);
        // Equal minimum and maximum sizes mean the user cannot resize the window.
        EXPECT_EQ(window.minimumSize(), window.maximumSize());
        EXPECT_EQ(window.view().title()->parentWidget()->layout()->contentsMargins(), QMargins(20, c.titleTop, 20, 2));
        EXPECT_EQ(window.view().sidebar()->showsFloatingCard(), c.floating);
        settle();
        EXPECT_EQ(window.property("zanthTitleHidden"), true);
        window.close();
    }
    // The setting outlives the window, and the last case leaves it on.
    setFloatingAvailable(false);
}

} // namespace
