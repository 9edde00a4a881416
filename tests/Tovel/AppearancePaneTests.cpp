/*
 * Drives the appearance pane and the custom theme editor with real clicks, then checks the stored
 * preferences, the widgets and the theme that results. A choice goes from a tile, segment or
 * colour well into the preferences, and from there to the theme manager and the application's
 * appearance. Several tests also write a preference directly, to show that an open pane follows
 * it. The stored custom theme must be set or removed before a pane or editor is built, because it
 * decides what is seeded or loaded.
 */
#include "SettingsFixture.h"

#include "Shared/Themes/ApplicationAppearance.h"
#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Settings/AppearancePane.h"
#include "Tovel/Settings/CustomThemeEditor.h"
#include "Tovel/Settings/CustomThemeLooks.h"
#include "Tovel/Settings/SettingsColourWell.h"
#include "Tovel/Settings/SettingsForm.h"
#include "Tovel/Settings/SettingsSegments.h"
#include "Tovel/Settings/TovelSettingsView.h"
#include "Tovel/Themes/ThemeChooser.h"
#include "Tovel/Themes/ThemeMiniPreview.h"
#include "Tovel/Themes/ThemeSwatch.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using Appearance_ = SettingsTest;
using CustomEditor = SettingsTest;

// The tiles are system, paper, white, black and custom, in that order.
enum Tile { systemTile, paperTile, whiteTile, blackTile, customTile };

// The enum value is used as an index into the swatches, so its order has to match the chooser's.
// The first test below checks that order.
void pickTheme(AppearancePane &pane, Tile tile)
{
    QTest::mouseClick(pane.themeChooser()->swatches()[tile], Qt::LeftButton);
}

// Reads the standard preferences, while panes and editors are given the fixture's defaults(). The
// tests count on both leading to the same stored values.
std::optional<TovelCustomTheme> storedTheme()
{
    return TovelCustomTheme::load(Preferences::standard());
}

// Goes the way a user would: a click opens the dialog, and accepting it commits the colour. The
// assertion leaves only this helper, so a caller carries on after a failure.
void pickColour(SettingsColourWell *well, const QColor &colour)
{
    QTest::mouseClick(well, Qt::LeftButton);
    ASSERT_TRUE(well->dialog());
    well->dialog()->setCurrentColor(colour);
    well->dialog()->accept();
}

TEST_F(Appearance_, OffersTheAppearancesAndTheFiveThemeTiles)
{
    AppearancePane pane(defaults());
    QStringList texts;
    for (QToolButton *segment : pane.appearancePicker()->segments())
        texts << segment->text();
    EXPECT_EQ(texts, QStringList({"Follow System", "Light", "Dark"}));
    EXPECT_EQ(pane.appearancePicker()->selection(), "system");
    // The caption is looked for among all labels, as its place in the pane does not matter here.
    bool captioned = false;
    for (QLabel *label : pane.findChildren<QLabel *>())
        captioned |= label->text() == "Overrides the system light/dark setting for Tovel only.";
    EXPECT_TRUE(captioned);

    EXPECT_EQ(AppearancePane::tileMetrics(), (ThemeTileMetrics{88, 56, 9, 2.5, 3, 12, 11}));
    QList<ThemeChoice> themes;
    for (ThemeSwatch *swatch : pane.themeChooser()->swatches())
        themes << swatch->theme();
    EXPECT_EQ(themes, QList<ThemeChoice>({ThemeChoice::system, ThemeChoice::paper, ThemeChoice::white,
                                          ThemeChoice::black, ThemeChoice::custom}));
    EXPECT_TRUE(pane.themeChooser()->descriptionLabel());
    // No "Typeface features" section: the test faces offer none of the catalogue's features.
    QStringList sections;
    // Compared as a whole list, so an unexpected section fails just like a missing one.
    for (SettingsSection *section : pane.sections())
        sections << section->title();
    EXPECT_EQ(sections, QStringList({"Colour and theme", "Typography", "Caret", "Selection"}));
}

TEST_F(Appearance_, DarkAppliesAtOnceAndFollowSystemHandsTheChoiceBack)
{
    // With the system set to light, going from Dark back to Follow System gives a visible change
    // that can be checked.
    desktop->prefersDark(false);
    AppearancePane pane(defaults());
    QList<QToolButton *> segments = pane.appearancePicker()->segments();
    // Segment 2 is Dark, 1 is Light and 0 is Follow System, as listed in the test above.
    QTest::mouseClick(segments[2], Qt::LeftButton);
    EXPECT_EQ(stored("appearancePreference"), "dark");
    EXPECT_EQ(ApplicationAppearance::shared().effective(), Appearance::dark);
    QTest::mouseClick(segments[0], Qt::LeftButton);
    EXPECT_EQ(stored("appearancePreference"), "system");
    EXPECT_EQ(ApplicationAppearance::shared().effective(), Appearance::light);

    // A choice made in a menu shows at once.
    set("appearancePreference", QStringLiteral("light"));
    EXPECT_EQ(pane.appearancePicker()->selectedSegment(), 1);
}

TEST_F(Appearance_, TheEditorShowsOnlyWhileTheThemeIsExactlyCustom)
{
    set("TovelTheme", QStringLiteral("Custom"));
    AppearancePane pane(defaults());
    // The stored name is matched by case, so "Custom" does not count as the custom theme.
    EXPECT_FALSE(pane.customThemeEditor());
    set("TovelTheme", QStringLiteral("custom"));
    // The pane was already open when the setting changed, so the editor has to be added to it on
    // the spot.
    EXPECT_TRUE(pane.customThemeEditor());
    pickTheme(pane, paperTile);
    // Lets pending events run before the editor is expected to be gone.
    settle();
    EXPECT_FALSE(pane.customThemeEditor());
}

TEST_F(Appearance_, AFirstCustomThemeIsSeededFromThePreviousTheme)
{
    set("TovelTheme", QStringLiteral("white"));
    AppearancePane pane(defaults());
    // No custom theme has been stored yet, so this click copies the look of the theme being left,
    // white, and selects it.
    pickTheme(pane, customTile);
    EXPECT_EQ(stored("TovelTheme"), "custom");
    EXPECT_EQ(storedTheme(), CustomThemeLooks::white());
    EXPECT_EQ(TovelThemeManager::lastApplied(), QStringLiteral("custom"));
    // Choosing the tile must also install a palette, and the colour check below needs one to read
    // from.
    ASSERT_TRUE(ZanthTheme::paletteOverride());
    EXPECT_EQ(ZanthTheme::paletteOverride()->accentLight.resolved().rgb(), QColor("#7E93B0").rgb());
    ASSERT_TRUE(pane.customThemeEditor());
    EXPECT_EQ(pane.customThemeEditor()->theme(), CustomThemeLooks::white());

    // Back to Custom after another theme, or from black while one is stored: nothing changes.
    pickTheme(pane, blackTile);
    // Black is the previous theme now. Seeding a second time would store the black look, so
    // finding white shows that the stored theme was kept.
    pickTheme(pane, customTile);
    EXPECT_EQ(storedTheme(), CustomThemeLooks::white());

    // The comparisons above would hold for any white look, so two of its actual values are pinned
    // here.
    EXPECT_EQ(CustomThemeLooks::white().accent, "567195");
    EXPECT_FALSE(CustomThemeLooks::white().prefersDark);
}

TEST_F(Appearance_, SeedRowsByPreviousTheme)
{
    // "system" and the unknown name "sepia" both lead to the default theme, while paper and black
    // have looks of their own.
    const struct {
        const char *previous;
        TovelCustomTheme seed;
    } cases[] = {
        {"paper", CustomThemeLooks::paper()}, {"black", CustomThemeLooks::black()},
        {"system", CustomThemeLooks::defaultTheme()}, {"sepia", CustomThemeLooks::defaultTheme()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.previous);
        // Without this the theme seeded in the previous round would still be stored, and no new
        // seeding would take place.
        defaults().remove(QStringLiteral("TovelCustomTheme"));
        set("TovelTheme", QString::fromLatin1(c.previous));
        AppearancePane pane(defaults());
        pickTheme(pane, customTile);
        EXPECT_EQ(storedTheme(), c.seed);
    }
    EXPECT_EQ(CustomThemeLooks::defaultTheme().canvasBg, "FFFFFF");
    // No override means the lifted accent is derived from the accent.
    EXPECT_FALSE(CustomThemeLooks::defaultTheme().accentLightOverride);
    EXPECT_TRUE(CustomThemeLooks::black().prefersDark);
}

TEST_F(CustomEditor, FollowTheAccentOffKeepsTheLiftedAccentAsTheOverride)
{
    set("TovelTheme", QStringLiteral("custom"));
    // Saved before the editor is built, as the editor takes its theme from the store at that
    // moment.
    CustomThemeLooks::defaultTheme().save(defaults());
    CustomThemeEditor editor(defaults());
    editor.show();
    SettingsColourWell *lifted = editor.well("Accent, lifted");
    EXPECT_FALSE(lifted->isEnabled());
    // Derived with the application's own function, so the test checks that the well shows the
    // derived colour, not how the lightening is calculated.
    const QString expected = TovelCustomTheme::lightened(QStringLiteral("567195"));
    EXPECT_EQ(lifted->colour(), TovelCustomTheme::nsColor(expected)->resolved());

    QTest::mouseClick(editor.followAccent(), Qt::LeftButton);
    EXPECT_FALSE(editor.followAccent()->isChecked());
    // Turning the switch off stores the colour that was already showing, so nothing changes on
    // screen until the user picks another.
    EXPECT_EQ(storedTheme()->accentLightOverride, expected);
    EXPECT_TRUE(lifted->isEnabled());
    EXPECT_EQ(lifted->colour(), TovelCustomTheme::nsColor(expected)->resolved());

    QTest::mouseClick(editor.followAccent(), Qt::LeftButton);
    // Following again removes the override altogether. A stored copy would stop following at the
    // next change of accent.
    EXPECT_FALSE(storedTheme()->accentLightOverride);
}

TEST_F(CustomEditor, LinksFollowTheAccentAgainOnceTheOverrideIsRemoved)
{
    set("TovelTheme", QStringLiteral("custom"));
    CustomThemeLooks::defaultTheme().save(defaults());
    CustomThemeEditor editor(defaults());
    editor.show();
    QTest::mouseClick(editor.linksMatchAccent(), Qt::LeftButton);
    // The override starts as a copy of the current accent.
    EXPECT_EQ(storedTheme()->linkOverride, "567195");
    EXPECT_TRUE(editor.well("Links")->isEnabled());

    QTest::mouseClick(editor.linksMatchAccent(), Qt::LeftButton);
    EXPECT_FALSE(storedTheme()->linkOverride);
    // With the override gone, a new accent has to reach the links as well. It is stored in
    // capitals and without the #.
    pickColour(editor.well("Accent"), QColor("#aa3311"));
    EXPECT_EQ(storedTheme()->accent, "AA3311");
    // Comparing rgb() looks at the 8-bit channels only, so differences in how a QColor holds its
    // value do not count.
    EXPECT_EQ(editor.well("Links")->colour().rgb(), QColor("#aa3311").rgb());
    EXPECT_EQ(TovelThemeManager::linkNSColor().resolved(Appearance::light).rgb(), QColor("#aa3311").rgb());
}

TEST_F(CustomEditor, StartingAgainReplacesTheWholeTheme)
{
    set("TovelTheme", QStringLiteral("custom"));
    TovelCustomTheme theme = CustomThemeLooks::defaultTheme();
    // An edit that must not survive. The comparison with the complete black look fails if any part
    // of the old theme is carried over.
    theme.linkOverride = QStringLiteral("112233");
    theme.save(defaults());
    CustomThemeEditor editor(defaults());
    editor.show();
    QTest::mouseClick(editor.blackButton(), Qt::LeftButton);
    EXPECT_EQ(storedTheme(), CustomThemeLooks::black());
    EXPECT_TRUE(editor.darkSwitch()->isChecked());
    // The look's dark preference reaches the whole application, not just the switch in the editor.
    EXPECT_EQ(ApplicationAppearance::shared().effective(), Appearance::dark);
    QTest::mouseClick(editor.paperButton(), Qt::LeftButton);
    EXPECT_EQ(storedTheme(), CustomThemeLooks::paper());
    EXPECT_FALSE(storedTheme()->prefersDark);
}

TEST_F(CustomEditor, ReadingsAgainstTheReadableBar)
{
    // The bar of 4.5 is inclusive: 4.5 passes and 4.49 does not. Ratios are shown with two
    // decimals, so 21 becomes "21.00:1".
    const struct {
        qreal ratio;
        bool passes;
        const char *symbol;
        const char *text;
    } cases[] = {
        {4.5, true, "checkmark.circle", "4.50:1"},
        {4.49, false, "exclamationmark.triangle", "4.49:1"},
        {21, true, "checkmark.circle", "21.00:1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ratio);
        ContrastReadingRow row({QStringLiteral("Text on the page"), c.ratio});
        EXPECT_EQ(row.passes(), c.passes);
        EXPECT_EQ(row.symbolName(), c.symbol);
        EXPECT_EQ(row.ratioLabel()->text(), c.text);
        // A passing row stays in the quiet secondary text colour, and only a failing one turns
        // orange.
        EXPECT_EQ(row.symbolColour(), (c.passes ? ZanthTheme::textSecondary() : SystemColors::systemOrange()).resolved());
    }
}

TEST_F(CustomEditor, StartsFromTheDefaultWhenNothingValidIsStoredAndItsFirstEditStoresCustom)
{
    set("TovelTheme", QStringLiteral("paper"));
    set("TovelCustomTheme", QStringLiteral("{not json"));
    CustomThemeEditor editor(defaults());
    editor.show();
    // The stored text cannot be parsed, so the editor falls back to the default theme, not to the
    // paper look of the selected theme.
    EXPECT_EQ(editor.theme(), CustomThemeLooks::defaultTheme());
    EXPECT_EQ(editor.readingRows().size(), 4);
    // A theme stored elsewhere while the editor is open is not read again.
    CustomThemeLooks::black().save(defaults());
    EXPECT_EQ(editor.theme(), CustomThemeLooks::defaultTheme());

    // The edit builds on the theme held by the editor. The result is the default theme with the
    // dark flag set, and it overwrites the black look saved a moment ago.
    QTest::mouseClick(editor.darkSwitch(), Qt::LeftButton);
    TovelCustomTheme expected = CustomThemeLooks::defaultTheme();
    expected.prefersDark = true;
    EXPECT_EQ(storedTheme(), expected);
    // Storing the choice is enough: the theme manager applies what is stored.
    EXPECT_EQ(stored("TovelTheme"), "custom");
}

// A wrapped caption measured wider than it may grow once squeezed the preview over its caption.
TEST_F(CustomEditor, ItsRowsDoNotOverlapInTheSettingsWindowAtAnyWidth)
{
    set("TovelTheme", QStringLiteral("custom"));
    set("TovelSettingsPane", QStringLiteral("appearance"));
    TovelSettingsView view(defaults());
    // The window's own size, a larger one, and one that is low, where rows are most likely to be
    // squeezed.
    for (const QSize size : {TovelSettingsView::windowSize(), QSize(1200, 900), QSize(900, 500)}) {
        SCOPED_TRACE(size.width());
        view.resize(size);
        view.show();
        // Geometry is read below, so the layout has to finish its work for the new size first.
        settle();
        auto *editor = view.detail()->findChild<CustomThemeEditor *>();
        ASSERT_TRUE(editor);
        QList<QWidget *> rows;
        for (int i = 0; i < editor->layout()->count(); ++i) {
            // Spacers and nested layouts have no widget and are skipped.
            if (QWidget *row = editor->layout()->itemAt(i)->widget())
                rows << row;
        }
        // Guards the access to the first row and makes sure that the loop has neighbours to
        // compare.
        ASSERT_GT(rows.size(), 2);
        EXPECT_EQ(rows[0], static_cast<QWidget *>(editor->preview()));
        // QRect::bottom() is the last row of pixels inside the widget, so rows that merely touch
        // pass: one at 0 with height 40 has its bottom at 39, and the next may begin at 40.
        for (int i = 1; i < rows.size(); ++i)
            EXPECT_LT(rows[i - 1]->geometry().bottom(), rows[i]->geometry().top()) << i;
    }
}

} // namespace
