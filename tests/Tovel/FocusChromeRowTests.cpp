/*
 * Exercises the row of controls shown over the editor in focus mode, on top of a store with one
 * selected note. The fixture loads the vault, enters focus and shows the row; the tests then act
 * through the store, the keyboard or the pointer and read the widgets back. Time does not pass by
 * itself: the scheduler is advanced by hand and the fade is jumped to its end. Preferences are
 * shared between the harness and the row, which lets a test see what the settings popover wrote.
 */
#include "Shared/UIComponents/Popover.h"
#include "Tovel/Focus/TovelFocusChromeRow.h"
#include "TovelEditorKit/FocusChromeRow.h"
#include "TovelEditorKit/FocusExitButton.h"
#include "TovelEditorKit/FocusWordCount.h"

#include "TovelTestSupport.h"
#include "common/StoreTestSupport.h"

#include <QAccessible>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace {

// Builds a text whose word count is known exactly: count copies of "word" with single spaces
// between them, and an empty text for 0.
QString words(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QStringLiteral("word"));
    return list.join(QLatin1Char(' '));
}

// A store in focus mode on one note of 1,300 words, and the row over it.
struct RowFixture {
    // Initialised before the constructor body runs, so it captures the default locale that was in
    // force before the fixture replaces it.
    QLocale previous;
    StoreHarness harness;
    std::unique_ptr<VaultStore> store = harness.makeStore();
    QString root = harness.folder.filePath(QStringLiteral("vault"));
    std::unique_ptr<TovelFocusChromeRow> row;
    const QString note = QStringLiteral("Draft.md");

    explicit RowFixture(bool focusing = true)
    {
        // Fixes the thousands separator, so 1300 is written "1,300" whatever the machine's
        // settings are.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QDir().mkpath(root);
        writeVaultFile(root, note, words(1300));
        store->resetPerVaultState();
        store->setVault(std::make_shared<Vault>(root));
        store->reloadNotes();
        // The order from here on matters: pending loading work runs first, then the note is
        // selected, and focus starts last, so that the session's baseline is taken from the 1,300
        // words of that note.
        harness.executor.runAll();
        store->setSelectedNoteID(note);
        if (focusing)
            store->toggleFocus();
        row = std::make_unique<TovelFocusChromeRow>(*store, harness.preferences);
        row->resize(900, row->height());
        // Showing the row also creates its native window; before that, the windowHandle() used for
        // clicks would be null.
        row->show();
    }
    // The row goes first because it refers to the store, and also so that it no longer exists when
    // the default locale changes back.
    ~RowFixture()
    {
        row.reset();
        QLocale::setDefault(previous);
    }
    // Jumps to the last frame instead of waiting, which gives the row its final opacity at once.
    void finishFade()
    {
        QVariantAnimation *animation = row->row()->fadeAnimation();
        animation->setCurrentTime(animation->duration());
    }
};

TEST(TovelFocusChromeRow, CountsTheLiveDraftAgainstTheSessionBaseline)
{
    RowFixture f;
    ASSERT_TRUE(f.store->isFocusing());
    EXPECT_EQ(f.store->focusBaselineWords(), 1300);
    // The tooltip uses the true minus sign, U+2212, and not a hyphen, so it is built from the code
    // point.
    const QString minus(QChar(0x2212));

    // The draft is counted again at the next key typed in the window.
    f.store->registerLiveDraft(words(1234), f.note);
    // Registering a draft alone does not touch the label; it still shows the stored count until a
    // key arrives. After that the tooltip compares with the baseline: 1234 - 1300 gives 66 fewer
    // words.
    EXPECT_EQ(f.row->wordCount()->text(), QStringLiteral("1,300 words"));
    QTest::keyClick(f.row.get(), Qt::Key_A);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.row->wordCount()->text(), QStringLiteral("1,234 words"));
    EXPECT_EQ(f.row->wordCount()->toolTip(), QStringLiteral("1,234 words · ") + minus + QStringLiteral("66 this session"));

    f.store->registerLiveDraft(words(1300), f.note); // the stored body again: the draft is dropped
    // refresh() recounts directly, without a key press. An unchanged count is still written with a
    // sign, as "+0".
    f.row->refresh();
    EXPECT_EQ(f.row->wordCount()->toolTip(), QStringLiteral("1,300 words · +0 this session"));

    f.store->setSelectedNoteID(std::nullopt);
    // Deselecting the note updates the label without a key press or a refresh.
    EXPECT_EQ(f.row->wordCount()->text(), QStringLiteral("0 words"));
}

TEST(TovelFocusChromeRow, HoldsTheCounterADividerAndTheSettingsInA52PointRow)
{
    RowFixture f;
    EXPECT_EQ(f.row->height(), 52);
    EXPECT_EQ(f.row->divider()->size(), QSize(1, 14));
    QWidget *bar = f.row->row()->bar();
    // The controls must share one parent, because the positions compared below are relative to it.
    for (QWidget *item : std::initializer_list<QWidget *>{f.row->wordCount(), f.row->divider(), f.row->settingsButton()})
        EXPECT_EQ(item->parentWidget(), bar);
    // QRect::right() is the last column inside the rectangle, so "less than" allows neighbours to
    // touch but not to overlap.
    EXPECT_LT(f.row->wordCount()->geometry().right(), f.row->divider()->x());
    EXPECT_LT(f.row->divider()->geometry().right(), f.row->settingsButton()->x());
    EXPECT_EQ(f.row->settingsButton()->height(), 26);
    EXPECT_EQ(f.row->settingsButton()->toolTip(), QStringLiteral("Dim others and Typewriter, for Focus"));
    EXPECT_EQ(f.row->settingsButton()->accessibleName(), QStringLiteral("Focus settings"));
    EXPECT_EQ(f.row->exitButton()->toolTip(), QStringLiteral("Leave Focus (Esc)"));
    EXPECT_EQ(f.row->exitButton()->accessibleName(), QStringLiteral("Leave Focus"));
}

TEST(TovelFocusChromeRow, TheSettingsPopoverBindsDimmingAndTypewriterToThePreferences)
{
    RowFixture f;
    EXPECT_FALSE(f.row->showsSettings());
    // The same button opens and closes the popover; the second click at the end of the test has to
    // hide it.
    QTest::mouseClick(f.row->settingsButton(), Qt::LeftButton);
    ASSERT_TRUE(f.row->showsSettings());
    QWidget *content = f.row->settingsPopover()->content();
    EXPECT_EQ(content->width(), 240);
    const auto switches = content->findChildren<QCheckBox *>();
    // Checked before indexing. The switches are found in the order they were added, dimming first.
    ASSERT_EQ(switches.size(), 2);
    EXPECT_EQ(switches.at(0)->text(), QStringLiteral("Dim others"));
    EXPECT_TRUE(switches.at(0)->isChecked());
    EXPECT_EQ(switches.at(1)->text(), QStringLiteral("Typewriter"));
    EXPECT_FALSE(switches.at(1)->isChecked());
    EXPECT_EQ(content->findChild<QLabel *>()->text(), QStringLiteral("Type, size and the page are in Settings > Appearance."));

    // Dimming starts on and the typewriter off, so one click on each moves them in opposite
    // directions, and the stored values must show both changes.
    switches.at(0)->click();
    switches.at(1)->click();
    EXPECT_EQ(f.harness.preferences.boolValue(TovelFocusChromeRow::dimSentenceKey), false);
    EXPECT_EQ(f.harness.preferences.boolValue(TovelFocusChromeRow::typewriterKey), true);

    QTest::mouseClick(f.row->settingsButton(), Qt::LeftButton);
    EXPECT_FALSE(f.row->showsSettings());
}

TEST(TovelFocusChromeRow, FadesWithTheStoreAndThePointerBringsItBack)
{
    RowFixture f;
    f.store->focusTyped();
    // The fade starts only after a pause since the last typing; advancing the scheduler by that
    // delay lets it begin without real waiting.
    f.harness.scheduler.advance(VaultStore::focusFadeDelayMs);
    ASSERT_TRUE(f.store->isFocusChromeFaded());
    // The faded state is set before the animation has run, while the opacity is checked once the
    // fade is finished.
    EXPECT_TRUE(f.row->row()->isFaded());
    f.finishFade();
    EXPECT_DOUBLE_EQ(f.row->row()->opacity(), 0);
    // Faded controls also leave the accessibility tree, so a screen reader does not offer what
    // cannot be seen.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(f.row->row())->childCount(), 0);
    // Clicks come through the window, which finds no control under a faded row.
    const QPoint onExit = f.row->exitButton()->mapTo(f.row.get(), f.row->exitButton()->rect().center());
    QTest::mouseClick(f.row->windowHandle(), Qt::LeftButton, {}, onExit);
    EXPECT_TRUE(f.store->isFocusing()) << "faded chrome takes no clicks";

    // The pointer coming in resets the store's state as well as the row's, not just the visible
    // opacity.
    enter(f.row.get());
    EXPECT_FALSE(f.store->isFocusChromeFaded());
    EXPECT_FALSE(f.row->row()->isFaded());
    EXPECT_EQ(f.row->row()->fadeAnimation()->duration(), 200);
    f.finishFade();
    // The same click at the same point now leaves focus, which shows that the earlier one was
    // really aimed at the exit button.
    QTest::mouseClick(f.row->windowHandle(), Qt::LeftButton, {}, onExit);
    EXPECT_FALSE(f.store->isFocusing());
}

} // namespace
