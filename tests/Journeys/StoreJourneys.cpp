// A note's life in the store seen from the window: its properties edited in Read mode, another
// program writing it while the user types, and a rename in the middle of an editing session.
#include "Journey.h"
#include "JourneyFaults.h"

#include "Tovel/Editor/EditorView.h"
#include "Tovel/Editor/TovelNSTextView.h"
#include "Tovel/Overlay/MoveNoteOverlay.h"
#include "Tovel/Properties/PropertiesCardView.h"
#include "Tovel/Properties/PropertyCardWidgets.h"
#include "Tovel/Reading/ReadingView.h"
#include "Tovel/TovelApp.h"
#include "Tovel/TovelMainWindow.h"
#include "TovelStore/VaultStore.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Every properties card the user can see, in any window.
QList<PropertiesCardView *> shownCards()
{
    QList<PropertiesCardView *> shown;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        if (auto *card = qobject_cast<PropertiesCardView *>(top))
            shown.append(card);
        for (PropertiesCardView *card : top->findChildren<PropertiesCardView *>())
            if (card->isVisible())
                shown.append(card);
    }
    return shown;
}

ReadingView *shownReadingView(Journey &journey)
{
    for (ReadingView *view : journey.mainWindow().findChildren<ReadingView *>())
        if (view->isVisible())
            return view;
    return nullptr;
}

// The vault's file names that hold a conflict copy.
QStringList conflictCopies(const Journey &journey)
{
    return QDir(journey.vaultPath()).entryList({QStringLiteral("*conflict*")}, QDir::Files);
}


// The main window is active again, as it is when the user clicks on it.
void backToTheWindow(Journey &journey)
{
    journey.mainWindow().activateWindow();
    EXPECT_TRUE(Journey::waitUntil([&] { return QApplication::activeWindow() == &journey.mainWindow(); }))
        << "the window never became active again";
}

// The pointer comes to rest over `widget` (its row shows its controls), then clicks it there.
void hoverAndClick(Journey &journey, QWidget *widget)
{
    QWidget *row = widget->parentWidget();
    QTest::mouseMove(row, row->rect().center());
    Journey::settle(50);
    QTest::mouseMove(widget, widget->rect().center());
    Journey::settle(50);
    journey.click(widget);
}

const QByteArray cardNote = "---\ntitle: Plan\nstatus: draft\nowner: Ada\n---\nThe body stays.\n";

} // namespace

// Removing a property and applying the card's source in Read mode write the change once: no old
// value comes back, no alert, no conflict copy, and one card on the page.
TEST(JourneysStore, PropertiesEditedInReadModeAreWrittenOnceAndShownOnce)
{
    struct Case {
        const char *name;
        std::function<void(Journey &, PropertiesCardView &)> edit;
        std::function<bool(const QByteArray &)> written;
    };
    const QList<Case> cases{
        {"remove a property",
         [](Journey &journey, PropertiesCardView &card) {
             QWidget *remove = card.removeButton(QStringLiteral("status"));
             ASSERT_NE(remove, nullptr);
             hoverAndClick(journey, remove);
         },
         [](const QByteArray &file) {
             return !file.contains("status") && file.contains("title: Plan") && file.contains("owner: Ada")
                 && file.endsWith("The body stays.\n");
         }},
        {"apply the source",
         [](Journey &journey, PropertiesCardView &card) {
             journey.click(card.modeButton());
             ASSERT_TRUE(Journey::waitUntil([&] { return card.sourceEditor()->isVisible(); })) << "no source editor";
             QWidget *viewport = card.sourceEditor()->viewport();
             journey.click(viewport, viewport->rect().center());
             journey.press(QKeySequence(Qt::CTRL | Qt::Key_A));
             journey.type(QStringLiteral("title: Plan\nstatus: done"));
             QPushButton *apply = card.findChild<QPushButton *>(QStringLiteral("PropertiesApply"));
             ASSERT_NE(apply, nullptr);
             journey.click(apply);
         },
         [](const QByteArray &file) {
             return file.contains("status: done") && !file.contains("draft") && !file.contains("owner")
                 && file.endsWith("The body stays.\n");
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Journey journey;
        journey.writeFiles({{QStringLiteral("Card.md"), cardNote}, {QStringLiteral("Other.md"), "Other.\n"}});
        journey.startInVault();
        journey.openBySwitcher(QStringLiteral("Card"));
        journey.press(QKeySequence(Qt::CTRL | Qt::Key_2));
        ASSERT_TRUE(Journey::waitUntil([&] { return shownReadingView(journey) && shownCards().size() == 1; }))
            << "Read mode shows no card";
        Journey::settle(200);
        PropertiesCardView *card = shownCards().first();

        c.edit(journey, *card);
        EXPECT_TRUE(Journey::waitUntil([&] { return c.written(journey.readFile(QStringLiteral("Card.md"))); }))
            << journey.readFile(QStringLiteral("Card.md")).toStdString();
        // Long enough for a stale write, its conflict copy and its alert to show.
        Journey::settle(1500);
        EXPECT_TRUE(c.written(journey.readFile(QStringLiteral("Card.md"))))
            << "the old values came back: " << journey.readFile(QStringLiteral("Card.md")).toStdString();
        EXPECT_TRUE(conflictCopies(journey).isEmpty()) << qPrintable(conflictCopies(journey).join(QStringLiteral(", ")));
        EXPECT_EQ(alertDialog(), nullptr) << "an alert is up: "
                                         << qPrintable(journey.app().store().errorMessage().value_or(QString()));
        EXPECT_EQ(shownCards().size(), 1);
        if (QDialog *alert = alertDialog()) {
            alert->reject();
            backToTheWindow(journey);
        }
    }
}

// Another program rewrites the note while the user types: the user's text goes to a conflict
// copy, and from then on the note holds the other program's text, with what the user types next
// added to it. Every text is on disk somewhere.
TEST(JourneysStore, AfterAConflictCopyTheNoteKeepsTheOtherProgramsText)
{
    Journey journey;
    journey.writeFiles({{QStringLiteral("Shared.md"), "Shared start.\n"}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Shared"));
    journey.clickIntoText();
    journey.type(QStringLiteral("Ours first."));
    ASSERT_TRUE(journey.waitForFile(QStringLiteral("Shared.md"), "Shared start.\nOurs first."));

    // Within the autosave's pause: the store still holds typing it has not written.
    journey.type(QStringLiteral(" Ours second."));
    journey.writeFile(QStringLiteral("Shared.md"), "Theirs, written by another program.\n");
    journey.type(QStringLiteral(" Ours third."));

    ASSERT_TRUE(Journey::waitUntil([&] { return !conflictCopies(journey).isEmpty(); })) << "no conflict copy";
    // Answered as a user who turns to it does: the typing just before it went on into the note.
    if (Journey::waitUntil([] { return alertDialog() != nullptr; }, 3000))
        dismissAlert(journey);
    // Back in the window, as a click on it brings it.
    backToTheWindow(journey);
    const QString copy = conflictCopies(journey).first();
    EXPECT_EQ(journey.readFile(copy), "Shared start.\nOurs first. Ours second. Ours third.");
    EXPECT_TRUE(Journey::waitUntil([&] { return journey.editorText() == QStringLiteral("Theirs, written by another program.\n"); }))
        << "the note shows " << qPrintable(journey.editorText());

    journey.clickIntoText();
    journey.type(QStringLiteral("Ours after."));
    EXPECT_TRUE(journey.waitForFile(QStringLiteral("Shared.md"), "Theirs, written by another program.\nOurs after."))
        << journey.readFile(QStringLiteral("Shared.md")).toStdString();
    journey.quit();
    EXPECT_EQ(journey.readFile(QStringLiteral("Shared.md")), "Theirs, written by another program.\nOurs after.");
    EXPECT_EQ(journey.readFile(copy), "Shared start.\nOurs first. Ours second. Ours third.");
}

// Renaming a note keeps its editing session: undo still reaches the typing made before the
// rename, and the renamed file follows it.
TEST(JourneysStore, UndoAfterARenameReachesTheTypingBeforeIt)
{
    Journey journey;
    journey.writeFiles({{QStringLiteral("Draft.md"), "Kept line.\n"}, {QStringLiteral("Other.md"), "Links to [[Draft]].\n"}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Draft"));
    journey.clickIntoText();
    journey.type(QStringLiteral("Typed before the rename"));
    ASSERT_TRUE(journey.waitForFile(QStringLiteral("Draft.md"), "Kept line.\nTyped before the rename"));

    const QPointer<EditorView> editor = journey.editor();
    QLineEdit *title = editor->titleField();
    journey.click(title, title->rect().center());
    ASSERT_TRUE(Journey::waitUntil([&] { return Journey::focusWidget() == title; })) << "the title field took no focus";
    journey.press(QKeySequence(Qt::CTRL | Qt::Key_A));
    journey.type(QStringLiteral("Final"));
    journey.press(Qt::Key_Return);
    ASSERT_TRUE(Journey::waitUntil([&] { return QFileInfo::exists(journey.pathOf(QStringLiteral("Final.md"))); })) << "no rename";
    ASSERT_TRUE(Journey::waitUntil([&] { return journey.editor() && journey.editor()->note().id() == QStringLiteral("Final.md"); }));
    ASSERT_TRUE(editor && journey.editor() == editor) << "the renamed note got another editor";
    EXPECT_EQ(editor->titleField()->text(), QStringLiteral("Final"));

    journey.clickIntoText();
    // However the typing was grouped into undo steps, a few presses take all of it back.
    for (int press = 0; press < 8 && journey.editorText() != QStringLiteral("Kept line.\n"); ++press)
        journey.press(QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_EQ(journey.editorText(), QStringLiteral("Kept line.\n")) << "undo did not reach the typing before the rename";
    EXPECT_TRUE(journey.waitForFile(QStringLiteral("Final.md"), "Kept line.\n"))
        << journey.readFile(QStringLiteral("Final.md")).toStdString();
    EXPECT_FALSE(QFileInfo::exists(journey.pathOf(QStringLiteral("Draft.md"))));
    EXPECT_EQ(journey.readFile(QStringLiteral("Other.md")), "Links to [[Final]].\n");
}

// Moving a note into a folder changes its path, not its text: the pane goes on with the same text
// view, so the keys come back to the caret where it was, and undo still reaches the typing made
// before the move.
TEST(JourneysStore, AMoveKeepsTheNotesTextViewCaretAndUndo)
{
    Journey journey;
    journey.writeFiles({{QStringLiteral("Draft.md"), "Kept line.\n"}, {QStringLiteral("Archive/Shelf.md"), "Already filed.\n"}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Draft"));
    journey.clickIntoText();
    journey.press(QKeySequence(Qt::CTRL | Qt::Key_End));
    journey.type(QStringLiteral("Typed before the move"));
    ASSERT_TRUE(journey.waitForFile(QStringLiteral("Draft.md"), "Kept line.\nTyped before the move"));

    const QPointer<EditorView> editor = journey.editor();
    ASSERT_TRUE(editor);
    const QPointer<TovelNSTextView> textView = editor->textView();
    journey.press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
    const auto panel = [&] { return journey.mainWindow().findChild<MoveNoteOverlay *>(); };
    ASSERT_TRUE(Journey::waitUntil([&] { return panel() && Journey::focusWidget() == panel()->field(); })) << "no move panel";
    journey.type(QStringLiteral("Archive"));
    ASSERT_TRUE(Journey::waitUntil([&] { return panel() && panel()->destinations() == QStringList{QStringLiteral("Archive")}; }));
    journey.press(Qt::Key_Return);
    ASSERT_TRUE(Journey::waitUntil([&] { return QFileInfo::exists(journey.pathOf(QStringLiteral("Archive/Draft.md"))); })) << "no move";
    ASSERT_TRUE(Journey::waitUntil([&] { return journey.editor() && journey.editor()->note().id() == QStringLiteral("Archive/Draft.md"); }));
    EXPECT_TRUE(editor && journey.editor() == editor) << "the moved note got another editor";
    EXPECT_TRUE(textView && editor && editor->textView() == textView) << "the moved note got another text view";

    // The keys go back to where they were typed, without a click.
    ASSERT_TRUE(Journey::waitUntil([&] { return textView && Journey::focusWidget() == textView; })) << "the text took no keys back";
    journey.type(QStringLiteral(", then after"));
    EXPECT_TRUE(journey.waitForFile(QStringLiteral("Archive/Draft.md"), "Kept line.\nTyped before the move, then after"))
        << journey.readFile(QStringLiteral("Archive/Draft.md")).toStdString();

    for (int press = 0; press < 12 && journey.editorText() != QStringLiteral("Kept line.\n"); ++press)
        journey.press(QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_EQ(journey.editorText(), QStringLiteral("Kept line.\n")) << "undo did not reach the typing before the move";
    EXPECT_TRUE(journey.waitForFile(QStringLiteral("Archive/Draft.md"), "Kept line.\n"))
        << journey.readFile(QStringLiteral("Archive/Draft.md")).toStdString();
    EXPECT_FALSE(QFileInfo::exists(journey.pathOf(QStringLiteral("Draft.md"))));
}
