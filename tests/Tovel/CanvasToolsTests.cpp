/*
 * Drives the controls laid over a canvas: the tool capsule with its note menu, link prompt and
 * picture picker, then the view rail and the shortcut sheet. Each test builds a Pane over a vault
 * on disk, works the real widgets and, where cards are concerned, reads the board's document to
 * see what was added, grouped or undone. Buttons are mostly reached by their position in
 * buttons(), so the tests that pin the order of the names also explain the indexes used elsewhere.
 * Expected positions are taken from the board before the click that adds a card.
 * AnsweringFilePanel stands in for the file picker, so no dialog has to be answered by hand.
 */
#include "Tovel/Canvas/CanvasLinkPrompt.h"
#include "Tovel/Canvas/CanvasShortcutSheet.h"
#include "Tovel/Canvas/CanvasSurface.h"
#include "Tovel/Canvas/CanvasToolCapsule.h"
#include "Tovel/Canvas/CanvasView.h"
#include "Tovel/Canvas/CanvasViewRail.h"
#include "Tovel/Canvas/CanvasZoomCapsule.h"
#include "Tovel/Canvas/ChromeIconButton.h"
#include "Tovel/FileOpenPanel.h"

#include "Shared/CanvasBoardKit/CanvasBoardView.h"
#include "Shared/CanvasBoardKit/CanvasController.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Shared/UIComponents/UndoManager.h"
#include "TovelCore/Url/AppSignals.h"
#include "common/DiskVault.h"

#include <QApplication>
#include <QBuffer>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Files = QList<std::pair<QString, QByteArray>>;
using File = std::pair<QString, QByteArray>;

// The group spans -20 to 680 across and -20 to 280 down and so encloses both cards. It starts left
// of and above zero, so code that takes the board's origin for granted would put cards in the
// wrong place.
const QByteArray kCardsAndGroup = R"({"nodes":[
    {"id":"g","type":"group","label":"Box","x":-20,"y":-20,"width":700,"height":300},
    {"id":"a","type":"text","text":"A","x":0,"y":0,"width":200,"height":100},
    {"id":"b","type":"text","text":"B","x":300,"y":0,"width":200,"height":100}],"edges":[]})";

// Answers the picker with `answer` and keeps what it was asked.
struct AnsweringFilePanel final : FileOpenPanel {
    // No value stands for a cancelled picker; a list holds the chosen paths.
    std::optional<QStringList> answer;
    QList<Request> requests;
    std::optional<QStringList> chooseFiles(const Request &request) override
    {
        // Recorded before answering, so a cancelled request can be looked at too.
        requests.append(request);
        return answer;
    }
};

// A vault holding the board (and whatever else a test needs), the pane showing it at 900 × 600.
struct Pane {
    // Has to be declared before the view, which uses its store and must be destroyed first.
    DiskVault vault;
    std::unique_ptr<CanvasView> pane;

    explicit Pane(QList<std::pair<QString, QByteArray>> files = {})
        : vault([&] {
              // The lambda runs while the vault is being initialised, which is the last chance to
              // put the board in front of the test's own files. It changes the constructor's
              // by-value copy, so the caller's list stays as it was.
              files.prepend({QStringLiteral("Board.canvas"), kCardsAndGroup});
              return files;
          }())
    {
        pane = std::make_unique<CanvasView>(*vault.store, vault.note(QStringLiteral("Board.canvas")));
        pane->resize(900, 600);
        pane->show();
        // A widget can have the keyboard focus only in the active window, and the tests check
        // hasFocus and send keys.
        QApplication::setActiveWindow(pane.get());
        QCoreApplication::processEvents();
    }

    // Follows surface() without a check, which holds because the board written by the constructor
    // can always be read.
    CanvasBoardView *board() const { return pane->surface()->board(); }
    CanvasToolCapsule *capsule() const { return pane->toolCapsule(); }
    // Where a card put at the centre of the visible area lands, in board units.
    QPointF centreInBoardUnits() const { return board()->centreOfViewport() - board()->origin(); }
};

QStringList names(const QList<ChromeIconButton *> &buttons)
{
    QStringList all;
    for (const ChromeIconButton *b : buttons)
        all.append(b->name());
    return all;
}

// Rebuilds the menu first, as no test opens it on screen. The actions of this rebuild stay in the
// menu, so a test can trigger one of them afterwards.
QStringList menuTexts(CanvasNoteMenuButton *button)
{
    button->rebuildMenu();
    QStringList texts;
    for (const QAction *item : button->menu()->actions())
        texts.append(item->text());
    return texts;
}

// Encodes a real 8 × 8 picture in memory, so whatever loads the file finds a valid PNG behind the
// name. The buffer writes straight into bytes and has to be open before save is called.
QByteArray pngBytes()
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// -- The tool capsule

TEST(CanvasToolCapsule, ShowsItsToolsInOrderWithTheSelectToolAlwaysOn)
{
    Pane p;
    EXPECT_TRUE(p.capsule()->isVisible());
    EXPECT_EQ(p.capsule()->parentWidget(), p.pane->bottomLeadingChrome());
    EXPECT_EQ(names(p.capsule()->buttons()),
              (QStringList{"Select", "New card", "Add picture...", "Group (Ctrl+G)", "Add web link"}));
    EXPECT_EQ(p.capsule()->noteMenuButton()->toolTip(), "Add note from vault");
    EXPECT_EQ(p.capsule()->noteMenuButton()->popupMode(), QToolButton::InstantPopup);
    EXPECT_TRUE(p.capsule()->noteMenuButton()->highlight());
    // The capsule follows the zoom capsule in the bottom-leading corner.
    EXPECT_GT(p.capsule()->x(), p.pane->zoomCapsule()->x());

    ChromeIconButton *select = p.capsule()->buttons().at(0);
    EXPECT_TRUE(select->isOn());
    const CanvasDocument before = p.board()->document();
    // Takes the focus away from the board first; otherwise the check after the click would pass
    // without the click doing anything.
    p.pane->toolCapsule()->setFocus();
    // The tool is already on, and clicking it must not switch it off as it would an ordinary
    // toggle. It returns the focus to the board and leaves the document alone.
    select->click();
    EXPECT_TRUE(p.board()->hasFocus());
    EXPECT_TRUE(select->isOn());
    EXPECT_EQ(p.board()->document(), before);

    p.capsule()->buttons().at(1)->click(); // New card
    EXPECT_EQ(p.board()->document().nodes().size(), before.nodes().size() + 1);
}

TEST(CanvasToolCapsule, GroupIsEnabledOnlyForASelectionWithoutAGroup)
{
    Pane p;
    ChromeIconButton *group = p.capsule()->groupButton();
    const QColor secondary = ZanthTheme::textSecondary().resolved();
    struct Case {
        QSet<QString> selection;
        bool enabled;
    };
    // The order matters: the last, empty selection follows others and shows that clearing a
    // selection disables the button again, not only that it starts out disabled.
    for (const Case &c : {Case{{}, false}, Case{{"a", "b"}, true}, Case{{"a", "g"}, false}, Case{{}, false}}) {
        // As a click does: the selection, then its summary for the chrome.
        p.board()->setSelection(c.selection);
        p.board()->showPopoverForSelection();
        EXPECT_TRUE(group->isVisible());
        EXPECT_EQ(group->isEnabled(), c.enabled) << c.selection.size();
        if (!c.enabled) {
            // A disabled button stays visible but is drawn in the secondary text colour at 0.4 of
            // its opacity: a fully opaque colour would come out at 0.4. The margin allows for
            // rounding in the stored alpha.
            EXPECT_NEAR(group->ink().resolved().alphaF(), secondary.alphaF() * 0.4, 0.01);
        }
    }
    // The loop ended with nothing selected, so the two cards are selected again before grouping.
    p.board()->setSelection({"a", "b"});
    p.board()->showPopoverForSelection();
    group->click();
    int groups = 0;
    for (const CanvasDocument::Node &node : p.board()->document().nodes())
        groups += node.type() == CanvasDocument::NodeType::group;
    // The group that was there from the start and the new one.
    EXPECT_EQ(groups, 2);
}

TEST(CanvasToolCapsule, OffersTheFirstSixtyNotesByTitleAndNoBoards)
{
    QList<std::pair<QString, QByteArray>> files;
    // Written from 75 down to 1, so the expected order can't come from the order in which the
    // files were made. The numbers are padded to two digits, so 9 becomes "09" and sorts before
    // "10".
    for (int i = 75; i >= 1; --i)
        files.append(File(QString("Notes/Note %1.md").arg(i, 2, 10, QChar('0')), "text"));
    // Both names sort before "Note 01", so a board let in by mistake would show up in first place.
    // The second one checks that the extension is matched in any case.
    files.append(File("Alpha.canvas", "{}"));
    files.append(File("Aardvark.CANVAS", "{}"));
    Pane p(files);
    QStringList expected;
    // Notes 61 to 75 fall past the limit. The titles carry neither the folder nor the extension.
    for (int i = 1; i <= 60; ++i)
        expected.append(QString("Note %1").arg(i, 2, 10, QChar('0')));
    EXPECT_EQ(menuTexts(p.capsule()->noteMenuButton()), expected);
}

TEST(CanvasToolCapsule, ANoteChosenFromTheMenuGoesOnTheBoardAtTheCentreOfTheView)
{
    Pane p(Files{{"Plans/Trip.md", "# Trip"}});
    CanvasNoteMenuButton *menu = p.capsule()->noteMenuButton();
    EXPECT_EQ(menuTexts(menu), QStringList{"Trip"});
    // The free place nearest the centre of the visible area, in board units.
    const QRectF expected = p.board()->centredFrame(p.board()->centreOfViewport()).translated(-p.board()->origin());
    // The expected frame has to be worked out before this: once the card is on the board, that
    // place is taken and centredFrame would look for another.
    menu->menu()->actions().at(0)->trigger();
    const CanvasDocument::Node &added = p.board()->document().nodes().last();
    // The menu shows the bare title, but the card keeps the path within the vault, with folder and
    // extension.
    EXPECT_EQ(added.file(), "Plans/Trip.md");
    EXPECT_EQ(added.frame(), expected);

    // A vault of boards alone offers a single line that does nothing.
    Pane boards(Files{{"More.canvas", "{}"}});
    EXPECT_EQ(menuTexts(boards.capsule()->noteMenuButton()), QStringList{"No notes in this vault"});
    EXPECT_FALSE(boards.capsule()->noteMenuButton()->menu()->actions().at(0)->isEnabled());
}

TEST(CanvasToolCapsule, TheLinkPromptAddsTrimmedTextAndAlwaysOpensEmpty)
{
    Pane p;
    CanvasLinkPrompt *prompt = p.capsule()->linkPrompt();
    const auto cards = [&] { return p.board()->document().nodes().size(); };
    const qsizetype start = cards();
    // Every opening goes through here, so each one checks again that the field starts empty. It is
    // the same prompt object throughout, and text left from an earlier use would show.
    const auto open = [&] {
        p.capsule()->buttons().last()->click();
        EXPECT_TRUE(prompt->isVisible());
        EXPECT_EQ(prompt->windowTitle(), "Add web link");
        EXPECT_EQ(prompt->field()->placeholderText(), "https://");
        EXPECT_TRUE(prompt->field()->text().isEmpty());
    };

    open();
    // The spaces at both ends must not reach the card's address.
    QTest::keyClicks(prompt->field(), "  https://example.org/a  ");
    QTest::keyClick(prompt->field(), Qt::Key_Return); // "Add" is the default
    EXPECT_FALSE(prompt->isVisible());
    ASSERT_EQ(cards(), start + 1);
    EXPECT_EQ(p.board()->document().nodes().last().url(), "https://example.org/a");

    open();
    // Trimmed, this is nothing, so Add must not make a card.
    QTest::keyClicks(prompt->field(), "   ");
    prompt->addButton()->click();
    EXPECT_EQ(cards(), start + 1);

    open();
    QTest::keyClicks(prompt->field(), "not yet");
    EXPECT_EQ(prompt->cancelButton()->text(), "Cancel");
    prompt->cancelButton()->click();
    EXPECT_FALSE(prompt->isVisible());
    // Cancelling clears the text at once, not only at the next opening.
    EXPECT_TRUE(prompt->field()->text().isEmpty());
    EXPECT_EQ(cards(), start + 1);
    open();
    // Closes the prompt again, so it isn't left open while the pane is destroyed.
    prompt->reject();
}

TEST(CanvasToolCapsule, ThePickerTakesSeveralPicturesAndPlacesThemAsOneDrop)
{
    Pane p;
    AnsweringFilePanel panel;
    p.pane->setFilePanel(&panel);
    const QString outside = p.vault.harness.folder.filePath("pictures");
    QDir().mkpath(outside);
    QStringList chosen;
    // The upper-case extension still counts as a picture. The text file is handed over although
    // the name filter leaves it out, so the answer itself has to be sorted: three files are chosen
    // and two placed.
    for (const char *name : {"one.png", "two.PNG", "notes.txt"}) {
        QFile file(outside + '/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(name).endsWith("txt") ? QByteArray("text") : pngBytes());
        chosen.append(file.fileName());
    }
    const qsizetype start = p.board()->document().nodes().size();

    panel.answer = std::nullopt; // cancelled
    // Cancelling adds nothing, but the request is recorded, and the checks below read it.
    p.capsule()->buttons().at(2)->click();
    ASSERT_EQ(panel.requests.size(), 1);
    EXPECT_EQ(p.board()->document().nodes().size(), start);
    // Refers into the panel's list, so it may be used only until the next click: that appends a
    // request and may move the list's storage.
    const FileOpenPanel::Request &request = panel.requests.first();
    EXPECT_TRUE(request.allowsMultipleSelection);
    EXPECT_EQ(request.prompt, "Add");
    EXPECT_EQ(request.message, "Choose pictures to put on the board.");
    EXPECT_TRUE(request.overActiveWindow);
    ASSERT_EQ(request.nameFilters.size(), 1);
    EXPECT_TRUE(request.nameFilters.first().contains("*.png"));
    EXPECT_TRUE(request.nameFilters.first().contains("*.jpg"));
    EXPECT_FALSE(request.nameFilters.first().contains("*.txt"));

    panel.answer = chosen;
    // Read before the pictures go in, so it describes the view as it was when the button was
    // clicked.
    const QPointF centre = p.centreInBoardUnits();
    p.capsule()->buttons().at(2)->click();
    const QList<CanvasDocument::Node> nodes = p.board()->document().nodes();
    ASSERT_EQ(nodes.size(), start + 2);
    // Starts as a null rectangle, and uniting that with the first frame gives just that frame. The
    // result is the box around both pictures.
    QRectF placed;
    for (qsizetype i = start; i < nodes.size(); ++i) {
        EXPECT_TRUE(nodes.at(i).isImage());
        // Pictures from outside are copied into the vault.
        EXPECT_TRUE(p.vault.store->attachmentFileUrl(*nodes.at(i).file()));
        placed |= nodes.at(i).frame();
    }
    // The pair as a whole is centred, not each picture; 2 units of slack allow for rounding.
    EXPECT_NEAR(placed.center().x(), centre.x(), 2);
    // One step: a single undo takes both away.
    p.board()->undoManager()->undo();
    EXPECT_EQ(p.board()->document().nodes().size(), start);
}

// -- The view rail and the shortcut sheet

TEST(CanvasViewRail, UndoAndRedoAlwaysEnabledPassToTheWindowsUndoManager)
{
    Pane p;
    CanvasViewRail *rail = p.pane->viewRail();
    EXPECT_EQ(rail->parentWidget(), p.pane->topTrailingChrome());
    const QList<ChromeIconButton *> buttons = rail->buttons();
    EXPECT_EQ(names(buttons), (QStringList{"Undo (Ctrl+Z)", "Redo (Ctrl+Shift+Z)", "Keyboard shortcuts"}));
    EXPECT_EQ(rail->divider()->width(), 18);
    for (ChromeIconButton *b : buttons)
        EXPECT_TRUE(b->isEnabled()) << b->name().toStdString();
    // With an empty history both clicks have to be harmless, as these buttons are never greyed out
    // to prevent them.
    buttons.at(0)->click(); // nothing to undo: nothing happens
    buttons.at(1)->click();

    // A colour change made on the board, not through the rail, gives the two buttons a step to
    // take back and repeat.
    p.board()->setSelection({"a"});
    p.board()->commitColor(QStringLiteral("4"));
    buttons.at(0)->click();
    EXPECT_EQ(p.board()->document().node("a")->color(), std::nullopt);
    buttons.at(1)->click();
    EXPECT_EQ(p.board()->document().node("a")->color(), "4");
    // The rail and the find panel share the corner, 22 points in.
    const QRect corner = rail->geometry().translated(p.pane->topTrailingChrome()->pos());
    EXPECT_EQ(corner.top(), 22);
    // QRect::right() is the last column inside the rectangle, hence the 1: in a pane 900 wide the
    // rail ends at column 877, and 900 - 1 - 877 is 22.
    EXPECT_EQ(p.pane->width() - 1 - corner.right(), 22);
}

TEST(CanvasShortcutSheet, OpensFromTheRailOrTheMenuAndListsTheFourteenRowsInOrder)
{
    Pane p;
    // Compared as one list, so a row that is missing, added, reworded or out of place fails the
    // test.
    const QList<std::pair<QString, QString>> expected = {
        {"Double-click", "New card, or edit the one you clicked"},
        {"N", "New card at the cursor"},
        {"Return", "Edit the selected card"},
        {"Delete", "Delete the selection"},
        {"Drag empty space", "Select several cards"},
        {"Space + drag", "Pan the board"},
        {"Drag a card edge", "Connect it to another card"},
        {"Tab / Shift+Tab", "Walk the connected cards"},
        {"Ctrl+A", "Select all"},
        {"Ctrl+G", "Group the selection (or the group button)"},
        {"Ctrl+F", "Find in canvas"},
        {"Ctrl+0 / Ctrl+1", "Zoom to fit / actual size"},
        {"Shift+1 / Shift+2", "Zoom to fit / to selection"},
        {"Space (dragging)", "Turn off snapping"},
    };
    struct Opening {
        const char *how;
        std::function<void()> open;
    };
    const QList<Opening> openings = {
        {"help button", [&] { p.pane->viewRail()->buttons().last()->click(); }},
        {"notification", [] { AppSignals::instance().post(AppSignals::showCanvasShortcutsName); }},
    };
    for (const Opening &o : openings) {
        // The second opening happens with a card and the group selected, the first with nothing,
        // so the sheet has to open in either state.
        p.board()->setSelection(std::string(o.how) == "notification" ? QSet<QString>{"a", "g"} : QSet<QString>{});
        o.open();
        EXPECT_TRUE(p.pane->shortcutsShown()) << o.how;
        // Fetched anew for each opening, because the pane gives up its sheet after closing it.
        CanvasShortcutSheet *sheet = p.pane->shortcutSheet();
        ASSERT_TRUE(sheet) << o.how;
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(sheet->windowTitle(), "Canvas shortcuts");
        EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
        QList<std::pair<QString, QString>> shown;
        // The two lists run side by side: the key at position i belongs to the description at
        // position i.
        for (int i = 0; i < sheet->keyLabels().size(); ++i)
            shown.append({sheet->keyLabels().at(i)->text(), sheet->descriptionLabels().at(i)->text()});
        EXPECT_EQ(shown, expected);
        // Every description starts the key column and 10 points from where the keys start; the
        // column is 96 points, or wider where the desktop's key names need it to stay on one line.
        EXPECT_GE(sheet->keyColumn(), 96);
        for (QLabel *key : sheet->keyLabels()) {
            EXPECT_EQ(key->x(), 20);
            // Measures the text in the label's own font, so a key name that is too long for the
            // column is caught as it would be cut off.
            EXPECT_LE(QFontMetrics(key->font()).horizontalAdvance(key->text()), key->width()) << key->text().toStdString();
        }
        // At the smallest column width this puts the descriptions at 20 + 96 + 10 = 126; a wider
        // column moves all of them together.
        for (QLabel *text : sheet->descriptionLabels())
            EXPECT_EQ(text->x(), 20 + sheet->keyColumn() + 10) << text->text().toStdString();
        EXPECT_TRUE(sheet->doneButton()->isDefault());
        EXPECT_EQ(sheet->doneButton()->text(), "Done");
        // Each opening is paired with another way of closing: Return on the sheet, which relies on
        // Done being the default button, and a click on Done.
        if (std::string(o.how) == "help button")
            QTest::keyClick(sheet, Qt::Key_Return);
        else
            sheet->doneButton()->click();
        // Lets the events queued by closing run before the pane is asked whether the sheet is
        // gone. The sheet pointer must not be used after this.
        QCoreApplication::processEvents();
        EXPECT_FALSE(p.pane->shortcutsShown()) << o.how;
        EXPECT_FALSE(p.pane->shortcutSheet());
    }
}
