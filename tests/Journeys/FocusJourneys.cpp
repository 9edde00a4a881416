// Where the keys go: after opening a note, after a shortcut that shows an overlay and after a
// change of view mode, the next keys reach the place the user expects and no other.
#include "Journey.h"

#include "Tovel/Editor/EditorView.h"
#include "Tovel/Editor/TovelNSTextView.h"
#include "Tovel/Overlay/CommandPaletteView.h"
#include "Tovel/Overlay/MoveNoteOverlay.h"
#include "Tovel/QuickSwitcher/QuickSwitcherView.h"
#include "Tovel/Reading/ReadingView.h"
#include "Tovel/Sidebar/TovelOutlineSidebar.h"
#include "Tovel/TovelMainWindow.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

const Journey::Files linkedVault{
    {QStringLiteral("Alpha.md"), "# Alpha\n\nThe first note.\n"},
    {QStringLiteral("Beta.md"), "Beta links to [[Alpha]].\n"},
    {QStringLiteral("Gamma.md"), "Gamma also links to [[Alpha]].\n"},
};

// The notes of the vault, as files on disk.
QStringList notesOnDisk(const Journey &journey)
{
    return QDir(journey.vaultPath()).entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name);
}

bool inside(const QWidget *widget, const QWidget *ancestor)
{
    return widget && ancestor && (widget == ancestor || ancestor->isAncestorOf(widget));
}

} // namespace

// Opening a note never hands the keys to its name: what is typed next goes into the text, where
// the caret last stood, and no note is renamed.
TEST(JourneysFocus, OpeningANoteByTheSwitcherPutsTheKeysInItsBody)
{
    Journey journey;
    journey.writeFiles(linkedVault);
    journey.startInVault();

    journey.openBySwitcher(QStringLiteral("Alpha"));
    EXPECT_EQ(Journey::focusWidget(), journey.textView()) << "the opened note's text has no keyboard focus";
    journey.clickIntoText();
    journey.type(QStringLiteral("End."));
    ASSERT_TRUE(journey.waitForFile(QStringLiteral("Alpha.md"), "# Alpha\n\nThe first note.\nEnd."));

    // Away and back: the caret waits where it was left.
    journey.openBySwitcher(QStringLiteral("Beta"));
    EXPECT_EQ(Journey::focusWidget(), journey.textView());
    journey.openBySwitcher(QStringLiteral("Alpha"));
    ASSERT_EQ(Journey::focusWidget(), journey.textView()) << "the opened note's text has no keyboard focus";
    journey.type(QStringLiteral("hello"));
    // A click into the text is what committed the name before.
    journey.clickIntoText();
    journey.settle(300);

    EXPECT_TRUE(journey.waitForFile(QStringLiteral("Alpha.md"), "# Alpha\n\nThe first note.\nEnd.hello"))
        << journey.readFile(QStringLiteral("Alpha.md")).toStdString();
    EXPECT_EQ(notesOnDisk(journey), (QStringList{QStringLiteral("Alpha.md"), QStringLiteral("Beta.md"), QStringLiteral("Gamma.md")}));
    EXPECT_EQ(journey.readFile(QStringLiteral("Beta.md")), "Beta links to [[Alpha]].\n");
    EXPECT_EQ(journey.readFile(QStringLiteral("Gamma.md")), "Gamma also links to [[Alpha]].\n");
}

// Walking the sidebar with the arrows opens each note and leaves the keys with the sidebar, so
// the walk goes on; they never reach the opened note's name.
TEST(JourneysFocus, WalkingTheSidebarByKeyboardNeverRenamesANote)
{
    Journey journey;
    journey.writeFiles(linkedVault);
    journey.startInVault();

    journey.openBySidebar(QStringLiteral("Alpha.md"));
    auto *sidebar = journey.mainWindow().findChild<TovelOutlineSidebar *>();
    ASSERT_NE(sidebar, nullptr);
    ASSERT_TRUE(Journey::waitUntil([&] { return inside(Journey::focusWidget(), sidebar); })) << "a click on a row left the sidebar without focus";

    for (const char *next : {"Beta.md", "Gamma.md"}) {
        journey.press(Qt::Key_Down);
        ASSERT_TRUE(Journey::waitUntil([&] { return journey.selectedNote() == QLatin1String(next) && journey.editor(); }));
        journey.settle(100);
        EXPECT_TRUE(inside(Journey::focusWidget(), sidebar)) << "the arrow moved the keys out of the sidebar";
        EXPECT_FALSE(journey.editor()->titleField()->hasFocus()) << "the note's name took the keys";
    }
    journey.type(QStringLiteral("hello"));
    journey.clickIntoText();
    journey.settle(700);

    EXPECT_EQ(notesOnDisk(journey), (QStringList{QStringLiteral("Alpha.md"), QStringLiteral("Beta.md"), QStringLiteral("Gamma.md")}));
    EXPECT_EQ(journey.readFile(QStringLiteral("Beta.md")), "Beta links to [[Alpha]].\n");
    EXPECT_EQ(journey.readFile(QStringLiteral("Gamma.md")), "Gamma also links to [[Alpha]].\n");
}

// Keys typed straight after the shortcut that shows an overlay, before the window has answered,
// land in the overlay's field; the note under it is left as it was.
TEST(JourneysFocus, KeysTypedRightAfterAnOverlayShortcutReachItsField)
{
    struct Case {
        const char *name;
        QKeySequence keys;
        std::function<QLineEdit *(QWidget *window)> field;
    };
    const auto switcherField = [](QWidget *window) -> QLineEdit * {
        auto *view = window->findChild<QuickSwitcherView *>();
        return view && view->isVisible() ? view->findChild<QLineEdit *>() : nullptr;
    };
    const auto paletteField = [](QWidget *window) -> QLineEdit * {
        auto *view = window->findChild<CommandPaletteView *>();
        return view && view->isVisible() ? view->findChild<QLineEdit *>() : nullptr;
    };
    const auto moveField = [](QWidget *window) -> QLineEdit * {
        auto *view = window->findChild<MoveNoteOverlay *>();
        return view && view->isVisible() ? view->findChild<QLineEdit *>() : nullptr;
    };
    const QList<Case> cases{
        {"quick switcher", QKeySequence(Qt::CTRL | Qt::Key_O), switcherField},
        {"command palette", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P), paletteField},
        {"move note", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M), moveField},
    };

    Journey journey;
    journey.writeFiles(linkedVault);
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Alpha"));
    journey.clickIntoText();
    const QByteArray alpha = journey.readFile(QStringLiteral("Alpha.md"));

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Journey::focusWidget(), journey.textView());
        journey.pressAhead(c.keys);
        journey.typeAhead(QStringLiteral("qzx"));
        QLineEdit *field = nullptr;
        ASSERT_TRUE(Journey::waitUntil([&] { return (field = c.field(&journey.mainWindow())) != nullptr; })) << "no overlay showed";
        journey.settle(100);
        EXPECT_EQ(field->text(), QStringLiteral("qzx"));
        EXPECT_EQ(journey.editorText(), QString::fromUtf8(alpha)) << "typed keys reached the note";

        journey.press(Qt::Key_Escape);
        ASSERT_TRUE(Journey::waitUntil([&] { return c.field(&journey.mainWindow()) == nullptr; })) << "Escape left the overlay open";
        journey.settle(100);
        EXPECT_EQ(Journey::focusWidget(), journey.textView()) << "closing the overlay left the text without focus";
    }
    journey.settle(700);
    EXPECT_EQ(journey.readFile(QStringLiteral("Alpha.md")), alpha);
}

// After a change of view mode the shown view holds the keys: the text in Write and Source, where
// typing goes on at the caret, and the reading view in Read.
TEST(JourneysFocus, TheShownViewTakesTheKeysAfterAViewModeChange)
{
    Journey journey;
    journey.writeFiles(linkedVault);
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Alpha"));
    journey.clickIntoText();

    QByteArray expected = "# Alpha\n\nThe first note.\n";
    const QList<std::pair<int, QString>> steps{
        {Qt::Key_3, QStringLiteral("S")}, {Qt::Key_1, QStringLiteral("W")}, {Qt::Key_2, QString()},
        {Qt::Key_1, QStringLiteral("w")}, {Qt::Key_2, QString()},         {Qt::Key_3, QStringLiteral("s")},
    };
    for (const auto &[key, typed] : steps) {
        SCOPED_TRACE(QStringLiteral("Ctrl+%1").arg(QChar(key)).toStdString());
        journey.press(key, Qt::ControlModifier);
        journey.settle(100);
        if (typed.isEmpty()) {
            auto *reading = journey.mainWindow().findChild<ReadingView *>();
            ASSERT_TRUE(reading && reading->isVisible()) << "Read showed no reading view";
            EXPECT_TRUE(inside(Journey::focusWidget(), reading)) << "the reading view has no keyboard focus";
            continue;
        }
        ASSERT_NE(journey.textView(), nullptr);
        ASSERT_EQ(Journey::focusWidget(), journey.textView()) << "the text has no keyboard focus";
        journey.type(typed);
        expected += typed.toUtf8();
        ASSERT_TRUE(journey.waitForFile(QStringLiteral("Alpha.md"), expected)) << journey.readFile(QStringLiteral("Alpha.md")).toStdString();
    }
}
