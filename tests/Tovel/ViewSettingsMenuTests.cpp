/*
 * Checks the View menu's rows through a menu fixture: their titles, whether they are enabled or
 * checked, and what triggering them does. The same zoom rows send signals for a selected canvas
 * and change the stored text size for a note. Preferences are the shared state: the tests write a
 * value and read the rows, or trigger a row and read the value, with no menu reopened in between.
 * Key presses at the end check that the shortcuts lead to the same actions.
 */
#include "Tovel/Menus/TextSizeStep.h"
#include "Tovel/Menus/ViewSettingsMenu.h"
#include "Tovel/Theme/TovelCaret.h"
#include "TovelCore/Url/AppSignals.h"

#include "MenuFixture.h"

#include <QMenu>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// The preference the text size rows read and write. When it is absent the size in effect is 15, so
// the tests tell "absent" and "15" apart.
const QString sizeKey = QStringLiteral("TovelEditorFontSize");

// Lists the values of the shown rows for one caret setting, in menu order. Row names have the form
// "caret.key.value", so section 2 of "caret.TovelCaretColour.toneB" is "toneB". The dot after the
// key keeps out a longer key with the same beginning, and the key itself must hold no dot or the
// sections would shift.
QStringList visibleRows(QMenu *menu, const QString &key)
{
    QStringList rows;
    for (QAction *row : menu->actions()) {
        if (row->objectName().startsWith(QStringLiteral("caret.") + key + QLatin1Char('.')) && row->isVisible())
            rows.append(row->objectName().section(QLatin1Char('.'), 2));
    }
    return rows;
}

// Works like visibleRows but also needs the check mark. It returns a list, not one value, so a
// setting with two marks or none fails the comparison instead of going unnoticed. A mark on a
// hidden row doesn't count.
QStringList checkedRows(QMenu *menu, const QString &key)
{
    QStringList rows;
    for (QAction *row : menu->actions()) {
        if (row->objectName().startsWith(QStringLiteral("caret.") + key + QLatin1Char('.')) && row->isVisible() && row->isChecked())
            rows.append(row->objectName().section(QLatin1Char('.'), 2));
    }
    return rows;
}

} // namespace

TEST(ViewSettingsMenu, WithACanvasTheZoomRowsZoomTheBoardAndLeaveTheTextSize)
{
    MenuFixture m;
    // The capital extension checks that a canvas is recognised whatever the case of its ending.
    m.open({QStringLiteral("Plan.md"), QStringLiteral("Board.CANVAS")});
    m.select(QStringLiteral("Board.CANVAS"));
    // The spy records only signals sent after it exists, so it comes before the first trigger.
    QSignalSpy zooms(&AppSignals::instance(), &AppSignals::tovelCanvasZoom);
    QStringList titles;
    for (const char *name : {"zoomIn", "zoomOut", "actualSize", "zoomToFit"}) {
        titles.append(m.title(name));
        EXPECT_TRUE(m.enabled(name)) << name;
        m.action(name)->trigger();
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Zoom In"), QStringLiteral("Zoom Out"), QStringLiteral("Actual Size"), QStringLiteral("Zoom to Fit")}));
    QStringList posted;
    for (const QList<QVariant> &call : zooms)
        posted.append(call.at(0).toString());
    EXPECT_EQ(posted, (QStringList{QStringLiteral("zoomIn"), QStringLiteral("zoomOut"), QStringLiteral("actualSize"), QStringLiteral("zoomToFit")}));
    // Zooming a board must not even create the text size entry.
    EXPECT_FALSE(m.prefs().contains(sizeKey));
}

TEST(ViewSettingsMenu, TextSizeStepsAlongTheLadderAndRowsAreEnabledOnlyWhenTheyChangeIt)
{
    MenuFixture m;
    m.open({QStringLiteral("Plan.md")});
    m.select(QStringLiteral("Plan.md"));
    EXPECT_EQ(m.title("zoomIn"), QStringLiteral("Bigger Text"));
    EXPECT_EQ(m.title("zoomOut"), QStringLiteral("Smaller Text"));
    EXPECT_EQ(m.title("actualSize"), QStringLiteral("Actual Text Size"));
    EXPECT_FALSE(m.enabled("zoomToFit"));
    // Start size, row, and the size it sets (absent: the row is disabled).
    const struct {
        double start;
        const char *row;
        // The rows step to the nearest rung above or below the start, which need not be a rung
        // itself: 12.5 goes up to 13 and down to 12, 40 goes down to 32 and 9 goes up to 11. At or
        // beyond an end, such as 32 upwards or 11 downwards, there is no result.
        std::optional<double> result;
    } cases[] = {
        {15, "zoomIn", 16},        {15, "zoomOut", 14},  {15, "actualSize", std::nullopt}, {18, "zoomIn", 20},
        {20, "zoomOut", 18},       {12.5, "zoomIn", 13}, {12.5, "zoomOut", 12},            {32, "zoomIn", std::nullopt},
        {40, "zoomIn", std::nullopt}, {40, "zoomOut", 32}, {11, "zoomOut", std::nullopt},  {9, "zoomIn", 11},
        {28, "actualSize", 15},
    };
    for (const auto &c : cases) {
        m.prefs().setValue(sizeKey, c.start);
        const std::string label = std::to_string(c.start) + " " + c.row;
        EXPECT_EQ(m.enabled(c.row), c.result.has_value()) << label;
        // Triggering a disabled action does nothing in Qt, so a case without a result must keep
        // its start size: 32 with zoomIn stays 32.
        m.action(c.row)->trigger();
        EXPECT_EQ(m.prefs().doubleValue(sizeKey), c.result.value_or(c.start)) << label;
    }
    // Without a stored size the editor is at 15.
    m.prefs().remove(sizeKey);
    // Actual size would set 15, which is already in effect, so the row has nothing to change.
    EXPECT_FALSE(m.enabled("actualSize"));
    // Fitting to the view has no counterpart for text, so it yields no size at all.
    EXPECT_EQ(TextSizeStep::next(CanvasZoomCommand::zoomToFit, 15), std::nullopt);
}

TEST(ViewSettingsMenu, WhatNeedsANoteOrAnEditableNote)
{
    MenuFixture m;
    m.open({QStringLiteral("Plan.md")});
    const char *alwaysOn[] = {"dimOtherSentences", "typewriterMode", "writingAids"};
    // The note is open as a tab but not selected, and these rows need a selected note.
    for (const char *name : {"zoomIn", "zoomOut", "actualSize", "zoomToFit", "toggleFocus", "foldSection", "unfoldSection", "unfoldAll", "writingGoal"})
        EXPECT_FALSE(m.enabled(name)) << name;
    for (const char *name : alwaysOn)
        EXPECT_TRUE(m.enabled(name)) << name;
    // The caret submenu is the first menu found below View, and it stays usable with no note
    // selected.
    EXPECT_TRUE(m.commands->menu(QStringLiteral("View"))->findChild<QMenu *>()->menuAction()->isEnabled());

    m.select(QStringLiteral("Plan.md"));
    // Reading mode turns off focus and folding, which need an editable note. The writing goal
    // needs just a note and stays on.
    m.store->setEditorMode(EditorViewMode::read);
    for (const char *name : {"toggleFocus", "foldSection", "unfoldSection", "unfoldAll"})
        EXPECT_FALSE(m.enabled(name)) << name;
    EXPECT_TRUE(m.enabled("writingGoal"));
    m.action("writingGoal")->trigger();
    // The row only raises the store's prompt for the selected note; no goal is set yet.
    EXPECT_EQ(m.store->writingGoalPrompt(), VaultStore::WritingGoalPrompt::note(QStringLiteral("Plan.md")));

    m.store->setEditorMode(EditorViewMode::source);
    EXPECT_TRUE(m.enabled("toggleFocus") && m.enabled("unfoldAll"));
    EXPECT_EQ(m.title("toggleFocus"), QStringLiteral("Focus"));
    // The title follows the store's focus state even when that changes without the menu.
    m.store->setIsFocusing(true);
    EXPECT_EQ(m.title("toggleFocus"), QStringLiteral("Leave Focus"));
}

TEST(ViewSettingsMenu, TogglesFollowTheirPreferencesFromAnywhere)
{
    MenuFixture m;
    const std::pair<const char *, const char *> toggles[] = {
        {"dimOtherSentences", "TovelFocusMode"}, {"typewriterMode", "TovelTypewriterMode"}, {"writingAids", "TovelWritingAids"}};
    for (const auto &[name, key] : toggles) {
        EXPECT_FALSE(m.action(name)->isChecked()) << name;
        // Each row goes round once: unchecked at the start, a trigger stores true and checks it,
        // then a write to the preference from elsewhere unchecks it again.
        m.action(name)->trigger();
        EXPECT_EQ(m.prefs().boolValue(QString::fromLatin1(key)), true) << name;
        EXPECT_TRUE(m.action(name)->isChecked()) << name;
        m.prefs().setValue(QString::fromLatin1(key), false); // as the settings window would
        EXPECT_FALSE(m.action(name)->isChecked()) << name;
    }
}

TEST(ViewSettingsMenu, CaretRowsMarkTheStoredChoice)
{
    MenuFixture m;
    QMenu *caret = m.commands->menu(QStringLiteral("View"))->findChild<QMenu *>();
    ASSERT_NE(caret, nullptr);
    EXPECT_EQ(caret->title(), QStringLiteral("Caret"));
    const QString colour = ViewSettingsMenu::colourKey;
    // Nothing is stored yet, so these four marks are the defaults: accent, bar, regular and
    // standard.
    EXPECT_EQ(checkedRows(caret, colour), QStringList{QStringLiteral("accent")});
    EXPECT_EQ(checkedRows(caret, ViewSettingsMenu::shapeKey), QStringList{QStringLiteral("bar")});
    EXPECT_EQ(checkedRows(caret, ViewSettingsMenu::weightKey), QStringList{QStringLiteral("regular")});
    EXPECT_EQ(checkedRows(caret, ViewSettingsMenu::blinkKey), QStringList{QStringLiteral("standard")});

    // Stored value, rows offered, row marked.
    const struct {
        // A stored value need not be the name of the marked row: "green" marks toneB and "violet"
        // marks accent, both among the usual six rows. Only "custom" brings a seventh row.
        const char *stored;
        int rows;
        const char *marked;
    } colours[] = {{"green", 6, "toneB"}, {"violet", 6, "accent"}, {"toneD", 6, "toneD"}, {"custom", 7, "custom"}};
    for (const auto &c : colours) {
        m.prefs().setValue(colour, QString::fromLatin1(c.stored));
        // The rows are read straight after the preference is written, so they have to follow the
        // change by themselves.
        EXPECT_EQ(visibleRows(caret, colour).size(), c.rows) << c.stored;
        EXPECT_EQ(checkedRows(caret, colour), QStringList{QString::fromLatin1(c.marked)}) << c.stored;
    }
    // The extra row comes after the six others. "custom" is the last case of the table, so it is
    // still stored here.
    EXPECT_EQ(visibleRows(caret, colour).last(), QStringLiteral("custom"));
    for (QAction *row : caret->actions()) {
        if (row->objectName() == QStringLiteral("caret.TovelCaretColour.toneB")) {
            // The row's text is compared with the colour's own label, so the menu and the caret
            // type must give the same name.
            EXPECT_EQ(row->text(), TovelCaret::Colour(TovelCaret::Colour::toneB).label());
        } else if (row->objectName() == QStringLiteral("caret.TovelCaretColour.ink")) {
            EXPECT_EQ(row->text(), QStringLiteral("Ink"));
        }
    }

    // A shape without a row leaves all shape rows unmarked, unlike the colour "violet", which
    // falls to accent.
    m.prefs().setValue(ViewSettingsMenu::shapeKey, QStringLiteral("triangle"));
    EXPECT_TRUE(checkedRows(caret, ViewSettingsMenu::shapeKey).isEmpty());
    // Choosing a row writes its raw value; leaving custom takes the custom row away.
    for (QAction *row : caret->actions()) {
        // Three settings are changed in one pass over the rows. The colour is still "custom" when
        // the loop starts, so triggering ink is the step that leaves it.
        if (row->objectName() == QStringLiteral("caret.TovelCaretShape.underline") || row->objectName() == QStringLiteral("caret.TovelCaretWeight.thick")
            || row->objectName() == QStringLiteral("caret.TovelCaretColour.ink"))
            row->trigger();
    }
    EXPECT_EQ(m.prefs().stringValue(ViewSettingsMenu::shapeKey), QStringLiteral("underline"));
    EXPECT_EQ(m.prefs().stringValue(ViewSettingsMenu::weightKey), QStringLiteral("thick"));
    EXPECT_EQ(m.prefs().stringValue(colour), QStringLiteral("ink"));
    EXPECT_EQ(visibleRows(caret, colour).size(), 6);
    EXPECT_EQ(checkedRows(caret, ViewSettingsMenu::shapeKey), QStringList{QStringLiteral("underline")});
}

TEST(ViewSettingsMenu, PunctuationShortcutsFireFromRealKeyPresses)
{
    MenuFixture m;
    m.open({QStringLiteral("Plan.md")});
    m.select(QStringLiteral("Plan.md"));
    // Window shortcuts in Qt fire only in the active window, so it is activated before the first
    // key press.
    m.activate();
    // A keyboard may report the key or the character Shift makes of it; both forms count.
    m.press(Qt::Key_BracketLeft, Qt::ControlModifier | Qt::AltModifier, QStringLiteral("["));
    m.press(Qt::Key_BracketRight, Qt::ControlModifier | Qt::AltModifier, QStringLiteral("]"));
    m.press(Qt::Key_BraceRight, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, QStringLiteral("}"));
    m.press(Qt::Key_BracketRight, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, QStringLiteral("]"));
    // Four presses give three different commands: the brace and the shifted bracket are two
    // reports of one shortcut, so unfold all arrives twice.
    EXPECT_EQ(m.editor->received, (QStringList{QStringLiteral("tovelFoldSection:"), QStringLiteral("tovelUnfoldSection:"),
                                               QStringLiteral("tovelUnfoldAll:"), QStringLiteral("tovelUnfoldAll:")}));
    EXPECT_EQ(ShortcutTable::text(m.action("unfoldAll")->shortcut()), QStringLiteral("Ctrl+Alt+Shift+]"));

    // No size is stored, so the first press steps from 15 to 16. The keypad's plus then gives 17,
    // minus goes back to 16 and Ctrl+0 returns to 15.
    m.press(Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("+"));
    EXPECT_EQ(m.prefs().doubleValue(sizeKey), 16);
    m.press(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, QStringLiteral("+"));
    EXPECT_EQ(m.prefs().doubleValue(sizeKey), 17);
    m.press(Qt::Key_Minus, Qt::ControlModifier, QStringLiteral("-"));
    EXPECT_EQ(m.prefs().doubleValue(sizeKey), 16);
    m.press(Qt::Key_0, Qt::ControlModifier, QStringLiteral("0"));
    EXPECT_EQ(m.prefs().doubleValue(sizeKey), 15);

    // With the focus outside any editor the fold commands reach nobody.
    m.editor->received.clear();
    // The earlier four commands were cleared above, so anything received now could only come from
    // the trigger below.
    m.window.menuBar()->setFocus();
    m.action("foldSection")->trigger();
    EXPECT_TRUE(m.editor->received.isEmpty());
}
