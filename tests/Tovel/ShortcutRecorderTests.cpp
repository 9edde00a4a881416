/*
 * Checks how a key press becomes the capture shortcut, first as a plain decision and then through
 * the recorder widget. ShortcutRecording::outcome() sorts a key and its modifiers into record,
 * cancel, ignore or needsModifier; ShortcutRecorderField acts on that while it records and passes
 * an accepted combination to the setter it was given. During a recording it also takes keys sent
 * to other widgets, so ending one has to give the keyboard back, and several tests type into
 * another field to prove that it does. Recorder supplies the window, the value and a competing
 * shortcut.
 */
#include "SettingsFixture.h"

#include "Tovel/QuickCaptureController.h"
#include "Tovel/Settings/ShortcutRecorderField.h"
#include "Tovel/Settings/ShortcutRecording.h"
#include "Tovel/Settings/TovelSettingsView.h"
#include "Tovel/TovelSettingsWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

using Kind = ShortcutRecording::Kind;
using M = CaptureShortcut::Modifiers;

// Zero is a real key code here, so it cannot double as a mark for "no key".
constexpr quint16 keyA = 0;
constexpr quint16 keyK = 40;
constexpr quint16 space = CaptureShortcut::spaceKeyCode;
constexpr quint16 escape = CaptureShortcut::escapeKeyCode;

TEST(ShortcutRecording, OutcomeOfOneKeyPress)
{
    // Escape cancels alone or with Shift, but with Control or Command it is recorded like another
    // key. Codes from 54 to 63 are modifier keys and are ignored whatever is held: 54 with Command
    // records nothing, while 64 with Control is recorded.
    const struct {
        const char *what;
        quint16 keyCode;
        // Foreign bits are masked off before the modifier check. Command | 0x100 | 0x40 is
        // recorded as Command alone, and 0x100 by itself counts as no modifier and is refused.
        int flags;
        Kind kind;
        // Compared only when the kind is record; for the other kinds the outcome must hold no
        // shortcut.
        int recordedFlags;
    } cases[] = {
        {"plain letter", keyA, 0, Kind::needsModifier, 0},
        {"letter with Shift only", keyA, M::shift, Kind::needsModifier, 0},
        {"Control-Option-K", keyK, M::control | M::option, Kind::record, M::control | M::option},
        {"Escape alone", escape, 0, Kind::cancel, 0},
        {"Shift-Escape", escape, M::shift, Kind::cancel, 0},
        {"Option-Command-Escape", escape, M::option | M::command, Kind::record, M::option | M::command},
        {"Control-Escape", escape, M::control, Kind::record, M::control},
        {"Command-Space", space, M::command, Kind::record, M::command},
        {"Shift-Command-Space", space, M::shift | M::command, Kind::record, M::shift | M::command},
        {"other flags are dropped", keyA, M::command | 0x100 | 0x40, Kind::record, M::command},
        {"flags that are not modifiers alone", keyA, 0x100, Kind::needsModifier, 0},
        {"first modifier key", 54, M::command, Kind::ignore, 0},
        {"Shift key", 56, M::shift, Kind::ignore, 0},
        {"last modifier key", 63, 0, Kind::ignore, 0},
        {"just past the modifier keys", 64, M::control, Kind::record, M::control},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const ShortcutRecording outcome = ShortcutRecording::outcome(c.keyCode, M{c.flags});
        EXPECT_EQ(outcome.kind, c.kind);
        if (c.kind == Kind::record)
            EXPECT_EQ(outcome.shortcut, CaptureShortcut(c.keyCode, M{c.recordedFlags}));
        else
            EXPECT_FALSE(outcome.shortcut);
    }
}

TEST(ShortcutRecording, KeyPressesReadThroughTheKeyMapping)
{
    // Qt's Ctrl stands for Command, Meta for Control and Alt for Option, so the two sides of a row
    // name the same keys differently. F20 is ignored even with Ctrl held, because it has no key
    // code to record.
    const struct {
        const char *what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        ShortcutRecording outcome;
    } cases[] = {
        {"Meta+Alt+K is Control-Option-K", Qt::Key_K, Qt::MetaModifier | Qt::AltModifier,
         {Kind::record, CaptureShortcut(keyK, M{M::control | M::option})}},
        {"Ctrl+Alt+Escape is Option-Command-Escape", Qt::Key_Escape, Qt::ControlModifier | Qt::AltModifier,
         {Kind::record, CaptureShortcut(escape, M{M::option | M::command})}},
        {"Ctrl+Space is Command-Space", Qt::Key_Space, Qt::ControlModifier,
         {Kind::record, CaptureShortcut(space, M{M::command})}},
        {"keypad flag dropped", Qt::Key_Space, Qt::ControlModifier | Qt::KeypadModifier,
         {Kind::record, CaptureShortcut(space, M{M::command})}},
        {"Shift+Escape", Qt::Key_Escape, Qt::ShiftModifier, {Kind::cancel, std::nullopt}},
        {"Shift+A", Qt::Key_A, Qt::ShiftModifier, {Kind::needsModifier, std::nullopt}},
        {"a key with no key code", Qt::Key_F20, Qt::ControlModifier, {Kind::ignore, std::nullopt}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ShortcutRecording::outcome(c.key, c.modifiers), c.outcome);
    }
    // With Ctrl and Alt held a letter would be recorded, so an ignore here can only come from the
    // key itself.
    for (Qt::Key key : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Meta, Qt::Key_Alt, Qt::Key_CapsLock, Qt::Key_Super_L,
                        Qt::Key_Super_R, Qt::Key_AltGr}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(ShortcutRecording::outcome(key, Qt::ControlModifier | Qt::AltModifier).kind, Kind::ignore);
    }
}

// A recorder bound to a plain value, in a window beside a field that stands for the rest of the
// application, which has a shortcut of its own on Ctrl+Space.
struct Recorder {
    // Members are initialised in the order they are declared, so the value, the counter and the
    // window exist before the field that uses them is built.
    CaptureShortcut value = CaptureShortcut::defaultShortcut;
    int writes = 0;
    // Owns the child widgets, so the raw pointers below need no delete. It is destroyed before
    // value and writes, which the field's callbacks refer to.
    QWidget window;
    QLineEdit *elsewhere = new QLineEdit(&window);
    ShortcutRecorderField *field =
        new ShortcutRecorderField({[this] { return value; },
                                   [this](const CaptureShortcut &shortcut) {
                                       // The refresh after the write lets the button show the new
                                       // value. A test that assigns value directly has to call
                                       // refresh() itself if it depends on what the field shows.
                                       // Both callbacks capture this, so a Recorder must stay
                                       // where it was built.
                                       value = shortcut;
                                       ++writes;
                                       field->refresh();
                                   }},
                                  true, &window);
    int shortcutFired = 0;

    Recorder()
    {
        auto *stack = new QVBoxLayout(&window);
        stack->addWidget(elsewhere);
        stack->addWidget(field);
        auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Space), &window);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, [this] { ++shortcutFired; });
        window.show();
        window.activateWindow();
        // A window shortcut fires only in the active window, so activation is awaited. The result
        // is not checked, hence the attribute.
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&window);
        // Gives the focus to the other field, so that a key the recorder lets through shows up
        // there as text.
        elsewhere->setFocus();
    }
    // Sends the key to the other field and not to the recorder, which therefore has to catch input
    // meant for a different widget.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(elsewhere, key, modifiers); }
    void startRecording() { QTest::mouseClick(field->recordButton(), Qt::LeftButton); }
    // A hidden label counts as no message, whatever text it may still hold.
    QString message() const { return field->message()->isVisibleTo(&window) ? field->message()->text() : QString(); }
};

const QString refusal = QStringLiteral("That needs Meta, Alt or Ctrl with it.");

using ShortcutRecorder = SettingsTest;

TEST_F(ShortcutRecorder, RefusesWithoutAModifierUntilACombinationComes)
{
    Recorder r;
    EXPECT_EQ(r.field->recordButton()->text(), QuickCaptureController::text(CaptureShortcut::defaultShortcut));
    r.startRecording();
    EXPECT_TRUE(r.field->isRecording());
    EXPECT_EQ(r.field->recordButton()->text(), QString::fromUtf8("Press a key\u2026"));
    r.press(Qt::Key_A);
    EXPECT_TRUE(r.field->isRecording());
    EXPECT_EQ(r.message(), refusal);
    r.press(Qt::Key_A, Qt::ShiftModifier);
    EXPECT_TRUE(r.field->isRecording());
    // Swallowed: nothing reached the field that had the focus.
    EXPECT_EQ(r.elsewhere->text(), "");
    // On the way to a combination the modifier key arrives as a press of its own, so it must
    // neither end the recording nor be stored.
    r.press(Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_TRUE(r.field->isRecording());
    EXPECT_EQ(r.writes, 0);

    r.press(Qt::Key_K, Qt::MetaModifier | Qt::AltModifier);
    EXPECT_FALSE(r.field->isRecording());
    EXPECT_EQ(r.value, CaptureShortcut(keyK, M{M::control | M::option}));
    // An accepted combination also clears the refusal left by the earlier presses.
    EXPECT_EQ(r.message(), "");
    EXPECT_EQ(r.field->recordButton()->text(), QuickCaptureController::text(r.value));
    // Recording is over: keys reach the application again.
    r.press(Qt::Key_B);
    EXPECT_EQ(r.elsewhere->text(), "b");
}

TEST_F(ShortcutRecorder, EscapeCancelsAndKeepsThePreviousCombination)
{
    for (Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        Recorder r;
        // A value other than the default, so that keeping it can be told from a reset.
        r.value = CaptureShortcut(keyK, M{M::command});
        r.startRecording();
        r.press(Qt::Key_Escape, modifiers);
        EXPECT_FALSE(r.field->isRecording());
        EXPECT_EQ(r.value, CaptureShortcut(keyK, M{M::command}));
        EXPECT_EQ(r.writes, 0);
    }

    // After a refusal Escape ends the recording and the refusal stays until the next start.
    Recorder r;
    r.startRecording();
    r.press(Qt::Key_A);
    r.press(Qt::Key_Escape);
    EXPECT_FALSE(r.field->isRecording());
    EXPECT_EQ(r.message(), refusal);
    r.startRecording();
    EXPECT_EQ(r.message(), "");
    // A second click on the button ends the recording too.
    r.startRecording();
    EXPECT_FALSE(r.field->isRecording());
}

TEST_F(ShortcutRecorder, RecordsEscapeAndSpaceCombinationsBeforeAnyShortcutFires)
{
    Recorder r;
    r.startRecording();
    r.press(Qt::Key_Escape, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(r.value, CaptureShortcut(escape, M{M::option | M::command}));
    r.startRecording();
    r.press(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(r.value, CaptureShortcut(space, M{M::command}));
    EXPECT_EQ(r.shortcutFired, 0);
    // Ctrl+Space is also the window's own shortcut. Pressing it again after the recording shows
    // that the shortcut does work, which gives the count of zero above its meaning.
    r.press(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(r.shortcutFired, 1);
}

TEST_F(ShortcutRecorder, ResetShowsOnlyAwayFromTheDefault)
{
    Recorder r;
    EXPECT_FALSE(r.field->resetButton()->isVisibleTo(&r.window));
    r.startRecording();
    r.press(Qt::Key_K, Qt::ControlModifier);
    // The button is clicked below, so the test stops here if it is not shown.
    ASSERT_TRUE(r.field->resetButton()->isVisibleTo(&r.window));
    // Reset also ends a recording under way.
    r.startRecording();
    QTest::mouseClick(r.field->resetButton(), Qt::LeftButton);
    EXPECT_EQ(r.value, CaptureShortcut::defaultShortcut);
    EXPECT_FALSE(r.field->isRecording());
    EXPECT_FALSE(r.field->resetButton()->isVisibleTo(&r.window));
}

TEST_F(ShortcutRecorder, DisablingKeepsARecordingUnderWayUntilItEnds)
{
    Recorder r;
    r.value = CaptureShortcut(keyK, M{M::command});
    // The value was changed without the setter, so the field has to be told to read it again.
    r.field->refresh();
    r.startRecording();
    r.field->setRecorderEnabled(false);
    EXPECT_FALSE(r.field->recordButton()->isEnabled());
    EXPECT_FALSE(r.field->resetButton()->isEnabled());
    EXPECT_TRUE(r.field->isRecording());
    // A plain letter is refused and swallowed even with the field disabled, because the recording
    // is still running. Ctrl+Space then ends it, and the next J gets through.
    r.press(Qt::Key_J);
    EXPECT_EQ(r.elsewhere->text(), "");
    r.press(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_FALSE(r.field->isRecording());
    r.press(Qt::Key_J);
    EXPECT_EQ(r.elsewhere->text(), "j");
}

TEST_F(ShortcutRecorder, HidingOrDestroyingTheFieldEndsTheRecording)
{
    {
        Recorder r;
        r.startRecording();
        r.field->hide();
        EXPECT_FALSE(r.field->isRecording());
        r.press(Qt::Key_J);
        EXPECT_EQ(r.elsewhere->text(), "j");
    }
    // Lives outside the block so that it can receive a key after the recorder was destroyed in
    // mid-recording. A filter left behind would keep the J from arriving.
    QLineEdit survivor;
    survivor.show();
    {
        Recorder r;
        r.startRecording();
    }
    QTest::keyClick(&survivor, Qt::Key_J);
    EXPECT_EQ(survivor.text(), "j");
}

TEST_F(ShortcutRecorder, ClosingTheSettingsWindowRemovesTheFilter)
{
    set("TovelSettingsPane", "capture");
    // A separate top-level window. The key sent to it during the recording is swallowed, so the
    // filter covers more than the settings window.
    QLineEdit mainWindow;
    mainWindow.show();
    {
        TovelSettingsWindow window(defaults());
        window.bringForward();
        // The recorder is looked up in the pane on show, which is why the capture pane is stored
        // first.
        auto *field = window.findChild<ShortcutRecorderField *>();
        ASSERT_TRUE(field);
        QTest::mouseClick(field->recordButton(), Qt::LeftButton);
        ASSERT_TRUE(field->isRecording());
        QTest::keyClick(&mainWindow, Qt::Key_J);
        EXPECT_EQ(mainWindow.text(), "");
        // Closing does not destroy the window, which lives until the end of the block, so the
        // recording has to end on the close itself and not in a destructor.
        window.close();
        EXPECT_FALSE(field->isRecording());
        QTest::keyClick(&mainWindow, Qt::Key_J);
        EXPECT_EQ(mainWindow.text(), "j");
    }
    // SettingsTest's own list of keys to clear does not contain this one, so the test removes it.
    defaults().remove(CaptureShortcut::storageKey());
}

TEST_F(ShortcutRecorder, WarnsAboutCombinationsTheSystemOwnsOnlyBehindTheSwitch)
{
    // The switch is static and would carry over into later tests. The guard turns it off when the
    // block ends, even if the block is left early.
    struct WarningsOn {
        WarningsOn() { ShortcutRecorderField::setWarnsAboutSystemOwners(true); }
        ~WarningsOn() { ShortcutRecorderField::setWarnsAboutSystemOwners(false); }
    };
    {
        WarningsOn on;
        Recorder r;
        r.startRecording();
        r.press(Qt::Key_Escape, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_EQ(r.message(), "macOS uses this for Force Quit, so Tovel will not receive it.");
        r.startRecording();
        r.press(Qt::Key_Space, Qt::ControlModifier);
        EXPECT_EQ(r.message(), "macOS uses this for Spotlight, so Tovel will not receive it.");
        // The refusal takes the line while it stands.
        r.startRecording();
        r.press(Qt::Key_A);
        EXPECT_EQ(r.message(), refusal);
    }
    EXPECT_FALSE(ShortcutRecorderField::warnsAboutSystemOwners());
    Recorder r;
    r.startRecording();
    // The same combination that brought up the Spotlight message above is now stored without one.
    r.press(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(r.value, CaptureShortcut(space, M{M::command}));
    EXPECT_EQ(r.message(), "");
}

} // namespace
