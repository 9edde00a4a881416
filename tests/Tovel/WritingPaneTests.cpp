/*
 * Exercises the writing pane of the settings, its writing aids section and the sheet that section
 * opens, against the defaults store shared with the fixture. Tests go both ways: they operate a
 * control and read the stored key, or write a key as another part of the app would and check that
 * the open control follows. The fixture clears the keys around each test, because many
 * expectations depend on a key being absent and not merely equal to its default.
 */
#include "SettingsFixture.h"

#include "Tovel/Settings/SettingsForm.h"
#include "Tovel/Settings/SettingsStepperRow.h"
#include "Tovel/Settings/TovelSettingsView.h"
#include "Tovel/Settings/WritingAidsSection.h"
#include "Tovel/Settings/WritingAidsSheet.h"
#include "Tovel/Settings/WritingPane.h"
#include "TovelEditorKit/WritingAidsAcknowledgements.h"
#include "TovelEditorKit/WritingAidsCategoryToggle.h"
#include "TovelEditorKit/WritingAidsIgnoredWords.h"
#include "TovelEditorKit/WritingAidsLegend.h"
#include "TovelEditorKit/WritingAidsPatternsEditor.h"
#include "TovelEditorKit/WritingAidsSettings.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

namespace {

// The pane's own keys and those of the writing aids, absent at the start and end of each test.
class WritingSettings : public SettingsTest {
protected:
    // The base class goes first here and last in TearDown, so clear() runs while the base's set-up
    // is in place.
    void SetUp() override
    {
        SettingsTest::SetUp();
        clear();
    }

    void TearDown() override
    {
        clear();
        SettingsTest::TearDown();
    }

private:
    // Removes the pane's keys by name and the writing aids' keys by prefix. The prefix also
    // matches the master key "TovelWritingAids" itself, along with longer ones such as
    // "TovelWritingAids.rhythm".
    static void clear()
    {
        for (const char *key : paneKeys)
            defaults().remove(QString::fromLatin1(key));
        for (const QString &key : defaults().keys()) {
            if (key.startsWith(QLatin1String("TovelWritingAids")))
                defaults().remove(key);
        }
    }

protected:
    // These are the keys of the 14 switches plus the autosave delay and the reading speed. The
    // defaults test also goes through the list to show that opening the pane stores none of them,
    // so a new pane key belongs here as well.
    static constexpr const char *paneKeys[] = {
        "TovelSpellCheck",        "TovelSmartPunctuation", "TovelOpenInReadingMode", "TovelShowMarkdownSyntax",
        "TovelShowPropertiesCard", "TovelShowFormattingBar", "TovelFormatBar",        "TovelAutoPair",
        "TovelVimKeys",           "TovelAutosaveDelay",    "TovelFocusMode",         "TovelTypewriterMode",
        "TovelFocusDimSentence",  "TovelFocusTypewriter",  "TovelReadingSpeed",      "TovelShortcutsUseQWERTYKeyPositions"};
};

// Tests pair row i of the table with switch i of the pane, so the order of the rows matters as
// much as their content.
struct SwitchRow {
    const char *label;
    const char *key;
    bool fallback;
};

// The pane's switches in the order shown, with their keys and what they show with nothing stored.
const SwitchRow switchRows[] = {
    {"Dim other sentences", "TovelFocusMode", false},
    {"Typewriter scrolling", "TovelTypewriterMode", false},
    {"Focus dims other sentences", "TovelFocusDimSentence", true},
    {"Focus keeps the line in the middle", "TovelFocusTypewriter", false},
    {"Check spelling while typing", "TovelSpellCheck", true},
    {"Smart quotes and dashes", "TovelSmartPunctuation", true},
    {"Open notes in reading mode", "TovelOpenInReadingMode", false},
    {"Show markdown syntax while editing", "TovelShowMarkdownSyntax", false},
    {"Show the properties card", "TovelShowPropertiesCard", true},
    {"Formatting bar along the bottom of the editor", "TovelShowFormattingBar", true},
    {"Formatting bar when text is selected", "TovelFormatBar", false},
    {"Pair marks and brackets as you type", "TovelAutoPair", true},
    {"Vim key bindings", "TovelVimKeys", false},
    {"Shortcuts use QWERTY key positions", "TovelShortcutsUseQWERTYKeyPositions", false},
};

QStringList sectionTitles(const SettingsGroupedForm &form)
{
    QStringList titles;
    for (SettingsSection *section : form.sections())
        titles << section->title();
    return titles;
}

// Searches all descendants, not just direct children, and needs the whole text to match. It does
// not ask whether the label is visible.
bool showsLabel(const QWidget &widget, const QString &text)
{
    for (QLabel *label : widget.findChildren<QLabel *>()) {
        if (label->text() == text)
            return true;
    }
    return false;
}

TEST_F(WritingSettings, WithNothingStoredThePaneShowsTheDefaults)
{
    WritingPane pane(defaults());
    pane.resize(620, 560);
    pane.show();
    EXPECT_EQ(sectionTitles(pane), QStringList({"While you write", "Editor", "Keyboard", "Saving", "Writing Aids"}));
    // Stops the test if the counts differ, since the loop below indexes the pane's list by the
    // table's size.
    ASSERT_EQ(pane.switches().size(), qsizetype(std::size(switchRows)));
    for (size_t i = 0; i < std::size(switchRows); ++i) {
        SCOPED_TRACE(switchRows[i].label);
        EXPECT_EQ(pane.switches()[int(i)]->text(), switchRows[i].label);
        EXPECT_EQ(pane.switches()[int(i)]->isChecked(), switchRows[i].fallback);
    }
    EXPECT_EQ(pane.readingSpeed()->text(), "Reading speed: 238 words a minute");
    EXPECT_EQ(pane.autosavePicker()->currentText(), "Half a second");
    EXPECT_TRUE(showsLabel(pane, "Tovel never overwrites a note that changed on disk, and keeps a version each time "
                                 "you save."));
    // Shortcut texts are the desktop's notation of the app's own shortcuts.
    EXPECT_TRUE(showsLabel(pane, "Off: a shortcut follows the letter your keyboard layout types, so Ctrl+Z is the key "
                                 "marked Z. On: it uses the key where that letter sits on a US keyboard, whatever "
                                 "layout is selected."));
    EXPECT_EQ(pane.switchNamed("Focus dims other sentences")->toolTip(),
              "While in Focus (View > Focus, Meta+Ctrl+F) the page is dimmed around the sentence you are in.");
    EXPECT_TRUE(pane.switchNamed("Vim key bindings")->toolTip().endsWith("The usual shortcuts keep working in every mode."));
    EXPECT_TRUE(pane.switchNamed("Check spelling while typing")->toolTip().isEmpty());
    // Showing the pane writes nothing.
    for (const char *key : paneKeys)
        EXPECT_FALSE(stored(key).isValid()) << key;
}

TEST_F(WritingSettings, EachSwitchStoresItsKeyAndFollowsChangesMadeElsewhere)
{
    WritingPane pane(defaults());
    pane.show();
    for (size_t i = 0; i < std::size(switchRows); ++i) {
        const SwitchRow &row = switchRows[i];
        SCOPED_TRACE(row.label);
        SettingsSwitch *control = pane.switches()[int(i)];
        click(control);
        // Nothing is stored yet, so the first click flips the default: "Vim key bindings" goes
        // from false to a stored true, "Check spelling while typing" from true to a stored false.
        EXPECT_EQ(stored(row.key), QVariant(!row.fallback));
        // The View menu and the editor write the same keys.
        set(row.key, row.fallback);
        // Writing the default back differs from what the click left, so the switch has to move
        // again without the pane being rebuilt.
        EXPECT_EQ(control->isChecked(), row.fallback);
    }
}

TEST_F(WritingSettings, TheReadingSpeedIsShownAsStoredAndStoredClamped)
{
    // An invalid QVariant stands for nothing stored. One step is 10 words, so the default 238
    // becomes 248 or 228. A value outside 60 to 1000 steps to the nearest end instead: 1500 goes
    // down to 1000, not 1490, and 45 goes up to 60, not 55.
    const struct {
        const char *name;
        QVariant stored;
        bool canRaise, canLower;
        int direction;
        int after;
    } cases[] = {
        {"default up", QVariant(), true, true, 1, 248},
        {"default down", QVariant(), true, true, -1, 228},
        {"at the top", 1000, false, true, 1, 1000},
        {"at the bottom", 60, true, false, -1, 60},
        {"above the range comes down into it", 1500, false, true, -1, 1000},
        {"zero steps up to the slowest", 0, true, false, 1, 60},
        {"below the range steps up into it", 45, true, false, 1, 60},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        defaults().setValue(QStringLiteral("TovelReadingSpeed"), c.stored);
        WritingPane pane(defaults());
        pane.show();
        SettingsStepperRow *stepper = pane.readingSpeed();
        // The stored number is shown as it is, even out of range: 1500 reads as 1500 until a step
        // is taken.
        const int shown = c.stored.isValid() ? c.stored.toInt() : 238;
        EXPECT_EQ(stepper->text(), QStringLiteral("Reading speed: %1 words a minute").arg(shown));
        // Opening the pane must not write: a missing value stays missing and an out of range one
        // is not corrected.
        EXPECT_EQ(stored("TovelReadingSpeed"), c.stored);
        EXPECT_EQ(stepper->increaseButton()->isEnabled(), c.canRaise);
        EXPECT_EQ(stepper->decreaseButton()->isEnabled(), c.canLower);
        // In the "at the top" and "at the bottom" rows this clicks a disabled button, which has to
        // leave the value as it was.
        click(c.direction > 0 ? stepper->increaseButton() : stepper->decreaseButton());
        // Where the step changes nothing, the value stored at the start is expected back;
        // otherwise the new number is, which also covers the rows that began with nothing stored.
        EXPECT_EQ(stored("TovelReadingSpeed"), c.stored.isValid() && c.after == shown ? c.stored : QVariant(c.after));
        EXPECT_EQ(stepper->text(), QStringLiteral("Reading speed: %1 words a minute").arg(c.after));
    }

    // Whatever is handed back is stored within the range, a speed of zero or less as the default.
    const std::pair<int, int> handedBack[] = {{0, 238}, {-20, 238}, {1, 60}, {59, 60}, {60, 60}, {1000, 1000}, {1001, 1000}};
    for (const auto &[value, kept] : handedBack) {
        // Called without a pane, so this tests the range rule apart from the buttons. 1 is
        // positive and is raised to 60, while 0 is replaced by 238.
        WritingPane::storeReadingSpeed(defaults(), value);
        EXPECT_EQ(stored("TovelReadingSpeed"), QVariant(kept)) << value;
    }

    // A speed written elsewhere shows at once.
    WritingPane pane(defaults());
    set("TovelReadingSpeed", 300);
    EXPECT_EQ(pane.readingSpeed()->text(), "Reading speed: 300 words a minute");
}

TEST_F(WritingSettings, TheAutosavePickerStoresItsThreeDelaysAndLeavesOthersAlone)
{
    {
        // The inner scope destroys this pane before 1.5 is stored below, so the next pane meets
        // that value when it is built.
        WritingPane pane(defaults());
        pane.show();
        QComboBox *picker = pane.autosavePicker();
        EXPECT_EQ(picker->count(), 3);
        // The picker starts at the middle entry, half a second. Up reaches the first entry, 0.0,
        // and the two Downs pass the middle again and end at the last, 2.0.
        QTest::keyClick(picker, Qt::Key_Up);
        EXPECT_EQ(picker->currentText(), "Immediately");
        EXPECT_EQ(stored("TovelAutosaveDelay"), QVariant(0.0));
        QTest::keyClick(picker, Qt::Key_Down);
        QTest::keyClick(picker, Qt::Key_Down);
        EXPECT_EQ(stored("TovelAutosaveDelay"), QVariant(2.0));
    }
    set("TovelAutosaveDelay", 1.5);
    WritingPane pane(defaults());
    pane.show();
    // 1.5 matches none of the three entries, so nothing is selected. The check after it shows that
    // the odd value is kept and not replaced by the nearest choice.
    EXPECT_EQ(pane.autosavePicker()->currentIndex(), -1);
    EXPECT_EQ(stored("TovelAutosaveDelay"), QVariant(1.5));
    set("TovelAutosaveDelay", 2.0);
    EXPECT_EQ(pane.autosavePicker()->currentText(), "Two seconds");
}

TEST_F(WritingSettings, TheSectionSwitchesTheAidsAndOpensTheSheet)
{
    WritingPane pane(defaults());
    pane.resize(620, 560);
    pane.show();
    WritingAidsSection *section = pane.writingAids();
    EXPECT_FALSE(section->enabledSwitch()->isChecked());
    EXPECT_EQ(section->enabledSwitch()->text(), "Show writing aids while editing");
    EXPECT_EQ(section->caption()->text(), "On your computer, no network, no AI, never saved to your file. Also in "
                                          "View, or Ctrl+Alt+Shift+D.");
    EXPECT_EQ(section->detailsButton()->text(), "Writing Aids...");
    EXPECT_TRUE(showsLabel(*section, "What to mark, your patterns and ignored words"));

    click(section->enabledSwitch());
    EXPECT_EQ(stored("TovelWritingAids"), QVariant(true));
    set("TovelWritingAids", false);
    EXPECT_FALSE(section->enabledSwitch()->isChecked());

    EXPECT_FALSE(section->showsDetails());
    click(section->detailsButton());
    ASSERT_TRUE(section->showsDetails());
    // A QPointer turns null when its object is deleted, so the check after Return proves that the
    // sheet is destroyed and not just hidden.
    QPointer<WritingAidsSheet> sheet = section->sheet();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    // A window-modal dialog blocks the window it belongs to, so its parent has to be the pane's
    // top-level window.
    EXPECT_EQ(sheet->parentWidget(), pane.window());
    EXPECT_EQ(sheet->size(), QSize(600, 560));
    // Equal minimum and maximum sizes mean the user cannot resize the sheet.
    EXPECT_EQ(sheet->minimumSize(), sheet->maximumSize());
    EXPECT_EQ(sectionTitles(*sheet->form()),
              QStringList({"Writing Aids", "What to mark", "Your patterns", "Always ignored", "Word lists"}));
    // A maximum above zero means the form is taller than the sheet and can be scrolled.
    EXPECT_GT(sheet->form()->verticalScrollBar()->maximum(), 0);

    // Return is "Done".
    QTest::keyClick(sheet->ignoredWords(), Qt::Key_Return);
    settle();
    EXPECT_FALSE(sheet);
    EXPECT_FALSE(section->showsDetails());
}

TEST_F(WritingSettings, TheSheetFollowsTheMasterSwitchWhileOpen)
{
    WritingAidsSheet sheet(defaults());
    sheet.show();
    // Reads the controls anew at each call, so the same check serves before and after the master
    // switch changes. The first category toggle is read besides the widget that categories()
    // returns.
    const auto offRowsEnabled = [&sheet] {
        return QList<bool>{sheet.rhythmSwitch()->isEnabled(), sheet.quotesSwitch()->isEnabled(),
                           sheet.categories()->isEnabled(), sheet.toggles().first()->control()->isEnabled()};
    };
    EXPECT_EQ(offRowsEnabled(), QList<bool>({false, false, false, false}));
    EXPECT_TRUE(sheet.note()->isVisible());
    EXPECT_EQ(sheet.note()->text(), "Writing aids are off. Turn them on in Writing.");
    // The legend, the patterns, the ignored words and the acknowledgements stay usable while the
    // aids are off. The list's type is spelled out because the pointers are of different classes.
    for (QWidget *usable : std::initializer_list<QWidget *>{sheet.legend(), sheet.patterns()->editor(),
                                                            sheet.ignoredWords(), sheet.acknowledgementsButton()})
        EXPECT_TRUE(usable->isEnabled());

    // The View menu switches them on.
    WritingAidsSettings::tovel().alwaysIgnore(QStringLiteral("Basically"), defaults());
    set("TovelWritingAids", true);
    EXPECT_EQ(offRowsEnabled(), QList<bool>({true, true, true, true}));
    EXPECT_FALSE(sheet.note()->isVisible());
    // The word was added as "Basically" after the sheet opened; it appears without reopening, in
    // lower case.
    EXPECT_EQ(sheet.ignoredWords()->words(), QStringList({"basically"}));

    click(sheet.rhythmSwitch());
    click(sheet.quotesSwitch());
    EXPECT_EQ(stored("TovelWritingAids.rhythm"), QVariant(true));
    EXPECT_EQ(stored("TovelWritingAids.includeQuotes"), QVariant(true));
    QList<WritingAidCategory> rows;
    for (WritingAidsCategoryToggle *toggle : sheet.toggles())
        rows << toggle->category();
    // The toggles must follow the order of the settings list, which the index used next relies on.
    EXPECT_EQ(rows, WritingAidCategories::settings());
    click(sheet.toggles()[1]->control());
    EXPECT_EQ(stored("TovelWritingAids.hedge"), QVariant(true));
    QTest::keyClicks(sheet.patterns()->editor(), "mine");
    EXPECT_EQ(stored("TovelWritingAids.customPatterns"), "mine");

    click(sheet.acknowledgementsButton());
    // The panel comes from a static accessor and not from the sheet, so the test checks that it
    // exists before using it and closes it itself.
    ASSERT_TRUE(WritingAidsAcknowledgements::panel());
    EXPECT_TRUE(WritingAidsAcknowledgements::panel()->isVisible());
    WritingAidsAcknowledgements::panel()->close();

    // Read on both sides of the click on Done, to show that closing the sheet leaves the master
    // switch alone.
    EXPECT_EQ(stored("TovelWritingAids"), QVariant(true));
    click(sheet.doneButton());
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(stored("TovelWritingAids"), QVariant(true));
}

TEST_F(WritingSettings, TheSettingsWindowShowsTheWritingPane)
{
    set("TovelSettingsPane", QStringLiteral("writing"));
    TovelSettingsView view(defaults());
    view.resize(TovelSettingsView::windowSize());
    view.show();
    // The pane's key was stored before the view was built, and the view must open on it. The cast
    // gives null for a pane of another class.
    EXPECT_TRUE(qobject_cast<WritingPane *>(view.detail()));
    EXPECT_EQ(view.title()->text(), "Writing");
}

} // namespace

