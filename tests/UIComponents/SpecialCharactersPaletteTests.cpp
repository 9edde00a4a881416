/*
 * Checks the special characters palette from its controller down to single tiles, along with the
 * path an entry takes into a document. The fixture supplies a store, a prompter that answers
 * without windows, a beep counter and a controller. Tests act on the controller, the view or a
 * tile, then read the store, the document text and the counter. The view follows store changes
 * without being told to refresh. The beep hook, main window and settings portal are shared by the
 * whole process, so TearDown replaces or clears them. A derived fixture adds drag and drop on a
 * set of four entries.
 */
#include "Shared/SpecialCharacterKit/SpecialCharacterBuiltIn.h"
#include "Shared/SpecialCharacterKit/SpecialCharacterInfo.h"
#include "Shared/SpecialCharacterKit/SpecialCharacterStore.h"
#include "Shared/Themes/SystemSettings.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Shared/UIComponents/SpecialCharacters/SpecialCharacterEntries.h"
#include "Shared/UIComponents/SpecialCharacters/SpecialCharacterInsertion.h"
#include "Shared/UIComponents/SpecialCharacters/SpecialCharacterTile.h"
#include "Shared/UIComponents/SpecialCharacters/SpecialCharactersBeep.h"
#include "Shared/UIComponents/SpecialCharacters/SpecialCharactersPanel.h"
#include "Shared/UIComponents/SpecialCharacters/SpecialCharactersPanelController.h"
#include "Shared/UIComponents/SpecialCharacters/SpecialCharactersPrompter.h"
#include "Shared/UIComponents/SpecialCharacters/SpecialCharactersView.h"
#include "Themes/FakeSettingsPortal.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelText/TextView.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Answers the prompts without windows: remembers each question and where it would sit, and
// answers with `reply` at once unless told to hold the answer.
class FakePrompter : public SpecialCharactersPrompter {
public:
    // Nullopt stands for Cancel, which differs from an empty string: an empty name is an answer.
    std::optional<QString> reply;
    bool confirmReply = true;
    // Honoured by askForName() alone; confirm() answers at once in either case.
    bool hold = false;
    // Optional, so that a test can reset it and later tell that nothing was asked.
    std::optional<NameQuestion> lastQuestion;
    std::optional<Confirmation> lastConfirmation;
    // Starts as a marker that is neither null nor a real widget, so a null parent can be told from
    // no call at all. Compare it, but do not dereference it.
    QWidget *lastParent = reinterpret_cast<QWidget *>(1);
    std::function<void()> held;

    void askForName(const NameQuestion &question, QWidget *sheetParent,
                    std::function<void(std::optional<QString>)> answer) override
    {
        lastQuestion = question;
        lastParent = sheetParent;
        // The held answer copies the reply as it is now, so changing reply later does not alter
        // it.
        if (hold)
            held = [answer, r = reply] { answer(r); };
        else
            answer(reply);
    }
    void confirm(const Confirmation &confirmation, QWidget *sheetParent, std::function<void(bool)> answer) override
    {
        lastConfirmation = confirmation;
        lastParent = sheetParent;
        answer(confirmReply);
    }
};

// A document window with a text view in focus.
struct DocumentWindow {
    // Declared before the text view, whose initialiser uses it as parent. The parent also deletes
    // the view, so the view needs no cleanup of its own.
    QWidget window;
    TextView *text = new TextView(&window);

    DocumentWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(text);
        window.resize(400, 300);
        window.show();
        text->setFocus();
        // Insertion falls back on the active window when no usable main window is set, so the
        // document is made active explicitly.
        QApplication::setActiveWindow(&window);
    }
};

class SpecialCharactersPalette : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse: the store is made from the
    // preferences and the controller from the store, so each must come after what it uses.
    Preferences prefs{QString()};
    SpecialCharacterStore store{prefs};
    FakePrompter prompter;
    std::unique_ptr<SpecialCharactersPanelController> controller;
    int beeps = 0;

    void SetUp() override
    {
        SpecialCharactersBeep::setHook([this] { ++beeps; });
        controller = std::make_unique<SpecialCharactersPanelController>(SpecialCharactersStrings{}, store, &prefs);
        // The controller gets a plain pointer; the prompter is a fixture member and remains after
        // the controller is reset.
        controller->setPrompter(&prompter);
    }
    void TearDown() override
    {
        // The controller goes first, while the store, prompter and hook it may use are still in
        // place.
        controller.reset();
        // The hook captured this fixture and would otherwise count beeps into a destroyed object.
        SpecialCharactersBeep::setHook({});
        // A document window local to the test body is already destroyed by now, so its address
        // must not stay behind for the next test.
        SpecialCharacterInsertion::setMainWindow(nullptr);
    }

    SpecialCharactersView &view()
    {
        // The panel is shown before the view pointer is followed. Calling this after the panel was
        // closed therefore opens it again.
        controller->showPanel();
        return *controller->view();
    }
    QString makeUserSet(const QString &name, const QString &characters)
    {
        // Creating a set also selects it, so the view shows the new set without a separate
        // selection. Text such as "ab" becomes the two entries "a" and "b".
        const QString id = store.createSet(name).id;
        store.addCharacters(characters, id);
        return id;
    }
    // Reads the tiles that exist at the moment. For a set longer than the panel this is a run of
    // entries around the scroll position, not the whole set.
    QStringList entriesShown()
    {
        QStringList shown;
        for (SpecialCharacterTile *tile : view().tiles())
            shown.append(tile->character());
        return shown;
    }
};

QStringList menuTexts(const QMenu &menu)
{
    QStringList texts;
    // Separators have no useful text, so they become "--", which lets a test compare grouping and
    // order in one list.
    for (QAction *action : menu.actions())
        texts.append(action->isSeparator() ? QStringLiteral("--") : action->text());
    return texts;
}

} // namespace

// -- The panel

TEST_F(SpecialCharactersPalette, EscapeAndCtrlWAloneCloseThePanelOtherChordsDoNot)
{
    EXPECT_FALSE(controller->isPanelVisible());
    // existingPanel() reports null until something has needed the panel, whereas panel() and
    // showPanel() create it.
    EXPECT_EQ(controller->existingPanel(), nullptr) << "asking does not create the panel";
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool closes;
    };
    // The modifiers must match exactly: Ctrl+W closes, but the same chord with the keypad, Shift
    // or Alt modifier does not.
    const Case cases[] = {
        {Qt::Key_Escape, Qt::NoModifier, true},
        {Qt::Key_W, Qt::ControlModifier, true},
        {Qt::Key_W, Qt::ControlModifier | Qt::KeypadModifier, false},
        {Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier, false},
        {Qt::Key_W, Qt::ControlModifier | Qt::AltModifier, false},
        {Qt::Key_W, Qt::NoModifier, false},
    };
    for (const Case &c : cases) {
        // The round before may have hidden the panel, so it is shown anew; the pointer check then
        // proves that the same object came back.
        controller->showPanel();
        SpecialCharactersPanel *panel = controller->existingPanel();
        ASSERT_TRUE(controller->isPanelVisible());
        QTest::keyClick(panel, c.key, c.modifiers);
        EXPECT_EQ(!controller->isPanelVisible(), c.closes) << int(c.key) << " " << int(c.modifiers);
        EXPECT_EQ(controller->existingPanel(), panel) << "closing only hides";
    }
}

TEST_F(SpecialCharactersPalette, PanelFloatsWithoutTakingFocusAndKeepsItsMinimum)
{
    SpecialCharactersPanel *panel = controller->panel();
    EXPECT_EQ(panel->windowType(), Qt::Tool);
    EXPECT_TRUE(panel->windowFlags() & Qt::WindowStaysOnTopHint);
    // Two separate guards: this flag refuses focus from the window system, and
    // WA_ShowWithoutActivating keeps show() from activating the panel. Both help the document stay
    // the place where entries go.
    EXPECT_TRUE(panel->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_FALSE(panel->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(panel->minimumSize(), QSize(240, 260));
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Special Characters"));
    EXPECT_TRUE(SpecialCharacterInsertion::isPanel(panel));
}

TEST_F(SpecialCharactersPalette, FirstPlacementSitsInTheScreenCornerAndTheSavedFrameReturns)
{
    DocumentWindow document;
    SpecialCharacterInsertion::setMainWindow(&document.window);
    controller->showPanel();
    SpecialCharactersPanel *panel = controller->existingPanel();
    // The frame geometry includes window decorations, which are not reliable before the window is
    // exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    const QRect available = document.window.screen()->availableGeometry();
    const QRect frame = panel->frameGeometry();
    EXPECT_EQ(frame.size(), QSize(300, 380));
    // Both sides add 1 because right() is the last pixel inside. On a screen whose available area
    // ends at pixel 799, the frame's right() is 775 and its left edge 476, a margin of 24.
    EXPECT_EQ(frame.right() + 1, available.right() + 1 - 24);
    EXPECT_EQ(frame.top(), available.top() + 24);

    panel->setGeometry(QRect(40, 50, 280, 300));
    const QRect moved = panel->frameGeometry();
    // Moving the panel saves at once, and it is the outer frame that is stored. Without
    // decorations the text here would be "{{40, 50}, {280, 300}}".
    EXPECT_EQ(prefs.stringValue(QStringLiteral("SpecialCharactersPanel")),
              QStringLiteral("{{%1, %2}, {%3, %4}}").arg(moved.x()).arg(moved.y()).arg(moved.width()).arg(moved.height()));

    // Shares the preferences with the first controller but has a panel of its own, so the position
    // can only come from the saved text.
    SpecialCharactersPanelController second(SpecialCharactersStrings{}, store, &prefs);
    second.showPanel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second.existingPanel()));
    EXPECT_EQ(second.existingPanel()->frameGeometry(), moved);
}

TEST_F(SpecialCharactersPalette, AnUnreadableSavedFrameGivesTheFirstPlacement)
{
    DocumentWindow document;
    SpecialCharacterInsertion::setMainWindow(&document.window);
    const QRect available = document.window.screen()->availableGeometry();
    // Three ways to be unusable: text that is no rectangle, a width of zero, and a coordinate that
    // parses as a number but lies far outside the range of int. The size and the top margin must
    // then be those of a first showing.
    for (const QString &saved : {QStringLiteral("nonsense"), QStringLiteral("{{10, 10}, {0, 380}}"),
                                 QStringLiteral("{{1e300, 0}, {300, 380}}")}) {
        prefs.setValue(QStringLiteral("SpecialCharactersPanel"), saved);
        SpecialCharactersPanelController fresh(SpecialCharactersStrings{}, store, &prefs);
        fresh.showPanel();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(fresh.existingPanel()));
        const QRect frame = fresh.existingPanel()->frameGeometry();
        EXPECT_EQ(frame.size(), QSize(300, 380)) << saved.toStdString();
        EXPECT_EQ(frame.top(), available.top() + 24) << saved.toStdString();
    }
}

// -- Insertion

TEST_F(SpecialCharactersPalette, InsertionFindsTheDocumentTextViewAndUndoesLikeTyping)
{
    DocumentWindow document;
    document.text->setString(QStringLiteral("ab"));
    // Position 1 with length 0 is a caret between "a" and "b", so the arrow has to land in the
    // middle.
    document.text->setSelectedRange(TextRange(1, 0));
    // A main window that is a panel is passed over for the active window.
    QWidget otherPanel(nullptr, Qt::Tool);
    SpecialCharacterInsertion::setMainWindow(&otherPanel);
    controller->showPanel();

    EXPECT_TRUE(controller->insert(QStringLiteral("→")));
    EXPECT_EQ(document.text->string(), QStringLiteral("a→b"));
    EXPECT_EQ(store.recent().value(0), QStringLiteral("→"));
    EXPECT_EQ(beeps, 0);
    // A single undo takes back the whole insertion and leaves the text from before it.
    document.text->undoStack()->undo();
    EXPECT_EQ(document.text->string(), QStringLiteral("ab"));

    controller->insert(QStringLiteral("©"));
    // The latest entry comes first.
    EXPECT_EQ(store.recent(), (QStringList{QStringLiteral("©"), QStringLiteral("→")}));
}

TEST_F(SpecialCharactersPalette, InsertingWhileThePaletteHoldsFocusGivesItBackToTheDocument)
{
    DocumentWindow document;
    QApplication::setActiveWindow(&document.window);
    controller->showPanel();
    SpecialCharactersPanel *panel = controller->existingPanel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    // The add field is being edited: the palette is the active window, the document stays main.
    QApplication::setActiveWindow(panel);
    // Without this the test could pass although the palette was not active, and would show nothing
    // about handing focus back.
    ASSERT_EQ(QApplication::activeWindow(), panel);
    EXPECT_TRUE(controller->insert(QStringLiteral("¶")));
    EXPECT_EQ(document.text->string(), QStringLiteral("¶"));
    // Activation may arrive on a later turn of the event loop, so the check polls for up to a
    // second.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &document.window; }, 1000));
}

TEST_F(SpecialCharactersPalette, InsertionWithoutAnEditableTargetBeepsAndRecordsNothing)
{
    DocumentWindow document;
    SpecialCharacterInsertion::setMainWindow(&document.window);

    // The document is found but refuses the text, and that counts as a failure just like finding
    // no document.
    document.text->setEditable(false);
    EXPECT_FALSE(controller->insert(QStringLiteral("§")));
    EXPECT_EQ(beeps, 1);

    // Only panels about: the palette itself is never a target.
    document.text->setEditable(true);
    controller->showPanel();
    // Main and active window are now both the palette, which leaves the lookup no window to fall
    // back on.
    SpecialCharacterInsertion::setMainWindow(controller->existingPanel());
    QApplication::setActiveWindow(controller->existingPanel());
    EXPECT_FALSE(controller->insert(QStringLiteral("§")));
    EXPECT_EQ(beeps, 2);

    // The provider replaces the window lookup. The document is open and editable, yet a null
    // answer means there is no target.
    controller->targetWindowProvider = [] { return nullptr; };
    EXPECT_FALSE(controller->insert(QStringLiteral("§")));
    EXPECT_EQ(beeps, 3);
    // Recording follows a successful insertion, so none of the three refusals may leave a trace
    // here.
    EXPECT_TRUE(store.recent().isEmpty());
    EXPECT_EQ(document.text->string(), QString());
}

TEST_F(SpecialCharactersPalette, InsertionGoesThroughTargetsAndTextFields)
{
    // Takes part in insertion through the interface alone: it is neither a text view nor a line
    // edit.
    struct Target : QWidget, SpecialCharacterInsertionTarget {
        QStringList received;
        bool insertSpecialCharacter(const QString &entry) override
        {
            received.append(entry);
            return true;
        }
        std::optional<QString> selectedTextForSpecialCharacters() const override { return QStringLiteral("αβ"); }
    };
    Target target;
    auto *inner = new QWidget(&target);
    inner->setFocusPolicy(Qt::StrongFocus);
    target.show();
    // Focus sits on a plain child that cannot take the text, so both insertion and the selection
    // query have to climb to the parent that implements the target.
    inner->setFocus();
    EXPECT_TRUE(SpecialCharacterInsertion::insert(QStringLiteral("∞"), &target));
    EXPECT_EQ(target.received, QStringList{QStringLiteral("∞")});
    EXPECT_EQ(SpecialCharacterInsertion::selectedText(&target), QStringLiteral("αβ"));

    QWidget window;
    auto *field = new QLineEdit(QStringLiteral("xy"), &window);
    window.show();
    field->setFocus();
    // Puts the caret between "x" and "y", which makes "x·y" the expected text.
    field->setCursorPosition(1);
    EXPECT_TRUE(SpecialCharacterInsertion::insert(QStringLiteral("·"), &window));
    EXPECT_EQ(field->text(), QStringLiteral("x·y"));
    // A field that took text a moment ago must refuse it once it is read-only, so the state is
    // checked for the insertion itself.
    field->setReadOnly(true);
    EXPECT_FALSE(SpecialCharacterInsertion::insert(QStringLiteral("·"), &window));

    QWidget bare;
    EXPECT_FALSE(SpecialCharacterInsertion::insert(QStringLiteral("·"), &bare)) << "reaching the window refuses";
}

TEST_F(SpecialCharactersPalette, AddSelectionTakesTheDocumentSelection)
{
    DocumentWindow document;
    SpecialCharacterInsertion::setMainWindow(&document.window);
    const QString id = makeUserSet(QStringLiteral("Mine"), QStringLiteral("→"));
    document.text->setString(QStringLiteral("x→y"));

    document.text->setSelectedRange(TextRange(1, 0));
    // The return value is the number of entries added. Zero has two causes here, and the beep
    // count tells them apart.
    EXPECT_EQ(controller->addSelection(id), 0);
    EXPECT_EQ(beeps, 1) << "an empty selection beeps";

    document.text->setSelectedRange(TextRange(1, 1));
    EXPECT_EQ(controller->addSelection(id), 0);
    EXPECT_EQ(beeps, 1) << "characters already there add nothing, silently";

    // Covers the whole text "x→y". The arrow is already in the set, so two of the three characters
    // are added, behind the existing entry and in the order of the text.
    document.text->setSelectedRange(TextRange(0, 3));
    EXPECT_EQ(controller->addSelection(id), 2);
    EXPECT_EQ(store.characters(id), (QStringList{QStringLiteral("→"), QStringLiteral("x"), QStringLiteral("y")}));
}

// -- Prompts

TEST_F(SpecialCharactersPalette, NewSetPromptCreatesOnlyWithANonBlankName)
{
    prompter.reply = QStringLiteral("Untitled Set");
    controller->promptForNewSet();
    ASSERT_EQ(store.userSets().size(), 1);
    EXPECT_EQ(store.userSets()[0].name, QStringLiteral("Untitled Set"));
    EXPECT_EQ(prompter.lastQuestion->initial, QStringLiteral("Untitled Set"));
    EXPECT_EQ(prompter.lastQuestion->button, QStringLiteral("Create"));

    // Spaces alone count as blank and create nothing.
    prompter.reply = QStringLiteral("   ");
    controller->promptForNewSet();
    prompter.reply = std::nullopt; // Cancel
    controller->promptForNewSet();
    // Still the one set from the first prompt, so neither the blank answer nor the cancelled one
    // added another.
    EXPECT_EQ(store.userSets().size(), 1);
}

TEST_F(SpecialCharactersPalette, RenamePromptsTreatEmptyAnswersTheirOwnWay)
{
    const QString id = makeUserSet(QStringLiteral("Mine"), QStringLiteral("→"));
    store.renameCharacter(QStringLiteral("→"), id, QStringLiteral("Arrow"));

    // The same empty answer serves both prompts below: for a character it removes the custom name,
    // for a set it is ignored and the old name stays.
    prompter.reply = QString();
    controller->promptToRenameCharacter(QStringLiteral("→"), id);
    EXPECT_EQ(prompter.lastQuestion->message,
              QStringLiteral("A name of your own for →. Leave it empty to show its Unicode name."));
    EXPECT_EQ(prompter.lastQuestion->initial, QStringLiteral("Arrow"));
    // The placeholder shows the Unicode name that an empty answer brings back.
    EXPECT_EQ(prompter.lastQuestion->placeholder, SpecialCharacterInfo::name(QStringLiteral("→")));
    EXPECT_EQ(store.customName(QStringLiteral("→"), id), std::nullopt) << "an empty name removes the custom one";

    controller->promptToRename(id);
    EXPECT_EQ(store.userSet(id)->name, QStringLiteral("Mine"));
    // Surrounding spaces are trimmed, so "Arrows" is stored.
    prompter.reply = QStringLiteral("  Arrows ");
    controller->promptToRename(id);
    EXPECT_EQ(store.userSet(id)->name, QStringLiteral("Arrows"));

    // Built-in sets have nothing to rename.
    prompter.lastQuestion.reset();
    controller->promptToRename(SpecialCharacterBuiltIns::setID(SpecialCharacterBuiltIn::arrows));
    controller->promptToRenameCharacter(QStringLiteral("→"), SpecialCharacterBuiltIns::setID(SpecialCharacterBuiltIn::arrows));
    // The question was reset just before the two calls, so an empty value proves that neither of
    // them reached the prompter.
    EXPECT_FALSE(prompter.lastQuestion.has_value());
}

TEST_F(SpecialCharactersPalette, DeleteConfirmationAndWhereThePromptsSit)
{
    const QString id = makeUserSet(QStringLiteral("Mine"), QStringLiteral("→"));
    // A declined confirmation must leave the set in place; the accepted one below removes it.
    prompter.confirmReply = false;
    controller->confirmDelete(id);
    EXPECT_EQ(prompter.lastConfirmation->message, QStringLiteral("Delete the set “Mine”?"));
    EXPECT_EQ(prompter.lastConfirmation->destructiveButton, QStringLiteral("Delete"));
    EXPECT_EQ(prompter.lastParent, nullptr) << "no panel yet: application-modal";
    EXPECT_TRUE(store.isUserSet(id));

    controller->showPanel();
    prompter.confirmReply = true;
    controller->confirmDelete(id);
    EXPECT_EQ(prompter.lastParent, controller->existingPanel()) << "window-modal on the visible panel";
    EXPECT_FALSE(store.isUserSet(id));

    // The panel object still exists after closing. The next prompt gets no parent, so the choice
    // rests on visibility and not on existence.
    controller->existingPanel()->close();
    prompter.reply = QStringLiteral("Other");
    controller->promptForNewSet();
    EXPECT_EQ(prompter.lastParent, nullptr) << "hidden panel: application-modal";
}

TEST_F(SpecialCharactersPalette, AnAnswerAfterTheControllerIsGoneDoesNothing)
{
    prompter.hold = true;
    prompter.reply = QStringLiteral("Late");
    controller->promptForNewSet();
    // The question is still open when the controller goes, as when a prompt outlives the palette.
    controller.reset();
    // Runs the callback of the destroyed controller, which must notice this before using itself.
    // The store is still alive, so a set named "Late" would show up in it.
    prompter.held();
    EXPECT_TRUE(store.userSets().isEmpty());
}

// -- The view

TEST_F(SpecialCharactersPalette, EmptySetsShowTheirMessageAndUserSetsTheAddRow)
{
    store.setSelectedSetID(SpecialCharacterBuiltIns::setID(SpecialCharacterBuiltIn::recent));
    SpecialCharactersView &palette = view();
    EXPECT_TRUE(palette.emptyLabel()->isVisible());
    EXPECT_EQ(palette.emptyLabel()->text(), QStringLiteral("Characters you insert appear here."));
    EXPECT_FALSE(palette.addRow()->isVisible());

    // The palette itself is not called: creating the set selects it, and the message and the add
    // row follow from the store's change.
    store.createSet(QStringLiteral("Mine"));
    EXPECT_EQ(palette.emptyLabel()->text(),
              QStringLiteral("This set is empty. Type or paste characters below, or select some text and click Add Selection."));
    EXPECT_TRUE(palette.addRow()->isVisible());
    EXPECT_GT(palette.addRow()->y(), palette.footer()->y());
    EXPECT_TRUE(palette.tiles().isEmpty());
}

TEST_F(SpecialCharactersPalette, ChooserAndMenusFollowWhichSetsExist)
{
    store.setSelectedSetID(SpecialCharacterBuiltIns::setID(SpecialCharacterBuiltIn::arrows));
    SpecialCharactersView &palette = view();
    QComboBox *chooser = palette.setChooser();
    // Finds separators by the mark that QComboBox::insertSeparator() leaves on an item, since they
    // take up an index like other items.
    auto separators = [&] {
        QList<int> at;
        for (int i = 0; i < chooser->count(); ++i)
            if (chooser->itemData(i, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator"))
                at.append(i);
        return at;
    };
    // Without user sets there is one item, a separator at 1 and seven more items, nine in total.
    // The first user set adds a separator at 9 and itself at 10.
    EXPECT_EQ(separators(), QList<int>{1});
    EXPECT_EQ(chooser->count(), 9);
    EXPECT_EQ(chooser->currentData().toString(), SpecialCharacterBuiltIns::setID(SpecialCharacterBuiltIn::arrows));
    // The list is read again after a user set exists, so the menu has to update these same actions
    // and not replace them with new ones.
    const QList<QAction *> actions = palette.setActionsMenu()->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_TRUE(actions[0]->isEnabled());
    // The last two actions work on a user set, so they are disabled while a built-in one is
    // selected.
    EXPECT_FALSE(actions[2]->isEnabled());
    EXPECT_FALSE(actions[3]->isEnabled());
    // makeContextMenu() hands the menu over to the caller, who has to delete it.
    std::unique_ptr<QMenu> builtInMenu(palette.makeContextMenu(0));
    EXPECT_EQ(menuTexts(*builtInMenu), QStringList{QStringLiteral("Insert")});

    const QString mine = makeUserSet(QStringLiteral("Mine"), QStringLiteral("ab"));
    EXPECT_EQ(separators(), (QList<int>{1, 9}));
    EXPECT_EQ(chooser->currentData().toString(), mine);
    EXPECT_TRUE(actions[2]->isEnabled());
    std::unique_ptr<QMenu> userMenu(palette.makeContextMenu(1));
    EXPECT_EQ(menuTexts(*userMenu), (QStringList{QStringLiteral("Insert"), QStringLiteral("--"),
                                                 QStringLiteral("Rename Character…"), QStringLiteral("Remove from Set")}));

    // Choosing in the chooser selects the set; a second user set appears in the submenu.
    const QString other = store.createSet(QStringLiteral("Other")).id;
    // Creating "Other" selected it, so this is a real change back to "Mine".
    chooser->setCurrentIndex(chooser->findData(mine));
    EXPECT_EQ(store.selectedSetID(), mine);
    std::unique_ptr<QMenu> withOther(palette.makeContextMenu(0));
    // One more than the four actions before: the submenu now sits at index 1. It lists the other
    // user set and leaves out the one being shown.
    ASSERT_EQ(withOther->actions().size(), 5);
    QMenu *submenu = withOther->actions()[1]->menu();
    ASSERT_NE(submenu, nullptr);
    EXPECT_EQ(menuTexts(*submenu), QStringList{QStringLiteral("Other")});
    // The menu was made for entry 0, so "a" is what "Other" receives.
    submenu->actions()[0]->trigger();
    EXPECT_EQ(store.characters(other), QStringList{QStringLiteral("a")});
}

TEST_F(SpecialCharactersPalette, SwitchingTheDisplayModeKeepsTheEntriesInOrder)
{
    store.setSelectedSetID(SpecialCharacterBuiltIns::setID(SpecialCharacterBuiltIn::currency));
    SpecialCharactersView &palette = view();
    // Taken from the store before the mode changes, so it serves as the reference for both modes.
    const QStringList expected = store.characters(store.selectedSetID());
    EXPECT_EQ(entriesShown(), expected);
    EXPECT_EQ(palette.tiles().value(0)->style(), SpecialCharacterTile::Style::tile);
    QTest::mouseClick(palette.listButton(), Qt::LeftButton);
    EXPECT_EQ(store.displayMode(), SpecialCharacterStore::DisplayMode::list);
    // The list is longer than the panel: the rows built are the first entries, and scrolled to
    // the end, the last ones.
    const QStringList top = entriesShown();
    ASSERT_FALSE(top.isEmpty());
    EXPECT_EQ(top, expected.mid(0, top.size()));
    EXPECT_EQ(palette.tiles().value(0)->style(), SpecialCharacterTile::Style::row);
    // List mode has a single column: the second entry lies lower than the first and starts at the
    // same x.
    EXPECT_LT(palette.tiles()[0]->y(), palette.tiles()[1]->y());
    EXPECT_EQ(palette.tiles()[0]->x(), palette.tiles()[1]->x());
    QScrollBar *bar = palette.scrollArea()->verticalScrollBar();
    // Moving the scroll bar is enough to exchange the tiles, so they must be read again
    // afterwards.
    bar->setValue(bar->maximum());
    const QStringList bottom = entriesShown();
    EXPECT_EQ(bottom, expected.mid(expected.size() - bottom.size()));
}

TEST_F(SpecialCharactersPalette, ALargeSetBuildsOnlyTheTilesInViewAndKeepsTheirPositions)
{
    QString characters;
    // Takes 3000 consecutive CJK ideographs, up to 0x59B7. They are distinct, so none is dropped
    // as a duplicate and each becomes one entry.
    for (char32_t cp = 0x4E00; cp < 0x4E00 + 3000; ++cp)
        characters += QString::fromUcs4(&cp, 1);
    const QString id = makeUserSet(QStringLiteral("Large"), characters);
    SpecialCharactersView &palette = view();
    const QStringList entries = store.characters(id);
    ASSERT_EQ(entries.size(), 3000);
    const int built = int(palette.tiles().size());
    // The exact number depends on fonts and panel size. The bounds merely say that the view is
    // filled and that far fewer than 3000 tiles exist.
    EXPECT_GT(built, 20);
    EXPECT_LT(built, 200);
    EXPECT_EQ(entriesShown(), entries.mid(0, built));

    // Scrolled to the end, the last entries have tiles at their places and the first are gone,
    // and with them the name of the one that was under the pointer.
    QPointer<SpecialCharacterTile> top = palette.tiles().value(0);
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(top, &enter);
    ASSERT_EQ(palette.footerName()->text(), SpecialCharacterInfo::stripName(entries[0]));
    QScrollBar *bar = palette.scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
    // A single space, not an empty text, is how the name line looks when nothing is hovered. The
    // tile vanished without a leave event, so the view has to clear the name itself.
    EXPECT_EQ(palette.footerName()->text(), QStringLiteral(" "));
    // Objects passed to deleteLater() are not freed by scrolling alone; sending the deferred
    // deletes makes the null check meaningful.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(top.isNull()) << "tiles scrolled away are let go";
    const QList<SpecialCharacterTile *> shown = palette.tiles();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last()->character(), entries.last());
    // A tile's place in tiles() no longer equals its place in the set after scrolling;
    // entryIndex() translates between the two.
    const int index = palette.entryIndex(shown.first());
    EXPECT_EQ(shown.first()->character(), entries[index]);
    // The slack of 8 lets the end of the list show slightly more tiles than the top.
    EXPECT_LE(int(shown.size()), built + 8);
    // Tile geometry is in the coordinates of the scrolled content, so the viewport rectangle is
    // moved down by the scroll value before the two are compared.
    const QRect viewport(QPoint(0, bar->value()), palette.scrollArea()->viewport()->size());
    EXPECT_TRUE(viewport.intersects(shown.last()->geometry()));
    bar->setValue(0);
    EXPECT_EQ(entriesShown(), entries.mid(0, built));

    // The entry menu of a tile far down the set acts on that tile's entry.
    bar->setValue(bar->maximum());
    SpecialCharacterTile *last = palette.tiles().last();
    const QPoint inside = last->rect().center();
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, inside, last->mapToGlobal(inside));
    QApplication::sendEvent(last, &menuEvent);
    // Searching direct children alone keeps menus that belong to nested widgets out of the result.
    auto *menu = palette.findChild<QMenu *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(menu, nullptr);
    // Makes sure of the action before it is triggered, as the next step changes the set.
    ASSERT_EQ(menu->actions().last()->text(), QStringLiteral("Remove from Set"));
    menu->actions().last()->trigger();
    menu->close();
    // The very last entry is gone. Had the menu used the tile's place on screen, an entry near the
    // start would be missing instead.
    EXPECT_EQ(store.characters(id), entries.mid(0, 2999));
}

TEST_F(SpecialCharactersPalette, FooterFollowsThePointerAcrossNeighbours)
{
    store.setSelectedSetID(SpecialCharacterBuiltIns::setID(SpecialCharacterBuiltIn::arrows));
    SpecialCharactersView &palette = view();
    SpecialCharacterTile *first = palette.tiles()[0];
    SpecialCharacterTile *second = palette.tiles()[1];
    // Taken before hovering and compared at the end, so filling and clearing the footer must not
    // make the layout jump.
    const int height = palette.footer()->height();
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(first, &enter);
    EXPECT_EQ(palette.footerName()->text(), SpecialCharacterInfo::stripName(first->character()));
    // The neighbour's enter arrives before the first tile's leave.
    QApplication::sendEvent(second, &enter);
    // This late leave must not blank the footer: a leave may clear it only if its tile is still
    // the one described.
    QApplication::sendEvent(first, &leave);
    EXPECT_EQ(palette.footerName()->text(), SpecialCharacterInfo::stripName(second->character()));
    EXPECT_EQ(palette.footerCodePoints()->text(), SpecialCharacterInfo::codePoints(second->character()));
    EXPECT_TRUE(second->isHovered());
    EXPECT_FALSE(first->isHovered());
    QApplication::sendEvent(second, &leave);
    EXPECT_EQ(palette.footerName()->text(), QStringLiteral(" "));
    EXPECT_EQ(palette.footerCodePoints()->text(), QString());
    EXPECT_EQ(palette.footer()->height(), height);

    // It repeats what the tile says, so assistive technology does not reach it.
    QAccessibleInterface *footer = QAccessible::queryAccessibleInterface(palette.footer());
    ASSERT_NE(footer, nullptr);
    EXPECT_TRUE(footer->state().invisible);
    // Hiding the footer itself is not enough; its labels must not be offered as children either.
    EXPECT_EQ(footer->childCount(), 0);
}

TEST_F(SpecialCharactersPalette, AddRowAddsTypedTextAndRefusesWhatSplitsIntoNothing)
{
    const QString id = makeUserSet(QStringLiteral("Mine"), QStringLiteral("a"));
    SpecialCharactersView &palette = view();
    QLineEdit *field = palette.addField();
    // Covers an empty field and one with white space alone; neither yields an entry.
    for (const QString &nothing : {QString(), QStringLiteral("  \t ")}) {
        field->setText(nothing);
        EXPECT_FALSE(palette.addButton()->isEnabled());
        // Return reaches the field although the button is disabled, so this path needs a refusal
        // of its own. The text stays as typed.
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(store.characters(id), QStringList{QStringLiteral("a")});
        EXPECT_EQ(field->text(), nothing);
    }
    // Splits into "a" and "b". The set already has "a", so "b" alone is added, and no beep sounds
    // for the duplicate.
    field->setText(QStringLiteral("a b"));
    EXPECT_TRUE(palette.addButton()->isEnabled());
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(store.characters(id), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_TRUE(field->text().isEmpty()) << "cleared even though one entry was there already";

    QAction *addAsOne = palette.addButton()->menu()->actions().value(0);
    ASSERT_NE(addAsOne, nullptr);
    EXPECT_EQ(addAsOne->text(), QStringLiteral("Add as One Entry"));
    // As a single entry "a" is a plain duplicate, so nothing can be added. This time it beeps, and
    // the count of 1 also shows that the earlier steps were silent.
    field->setText(QStringLiteral("a"));
    addAsOne->trigger();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(field->text(), QStringLiteral("a")) << "refused text stays";
    // Two characters that have to stay together as one entry, without being split like ordinary
    // input.
    field->setText(QStringLiteral("->"));
    addAsOne->trigger();
    EXPECT_EQ(store.characters(id).last(), QStringLiteral("->"));
    EXPECT_TRUE(field->text().isEmpty());
}

TEST_F(SpecialCharactersPalette, RemoveFromSetRemovesThePositionNotTheName)
{
    const QString id = makeUserSet(QStringLiteral("Mine"), QStringLiteral("abc"));
    store.renameCharacter(QStringLiteral("a"), id, QStringLiteral("Same"));
    store.renameCharacter(QStringLiteral("b"), id, QStringLiteral("Same"));
    SpecialCharactersView &palette = view();
    std::unique_ptr<QMenu> menu(palette.makeContextMenu(1));
    // Entries "a" and "b" share the name "Same" and the menu belongs to index 1. Looking the entry
    // up by name could remove "a"; by position it is "b".
    menu->actions().last()->trigger();
    EXPECT_EQ(store.characters(id), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
}

TEST_F(SpecialCharactersPalette, ClickingATileInsertsIt)
{
    DocumentWindow document;
    SpecialCharacterInsertion::setMainWindow(&document.window);
    store.setSelectedSetID(SpecialCharacterBuiltIns::setID(SpecialCharacterBuiltIn::arrows));
    SpecialCharacterTile *tile = view().tiles()[0];
    QTest::mouseClick(tile, Qt::LeftButton);
    // The document was empty, so its text must equal the clicked entry and nothing else.
    EXPECT_EQ(document.text->string(), tile->character());
}

// -- Tiles

TEST_F(SpecialCharactersPalette, TilesDescribeTheirEntry)
{
    const QString id = makeUserSet(QStringLiteral("Mine"), QStringLiteral("→"));
    store.renameCharacter(QStringLiteral("→"), id, QStringLiteral("Go"));
    SpecialCharactersView &palette = view();
    ASSERT_EQ(palette.tiles().size(), 1);
    SpecialCharacterTile *named = palette.tiles()[0];
    // The arrow is visible by itself and needs no label, unlike the no-break space further down.
    EXPECT_FALSE(named->label().has_value());
    EXPECT_EQ(named->toolTip(), SpecialCharacterInfo::tooltip(QStringLiteral("→"), QStringLiteral("Go")));
    QAccessibleInterface *namedAccess = QAccessible::queryAccessibleInterface(named);
    ASSERT_NE(namedAccess, nullptr);
    EXPECT_EQ(namedAccess->text(QAccessible::Name), QStringLiteral("Go"));
    // With a custom name in the Name text, the Unicode name moves into the value beside the code
    // point.
    EXPECT_EQ(namedAccess->text(QAccessible::Value), QStringLiteral("Rightwards Arrow, U+2192"));

    store.setSelectedSetID(SpecialCharacterBuiltIns::setID(SpecialCharacterBuiltIn::spaces));
    // Built from its number because a literal no-break space looks just like an ordinary one in
    // the source.
    const QString noBreak(QChar(0x00A0));
    SpecialCharacterTile *space = nullptr;
    for (SpecialCharacterTile *tile : palette.tiles())
        if (tile->character() == noBreak)
            space = tile;
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->label(), QStringLiteral("NBSP"));
    QAccessibleInterface *spaceAccess = QAccessible::queryAccessibleInterface(space);
    EXPECT_EQ(spaceAccess->text(QAccessible::Name), SpecialCharacterInfo::name(noBreak));
    // Without a custom name the Unicode name is already the Name text, so the value carries the
    // code point alone.
    EXPECT_EQ(spaceAccess->text(QAccessible::Value), QStringLiteral("U+00A0"));
}

TEST(SpecialCharacterTileFit, ShrinksStepByStepButNotBelowTheFloor)
{
    QFont font = QApplication::font();
    const QString wide = QStringLiteral("WWWWWWWW");
    // The arguments after the text are the width to fit, the starting size and the smallest share
    // of it: 20 * 0.4 makes 8 the floor.
    const qreal fitted = SpecialCharacterTile::fittingPointSize(font, wide, 40, 20, 0.4);
    EXPECT_LT(fitted, 20);
    EXPECT_GE(fitted, 8);
    font.setPointSizeF(fitted);
    // Shrinking may end in two ways: the text fits into 40, or the size has reached the floor and
    // the text may still be too wide.
    EXPECT_TRUE(fitted == 8 || QFontMetricsF(font).horizontalAdvance(wide) <= 40);
    EXPECT_EQ(SpecialCharacterTile::fittingPointSize(font, QStringLiteral("·"), 40, 20, 0.4), 20);
    // Eighty letters cannot fit into 40, so the result is the floor itself, 9 * 0.6 = 5.4.
    EXPECT_EQ(SpecialCharacterTile::fittingPointSize(font, wide.repeated(10), 40, 9, 0.6), 9 * 0.6);
}

TEST_F(SpecialCharactersPalette, PressingAHoveredTileShowsThePressedFill)
{
    store.setSelectedSetID(SpecialCharacterBuiltIns::setID(SpecialCharacterBuiltIn::arrows));
    SpecialCharacterTile *tile = view().tiles()[0];
    // Samples near the left edge at half height, where the fill shows and the centred character
    // does not.
    auto edgeColour = [&] { return tile->grab().toImage().pixelColor(2, tile->height() / 2); };
    const QColor plain = edgeColour();
    tile->setHovered(true);
    const QColor hovered = edgeColour();
    EXPECT_NE(hovered, plain);
    tile->setDown(true);
    const QColor pressed = edgeColour();
    const QColor accent = tile->palette().color(QPalette::Highlight);
    // A quarter of the way from the plain colour to the accent: 200 towards 40 gives 160. The base
    // is the plain colour, so the pressed fill replaces the hover fill and does not lie on top of
    // it.
    auto blended = [&](int base, int over) { return base + (over - base) * 0.25; };
    EXPECT_NEAR(pressed.red(), blended(plain.red(), accent.red()), 3);
    EXPECT_NEAR(pressed.green(), blended(plain.green(), accent.green()), 3);
    EXPECT_NEAR(pressed.blue(), blended(plain.blue(), accent.blue()), 3);
}

// -- Dragging and dropping

class SpecialCharactersDrop : public SpecialCharactersPalette {
protected:
    // Not owned here: the shared settings hold the portal, and this pointer is valid until
    // TearDown replaces it.
    FakeSettingsPortal *desktop = nullptr;
    QString id;

    void SetUp() override
    {
        // The base comes first because the lines below need its controller.
        SpecialCharactersPalette::SetUp();
        auto portal = std::make_unique<FakeSettingsPortal>();
        // The address is taken before the move, which leaves the unique_ptr empty.
        desktop = portal.get();
        SystemSettings::shared().setPortal(std::move(portal));
        id = makeUserSet(QStringLiteral("Mine"), QStringLiteral("abcd"));
        controller->showPanel();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->existingPanel()));
    }
    void TearDown() override
    {
        // A new portal drops the one this test may have changed, so reduced motion does not carry
        // over into later tests.
        SystemSettings::shared().setPortal(std::make_unique<FakeSettingsPortal>());
        SpecialCharactersPalette::TearDown();
    }

    // Looks the tile up afresh on each call, since reordering changes which tile has an index.
    // Keep the pointer when a certain tile is meant.
    SpecialCharacterTile *tile(int index) { return view().tiles()[index]; }
    // The tile's drop answer: whether it took the drop, and the action it proposed.
    static bool enter(SpecialCharacterTile *target, const QMimeData &data)
    {
        // Offers both copy and move, which leaves the choice to the tile. The event keeps just a
        // pointer to the data, so the data must outlive the delivery.
        QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
        return event.isAccepted();
    }
    // A drop always follows its enter.
    static std::pair<bool, Qt::DropAction> drop(SpecialCharacterTile *target, const QMimeData &data)
    {
        enter(target, data);
        QDropEvent event(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
        return {event.isAccepted(), event.dropAction()};
    }
    static std::unique_ptr<QMimeData> text(const QString &value)
    {
        auto data = std::make_unique<QMimeData>();
        data->setText(value);
        return data;
    }
};

TEST_F(SpecialCharactersDrop, DraggingAnEntryReordersLiveAndTheDropAddsNothing)
{
    SpecialCharacterTile *a = tile(0);
    // Announces the start of a drag directly; a real QDrag would block the test until the drop.
    a->onDrag(true);
    const auto payload = text(QStringLiteral("a"));
    EXPECT_TRUE(enter(a, *payload));
    EXPECT_EQ(store.characters(id), (QStringList{"a", "b", "c", "d"})) << "over its own tile nothing moves";
    // Entering the tile at index 2 moves "a" there at once, which turns a b c d into b c a d
    // before any drop.
    EXPECT_TRUE(enter(tile(2), *payload));
    EXPECT_EQ(store.characters(id), (QStringList{"b", "c", "a", "d"}));
    EXPECT_EQ(entriesShown(), (QStringList{"b", "c", "a", "d"}));
    EXPECT_EQ(tile(2), a) << "the same tile moved";
    EXPECT_NE(a->findChild<QPropertyAnimation *>(), nullptr) << "slides with motion on";

    // The helper sends an enter first, so "a" moves from index 2 to 1 and the order becomes b a c
    // d. The drop itself then just ends the drag.
    const auto [accepted, action] = drop(tile(1), *payload);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(action, Qt::MoveAction);
    // Dropped text is added on a later turn, so events have to run before "nothing added" means
    // anything.
    QCoreApplication::processEvents();
    EXPECT_EQ(store.characters(id), (QStringList{"b", "a", "c", "d"})) << "nothing added";
    EXPECT_FALSE(view().dragging().has_value());
}

TEST_F(SpecialCharactersDrop, WithReduceMotionTheTilesJump)
{
    desktop->change(QStringLiteral("reduced-motion"), 1u);
    ASSERT_TRUE(SystemSettings::shared().reduceMotion());
    SpecialCharacterTile *a = tile(0);
    // Saved before the move, because tile(2) is a different tile afterwards.
    const QRect third = tile(2)->geometry();
    a->onDrag(true);
    enter(tile(2), *text(QStringLiteral("a")));
    EXPECT_EQ(a->findChild<QPropertyAnimation *>(), nullptr);
    // The geometry is final right after the enter, without a turn of the event loop.
    EXPECT_EQ(a->geometry(), third);
}

TEST_F(SpecialCharactersDrop, TextFromElsewhereIsAddedOnALaterTurn)
{
    // "a" is in the set already while "e" and the arrow are new, so four entries become six.
    const auto payload = text(QStringLiteral("ae→"));
    EXPECT_TRUE(enter(tile(1), *payload));
    const auto [accepted, action] = drop(tile(1), *payload);
    EXPECT_TRUE(accepted);
    // Copy tells the source to keep its text; a move within the set answers with MoveAction
    // instead.
    EXPECT_EQ(action, Qt::CopyAction);
    EXPECT_EQ(store.characters(id).size(), 4) << "not yet";
    QCoreApplication::processEvents();
    EXPECT_EQ(store.characters(id), (QStringList{"a", "b", "c", "d", "e", "→"}));

    // Other text types count; a URL list alone is no text and is refused.
    QMimeData html;
    // Carries no plain text at all, so the drop has to find its text through the other type.
    html.setData(QStringLiteral("text/html"), QByteArrayLiteral("f"));
    EXPECT_TRUE(drop(tile(0), html).first);
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/x.png"))});
    EXPECT_FALSE(enter(tile(0), file));
    EXPECT_FALSE(drop(tile(0), file).first);
    QCoreApplication::processEvents();
    // "f" came from the first drop and is still last, so the file added nothing behind it.
    EXPECT_EQ(store.characters(id).last(), QStringLiteral("f"));
}

TEST_F(SpecialCharactersDrop, ADragThatEndedElsewhereIsNotTakenForAMove)
{
    tile(3)->onDrag(true);
    tile(3)->onDrag(false); // the drag was dropped in another window
    // "d" is the entry whose drag just ended. If that drag were still remembered, this drop could
    // pass for a move and the arrow would be lost.
    const auto [accepted, action] = drop(tile(0), *text(QStringLiteral("d→")));
    EXPECT_TRUE(accepted);
    QCoreApplication::processEvents();
    EXPECT_EQ(store.characters(id), (QStringList{"a", "b", "c", "d", "→"}));
}

TEST_F(SpecialCharactersDrop, OnlyTilesOfUserSetsTakeDrops)
{
    EXPECT_TRUE(tile(0)->acceptDrops());
    // The surfaces around the tiles take no drops, so text let go between tiles is not added.
    EXPECT_FALSE(view().scrollArea()->viewport()->acceptDrops());
    EXPECT_FALSE(view().scrollArea()->widget()->acceptDrops());
    EXPECT_FALSE(view().acceptDrops());
    store.setSelectedSetID(SpecialCharacterBuiltIns::setID(SpecialCharacterBuiltIn::greek));
    ASSERT_FALSE(view().tiles().isEmpty());
    EXPECT_FALSE(tile(0)->acceptDrops());
    EXPECT_FALSE(enter(tile(0), *text(QStringLiteral("x"))));
    // An empty user set has no tiles, and with them no place to drop on; its add row is the way to
    // fill it.
    store.createSet(QStringLiteral("Empty"));
    EXPECT_TRUE(view().tiles().isEmpty());
}
