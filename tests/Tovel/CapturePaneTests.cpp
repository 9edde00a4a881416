/*
 * Drives the capture settings pane through clicks and key presses on its widgets, then checks the
 * stored preferences, the texts shown and the calls that reach a fake hot-key backend. Pane and
 * quick-capture controller work on the same preferences, so a change made in the pane can be
 * followed through to the controller's registration. Building a pane registers nothing, and tests
 * that need a live key call registerGlobalHotKey() before making the pane. Expected dates all
 * derive from one fixed moment, 2 March 2026 at 09:05.
 */
#include "SettingsFixture.h"
#include "ShellTestSupport.h"

#include "Tovel/QuickCaptureController.h"
#include "Tovel/Settings/CapturePane.h"
#include "Tovel/Settings/ShortcutRecorderField.h"
#include "TovelCore/Daily/DailyNote.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeZone>

namespace {

// Cleared before and after each test, so a value stored by one cannot reach the next. A key that
// the pane starts to write belongs here too, or the fresh-install test would not notice it.
const char *const captureKeys[] = {"TovelDailyNoteFolder", "TovelDailyNoteFormat", "TovelGlobalCapture",
                                   "TovelCaptureShortcut", "TovelCaptureFormat"};

// The capture pane over the standard preferences, with the shell's registered daily-notes folder,
// a quick-capture controller on a fake key backend, and previews drawn for a fixed moment.
class CapturePane_ : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        clearCaptureKeys();
        // What the application registers at launch, before any window.
        defaults().registerDefaults({{DailyNote::folderKey, DailyNote::defaultFolder}});
    }
    void TearDown() override
    {
        clearCaptureKeys();
        SettingsTest::TearDown();
    }
    static void clearCaptureKeys()
    {
        for (const char *key : captureKeys)
            defaults().remove(QString::fromLatin1(key));
    }

    // Values the pane should start from must be stored before this call. The pane points at the
    // fixture's controller, so it must not outlive the fixture.
    std::unique_ptr<CapturePane> pane()
    {
        auto made = std::make_unique<CapturePane>(defaults(), &controller);
        // The clock can be replaced only once the pane exists, so the previews are drawn again
        // afterwards; otherwise they could show the day of the run.
        made->now = [] { return QDateTime(QDate(2026, 3, 2), QTime(9, 5), QTimeZone::systemTimeZone()); };
        made->refreshPreviews();
        made->show();
        return made;
    }

    // Declared before the controller, which takes it in its initialiser: members are built in this
    // order and destroyed in reverse.
    CountingHotKey hotKey;
    QuickCaptureController controller{defaults(), hotKey};
};

TEST_F(CapturePane_, AFreshInstallShowsTheDefaultsAndRegistersNothing)
{
    const auto p = pane();
    EXPECT_EQ(p->dailyNoteFolder()->text(), "Daily");
    EXPECT_EQ(p->dailyNoteFolder()->toolTip(), "Leave empty to keep daily notes in the vault root.");
    EXPECT_EQ(p->fileNameFormat()->currentText(), "2026-03-02");
    EXPECT_EQ(p->fileNameFormat()->currentData().toString(), "yyyy-MM-dd");
    EXPECT_EQ(p->fileNameFormat()->count(), 6);
    EXPECT_EQ(p->fileNameFormat()->itemText(2), "2 March 2026");
    EXPECT_EQ(p->today()->text(), "Today: 2026-03-02");
    EXPECT_TRUE(p->globalCapture()->isChecked());
    EXPECT_EQ(p->shortcut()->recordButton()->text(), "Meta+Ctrl+Alt+Space");
    EXPECT_TRUE(p->shortcut()->recordButton()->isEnabled());
    EXPECT_EQ(p->lineFormat()->text(), "- {{time}} {{text}}");
    EXPECT_EQ(p->lineFormat()->toolTip(), "Tokens: {{text}} {{time}} {{date}} {{title}}");
    bool captioned = false;
    for (QLabel *label : p->findChildren<QLabel *>())
        captioned |= label->text() == "Captures go to the end of today's daily note.";
    EXPECT_TRUE(captioned);
    EXPECT_EQ(hotKey.registrations + hotKey.unregistrations, 0);
    for (const char *key : captureKeys)
        EXPECT_FALSE(defaults().contains(QString::fromLatin1(key))) << key;
}

TEST_F(CapturePane_, AFormatOfTheUsersOwnLeadsThePickerWithSlashesAsHyphens)
{
    set("TovelDailyNoteFormat", "yyyy/MM/dd");
    set("TovelDailyNoteFolder", "Journal");
    const auto p = pane();
    // The stored pattern is not among the six presets, so it is added in front of them, 6 + 1 = 7.
    // Its title 2026/03/02 becomes 2026-03-02, the same text as the first preset's, and the item
    // data alone tells the two apart.
    EXPECT_EQ(p->fileNameFormat()->count(), 7);
    EXPECT_EQ(p->fileNameFormat()->itemData(0).toString(), "yyyy/MM/dd");
    EXPECT_EQ(p->fileNameFormat()->itemText(0), "2026-03-02");
    EXPECT_EQ(p->fileNameFormat()->currentIndex(), 0);
    EXPECT_EQ(p->today()->text(), "Today: 2026-03-02");

    // Picking a preset writes its pattern, and the title follows.
    p->fileNameFormat()->setFocus();
    QTest::keyClick(p->fileNameFormat(), Qt::Key_Down);
    EXPECT_EQ(stored("TovelDailyNoteFormat"), QVariant(QString("yyyy-MM-dd")));
    EXPECT_EQ(p->today()->text(), "Today: 2026-03-02");
    QTest::keyClick(p->fileNameFormat(), Qt::Key_Down);
    EXPECT_EQ(stored("TovelDailyNoteFormat"), QVariant(QString("yyyy-MM-dd EEEE")));
    EXPECT_EQ(p->today()->text(), "Today: 2026-03-02 Monday");
    // Once a preset is stored, the added entry is gone and the six presets remain.
    EXPECT_EQ(p->fileNameFormat()->count(), 6);
}

TEST_F(CapturePane_, TheGlobalSwitchUnregistersAndRegistersAtOnce)
{
    controller.registerGlobalHotKey();
    ASSERT_EQ(hotKey.registrations, 1);
    const auto p = pane();
    click(p->globalCapture());
    EXPECT_EQ(stored("TovelGlobalCapture"), QVariant(false));
    EXPECT_EQ(hotKey.unregistrations, 1);
    EXPECT_FALSE(controller.hotKey());
    EXPECT_FALSE(p->shortcut()->recordButton()->isEnabled());

    click(p->globalCapture());
    EXPECT_EQ(stored("TovelGlobalCapture"), QVariant(true));
    EXPECT_EQ(hotKey.registrations, 2);
    EXPECT_TRUE(controller.hotKey());
    // No shortcut is stored, so switching on again registers the default combination.
    EXPECT_EQ(hotKey.granted.last(), QKeyCombination(Qt::MetaModifier | Qt::ControlModifier | Qt::AltModifier, Qt::Key_Space));
    EXPECT_TRUE(p->shortcut()->recordButton()->isEnabled());
}

TEST_F(CapturePane_, ARecordedCombinationReplacesTheRegisteredKey)
{
    controller.registerGlobalHotKey();
    const auto p = pane();
    QTest::mouseClick(p->shortcut()->recordButton(), Qt::LeftButton);
    // The key is sent to the line format field, not to the recorder, to show that recording
    // catches it even when another widget is the target.
    QTest::keyClick(p->lineFormat(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(stored("TovelCaptureShortcut"), QVariant(QString("12:40")));
    // A replacement is one unregistration and one registration, on top of the one made at the
    // start.
    EXPECT_EQ(hotKey.unregistrations, 1);
    EXPECT_EQ(hotKey.registrations, 2);
    EXPECT_EQ(hotKey.granted.last(), QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_K));
    EXPECT_EQ(p->shortcut()->recordButton()->text(), "Ctrl+Shift+K");
    // The key press went to the recorder, not into the field.
    EXPECT_EQ(p->lineFormat()->text(), "- {{time}} {{text}}");
}

TEST_F(CapturePane_, TextFieldsStoreWhatIsTyped)
{
    const auto p = pane();
    p->dailyNoteFolder()->selectAll();
    QTest::keyClick(p->dailyNoteFolder(), Qt::Key_Backspace);
    // An emptied field is stored as an empty string, not removed, because empty has a meaning of
    // its own: the field's tooltip says it puts daily notes in the vault root.
    EXPECT_EQ(stored("TovelDailyNoteFolder"), QVariant(QString()));
    EXPECT_EQ(p->today()->text(), "Today: 2026-03-02");
    QTest::keyClicks(p->lineFormat(), " ({{title}})");
    EXPECT_EQ(stored("TovelCaptureFormat"), QVariant(QString("- {{time}} {{text}} ({{title}})")));
}

} // namespace
