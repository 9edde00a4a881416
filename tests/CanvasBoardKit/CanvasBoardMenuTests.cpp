/*
 * Drives an editable board through its context menus, controller commands, accessibility tree and
 * cursors, and draws the shape glyphs on their own. Each board test builds a fresh board from
 * JSON, so selection and undo history start anew. For menus, a real context-menu event goes to the
 * view, whose menu hook is replaced by one that records the items and may trigger one while the
 * menu is open. The outcome is then read from the document, the selection or the undo stack.
 * Points are given in view coordinates and converted to widget coordinates before an event is
 * sent.
 */
#include "CanvasBoardEditFixture.h"

#include "Shared/CanvasBoardKit/ShapeGlyph.h"
#include "Shared/Themes/ZanthTheme.h"
#include "TovelText/Pasteboard.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Text cards a and b joined by e1, a group g round nothing, a note card, a picture, a link.
const char *kBoard = R"({"nodes":[
    {"id":"a","type":"text","text":"Alpha","x":0,"y":0,"width":100,"height":60},
    {"id":"b","type":"text","text":"Beta","x":200,"y":0,"width":100,"height":60},
    {"id":"g","type":"group","label":"Box","x":0,"y":400,"width":300,"height":200},
    {"id":"n","type":"file","file":"Notes/Plan.md","x":0,"y":120,"width":100,"height":60},
    {"id":"p","type":"file","file":"pic.png","x":200,"y":120,"width":100,"height":60},
    {"id":"l","type":"link","url":"https://example.com/x","x":0,"y":240,"width":100,"height":60}],
  "edges":[{"id":"e1","fromNode":"a","toNode":"b","color":"3"}]})";

// The menu shown for a right-click, written down while it is open: each item's title ("-" for a
// separator), its submenus' items, and which items are checked or disabled.
struct MenuProbe {
    // Top-level items only, in menu order with separators kept, so a test can compare the whole
    // layout at once.
    QStringList titles;
    // Keyed by the title of the item that opens the submenu, not by its full path, so two submenus
    // with the same title would run together.
    QHash<QString, QStringList> submenus;
    // Entries are written as parent/title, for example "Colour/Sage"; a top-level item has an
    // empty parent and so starts with the slash.
    QStringList checked;
    QStringList disabled;
    QList<QVariant> data;

    // Walks the menu depth first. An empty prefix marks the top level, and each submenu is read
    // with its own item's title as the prefix.
    static void read(QMenu &menu, const QString &prefix, MenuProbe &into)
    {
        for (QAction *action : menu.actions()) {
            const QString title = action->isSeparator() ? QStringLiteral("-") : action->text();
            if (prefix.isEmpty())
                into.titles.append(title);
            else
                into.submenus[prefix].append(title);
            if (action->isChecked())
                into.checked.append(prefix + u'/' + title);
            if (!action->isEnabled())
                into.disabled.append(prefix + u'/' + title);
            if (action->menu())
                read(*action->menu(), title, into);
        }
    }
};

// Follows the titles one level per call, dropping the first after each match. The path must not be
// empty, since its first entry is read at once. The first item with a matching title decides: if
// it has no submenu but the path goes on, the result is null even when a later item has the same
// title.
QAction *find(QMenu &menu, const QStringList &path)
{
    for (QAction *action : menu.actions()) {
        if (action->text() != path.first())
            continue;
        if (path.size() == 1)
            return action;
        return action->menu() ? find(*action->menu(), path.mid(1)) : nullptr;
    }
    return nullptr;
}

// Right-clicks the view point with a real context-menu event; chooses `path` while the menu is open.
MenuProbe rightClick(EditBoard &s, QPointF viewPoint, const QStringList &path = {})
{
    MenuProbe probe;
    // Standing in for the real popup, the hook lets the test go on without a user closing the
    // menu.
    s.view->showMenu = [&](QMenu &menu, QPoint) {
        // Read before anything is triggered, so the probe holds the state the user would have
        // seen, not the state after the choice.
        MenuProbe::read(menu, QString(), probe);
        if (!path.isEmpty()) {
            QAction *chosen = find(menu, path);
            // A fatal assertion leaves just this lambda, which is enough to avoid triggering a
            // null action; rightClick still returns the probe.
            ASSERT_NE(chosen, nullptr) << path.join(u'/').toStdString();
            chosen->trigger();
        }
    };
    const QPoint local = s.view->toWidget(viewPoint).toPoint();
    // The event carries the same position twice, in widget and in screen coordinates, so both must
    // come from the one rounded point.
    QContextMenuEvent event(QContextMenuEvent::Mouse, local, s.view->mapToGlobal(local));
    // Delivered synchronously, so the hook has run and the probe is filled before the return.
    QApplication::sendEvent(s.view, &event);
    return probe;
}

QPointF edgeMiddle(const EditBoard &s)
{
    // In kBoard the centres are (50, 30) and (250, 30), so this is (150, 30) in document units,
    // inside the gap between the cards from x = 100 to 200. A point on a card would hit the card
    // instead of the edge.
    return (s.card("a").center() + s.card("b").center()) / 2;
}

CanvasDocument::Edge edgeOf(const EditBoard &s, const QString &id)
{
    for (const CanvasDocument::Edge &e : s.document().edges())
        if (e.id() == id)
            return e;
    // An unknown id gives a default edge, so a test sees wrong values rather than a crash.
    return {};
}

QSet<QString> selected(const EditBoard &s)
{
    return s.view->selectedIDs();
}

} // namespace

TEST(CanvasBoardMenus, RightClickSelectsAnUnselectedCardAloneButKeepsASelectionItBelongsTo)
{
    EditBoard s(kBoard);
    s.view->setSelection({"a", "b"});
    rightClick(s, s.card("n").center());
    // n was outside the selection, so it replaces both cards.
    EXPECT_EQ(selected(s), QSet<QString>{"n"});

    s.view->setSelection({"a", "b"});
    // a belongs to the selection, so both cards stay selected and Delete takes b as well.
    rightClick(s, s.card("a").center(), {"Delete"});
    EXPECT_FALSE(s.document().node("a"));
    EXPECT_FALSE(s.document().node("b"));
    EXPECT_EQ(s.undo().undoActionName(), "Delete Cards");
}

TEST(CanvasBoardMenus, RightClickingAnEdgeSelectsItInsteadOfTheCards)
{
    EditBoard s(kBoard);
    s.view->setSelection({"a"});
    const MenuProbe probe = rightClick(s, edgeMiddle(s));
    EXPECT_TRUE(selected(s).isEmpty());
    EXPECT_EQ(s.view->selectedEdge(), "e1");
    // A selected edge is not reported as a card selection by the controller.
    EXPECT_EQ(s.controller.selection(), std::nullopt);
    EXPECT_EQ(probe.titles,
              (QStringList{"Edit Label", "Colour", "Direction", "-", "Go to Source", "Go to Target", "-", "Delete Edge"}));
    // The edge's own colour and direction are checked; nothing else.
    EXPECT_EQ(probe.checked, (QStringList{"Colour/Sage", "Direction/Forwards"}));
}

TEST(CanvasBoardMenus, EachKindOfCardAndTheEmptyBoardListTheirItemsInOrder)
{
    // Shared by all five kinds; they differ in the items before it and in the wording of the
    // delete item after it.
    const QStringList tail{"Colour", "-", "Bring to Front", "Send to Back", "-", "Cut", "Copy", "Duplicate",
                           "Group Selection", "Zoom to Selection", "-"};
    const QStringList connect{"Connect to Another Card"};
    struct Case {
        const char *card;
        QStringList head;
        QString last;
    } cases[] = {
        {"a", QStringList{"Edit"} + connect, "Delete"},
        {"g", {"Rename Group", "Select the Cards Inside"}, "Delete Group (Its Cards Stay)"},
        {"n", QStringList{"Open Note"} + connect, "Delete"},
        {"p", QStringList{"Open File", "Add Caption"} + connect, "Delete"},
        {"l", QStringList{"Open Link", "Copy Link Address"} + connect, "Delete"},
    };
    for (const Case &c : cases) {
        // A new board for each case, so the card selected by the previous right-click cannot
        // affect this menu.
        EditBoard s(kBoard);
        // A group is hit on its rim.
        const QRectF r = s.card(c.card);
        // Two units below the top edge. The other kinds are hit at their centre.
        const QPointF at = QString::fromLatin1(c.card) == u"g" ? QPointF(r.center().x(), r.top() + 2) : r.center();
        const MenuProbe probe = rightClick(s, at);
        EXPECT_EQ(probe.titles, c.head + tail + QStringList{c.last}) << c.card;
        EXPECT_TRUE(probe.disabled.isEmpty()) << c.card;
    }

    EditBoard s(kBoard);
    // b ends at (300, 60), so in document units this is (340, 210): right of the picture card and
    // above the group, which starts at y = 400.
    const MenuProbe empty = rightClick(s, s.card("b").bottomRight() + QPointF(40, 150));
    EXPECT_EQ(empty.titles, (QStringList{"New Card Here", "Add Note from Vault", "-", "Select All", "Zoom to Fit",
                                         "Actual Size", "-", "Export as PDF...", "Export as Image..."}));
}

TEST(CanvasBoardMenus, FileCardItemsFollowThePathAndTheCaption)
{
    EditBoard s(R"({"nodes":[
        {"id":"abs","type":"file","file":"/home/u/Plan.md","x":0,"y":0,"width":100,"height":60},
        {"id":"pdf","type":"file","file":"Docs/Spec.pdf","x":200,"y":0,"width":100,"height":60},
        {"id":"cap","type":"file","file":"pic.png","caption":"Sunset","x":0,"y":200,"width":100,"height":60}],
      "edges":[]})");
    // The .md ending alone does not make a note: this absolute path gets "Open File", while the
    // relative Notes/Plan.md in kBoard gets "Open Note".
    EXPECT_EQ(rightClick(s, s.card("abs").center()).titles.first(), "Open File");
    EXPECT_EQ(rightClick(s, s.card("pdf").center()).titles.first(), "Open File");
    // An existing caption changes the second item from "Add Caption" to "Edit Caption".
    EXPECT_EQ(rightClick(s, s.card("cap").center()).titles.mid(0, 2), (QStringList{"Open File", "Edit Caption"}));
}

TEST(CanvasBoardMenus, ColourSubmenusCheckOnlyForEdges)
{
    EditBoard s(kBoard);
    const MenuProbe card = rightClick(s, s.card("b").center());
    EXPECT_EQ(card.submenus["Colour"].mid(0, 2), (QStringList{"No Colour", "-"}));
    // The two extra entries are "No Colour" and the separator; the other six are the colours.
    EXPECT_EQ(card.submenus["Colour"].size(), 2 + 6);
    EXPECT_TRUE(card.checked.isEmpty());

    EditBoard plain(R"({"nodes":[
        {"id":"a","type":"text","text":"A","x":0,"y":0,"width":100,"height":60},
        {"id":"b","type":"text","text":"B","x":200,"y":0,"width":100,"height":60}],
      "edges":[{"id":"e1","fromNode":"a","toNode":"b","fromEnd":"arrow","toEnd":"none"}]})");
    const MenuProbe edge = rightClick(plain, edgeMiddle(plain), {"Colour", "Clay"});
    // These are the marks from before Clay was chosen: no colour, and an arrow at the from end
    // alone, which reads as Backwards. The document, checked next, already has the new colour.
    EXPECT_EQ(edge.checked, (QStringList{"Colour/No Colour", "Direction/Backwards"}));
    EXPECT_EQ(edgeOf(plain, "e1").color(), "1");
    rightClick(plain, edgeMiddle(plain), {"Direction", "Both Ways"});
    EXPECT_EQ(edgeOf(plain, "e1").fromEnd(), CanvasDocument::EndShape::arrow);
    EXPECT_EQ(edgeOf(plain, "e1").toEnd(), CanvasDocument::EndShape::arrow);
}

TEST(CanvasBoardMenus, ADirectionOtherThanTwoKnownMarksDoesNothing)
{
    EditBoard s(kBoard);
    // With an edge selected, a call that does nothing must have rejected the value, not just
    // lacked a target.
    s.view->setSelectedEdge(QStringLiteral("e1"));
    const CanvasDocument before = s.document();
    // In turn: one part, three parts, an unknown mark, the wrong letter case, a number and an
    // invalid variant.
    for (const QVariant &bad : {QVariant("arrow"), QVariant("arrow,none,arrow"), QVariant("arrow,sideways"),
                                QVariant("Arrow,none"), QVariant(7), QVariant()}) {
        s.view->menuEdgeDirection(bad);
        EXPECT_EQ(s.document(), before) << bad.toString().toStdString();
    }
    // Rejected values must not leave an empty undo step behind either.
    EXPECT_FALSE(s.undo().canUndo());
}

TEST(CanvasBoardMenus, AddNoteFromVaultListsAtMostFortyAndSaysWhenThereAreNone)
{
    EditBoard s(kBoard);
    QList<std::pair<QString, QString>> notes;
    for (int i = 0; i < 100; ++i)
        notes.append({QStringLiteral("Note %1").arg(i), QStringLiteral("n%1.md").arg(i)});
    // Captures the list by reference, so clearing it below changes what the next right-click gets;
    // the menu has to ask again each time it is built.
    s.view->vaultNotes = [&notes] { return notes; };
    const QPointF empty = s.card("b").bottomRight() + QPointF(40, 150);
    const MenuProbe many = rightClick(s, empty);
    EXPECT_EQ(many.submenus["Add Note from Vault"].size(), 40);
    // The first forty are kept in the order supplied, numbered 0 to 39.
    EXPECT_EQ(many.submenus["Add Note from Vault"].last(), "Note 39");

    notes.clear();
    const MenuProbe none = rightClick(s, empty);
    EXPECT_EQ(none.submenus["Add Note from Vault"], QStringList{"No notes"});
    // The placeholder is disabled so that it cannot be chosen as if it were a note.
    EXPECT_EQ(none.disabled, QStringList{"Add Note from Vault/No notes"});
}

TEST(CanvasBoardMenus, NewCardAndAddedNotesGoWhereTheBoardWasRightClicked)
{
    EditBoard s(kBoard);
    s.view->vaultNotes = [] { return QList<std::pair<QString, QString>>{{"Plan", "Plan.md"}}; };
    const QPointF empty = s.card("b").topRight() + QPointF(300, 250);

    rightClick(s, empty, {"Add Note from Vault", "Plan"});
    // The new card's id is not known beforehand, so it is taken from the selection, which must
    // hold just that card.
    ASSERT_EQ(selected(s).size(), 1);
    const QString note = *selected(s).cbegin();
    EXPECT_EQ(s.node(note).file(), "Plan.md");
    // The card is centred on the clicked point, not placed with its corner there.
    EXPECT_EQ(s.card(note).center(), empty);
    EXPECT_EQ(s.undo().undoActionName(), "Add Note to Canvas");

    const QPointF other = s.card("g").bottomRight() + QPointF(160, 40);
    const qsizetype before = s.document().nodes().size();
    rightClick(s, other, {"New Card Here"});
    // Fatal, because the next check takes the last node to be the new one.
    ASSERT_EQ(s.document().nodes().size(), before + 1);
    EXPECT_EQ(s.card(s.document().nodes().last().id()).center(), other);
}

TEST(CanvasBoardMenus, DuplicateCopiesConnectedCardsOffsetAsOneStep)
{
    EditBoard s(kBoard);
    s.view->setSelection({"a", "b"});
    rightClick(s, s.card("a").center(), {"Duplicate"});
    // Six cards plus two copies. Copies are appended in document order, so a's is at index 6 and
    // b's at 7.
    ASSERT_EQ(s.document().nodes().size(), 8);
    const CanvasDocument::Node copyA = s.document().nodes()[6];
    const CanvasDocument::Node copyB = s.document().nodes()[7];
    EXPECT_EQ(copyA.frame(), s.node("a").frame().translated(20, 20));
    EXPECT_EQ(copyB.frame(), s.node("b").frame().translated(20, 20));
    // Both ends of e1 were duplicated, so the edge is copied too, and its copy joins the new cards
    // rather than the originals.
    ASSERT_EQ(s.document().edges().size(), 2);
    EXPECT_EQ(s.document().edges()[1].fromNode(), copyA.id());
    EXPECT_EQ(s.document().edges()[1].toNode(), copyB.id());

    // A single undo has to remove both cards and the edge.
    s.undo().undo();
    EXPECT_EQ(s.document().nodes().size(), 6);
    EXPECT_EQ(s.document().edges().size(), 1);
}

TEST(CanvasBoardMenus, CopyLinkAddressPutsPlainTextOnThePasteboard)
{
    EditBoard s(kBoard);
    MemoryPasteboard pasteboard;
    // Stale HTML is put there first, so the type check below shows that copying replaces the old
    // contents instead of adding to them.
    pasteboard.setString(QStringLiteral("old"), QStringLiteral("text/html"));
    s.view->setPasteboard(&pasteboard);
    rightClick(s, s.card("l").center(), {"Copy Link Address"});
    EXPECT_EQ(pasteboard.types(), QStringList{Pasteboard::plainText});
    EXPECT_EQ(pasteboard.string(), "https://example.com/x");
}

TEST(CanvasBoardMenus, AHostMenuReplacesTheBoardsOwnAfterTheCardIsSelected)
{
    EditBoard s(kBoard);
    std::optional<CanvasBoardMenuTarget> asked;
    s.view->menuProvider = [&](const CanvasBoardMenuTarget &target) {
        asked = target;
        auto *menu = new QMenu;
        menu->addAction(QStringLiteral("Host"));
        return menu;
    };
    EXPECT_EQ(rightClick(s, s.card("b").center()).titles, QStringList{"Host"});
    ASSERT_TRUE(asked && std::holds_alternative<CanvasBoardMenuTarget::Node>(asked->value));
    EXPECT_EQ(std::get<CanvasBoardMenuTarget::Node>(asked->value).id, "b");
    // Replacing the menu does not replace the selection step: b is selected just as with the
    // board's own menu.
    EXPECT_EQ(selected(s), QSet<QString>{"b"});
}

// -- The controller's commands

TEST(CanvasControllerCommands, EditNeedsExactlyOneCardAndDeletingNothingChangesNothing)
{
    EditBoard s(kBoard);
    for (const QSet<QString> &ids : {QSet<QString>{"a", "b"}, QSet<QString>{}}) {
        s.view->setSelection(ids);
        s.controller.edit();
        EXPECT_EQ(s.view->editing(), std::nullopt);
    }
    // The loop ended with an empty selection, so there is nothing for the delete to act on.
    const CanvasDocument before = s.document();
    s.controller.deleteSelection();
    EXPECT_EQ(s.document(), before);

    s.view->setSelection({"a"});
    s.controller.edit();
    EXPECT_TRUE(s.view->editing());
}

TEST(CanvasControllerCommands, AddFilesPlacesTheClassifiedItemsAtTheCentreAsOnePlacement)
{
    EditBoard s(R"({"nodes":[],"edges":[]})");
    // An empty list must not register an undo step.
    s.controller.addFiles({});
    EXPECT_FALSE(s.undo().canUndo());

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("a.pdf"));
    const QString text = dir.filePath(QStringLiteral("b.txt"));
    for (const QString &path : {pdf, text}) {
        // The file object closes at the end of each pass, so its byte is on disk before the board
        // looks at the files.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    s.controller.addFiles({QUrl::fromLocalFile(pdf), QUrl::fromLocalFile(text)});
    ASSERT_EQ(s.document().nodes().size(), 2);
    EXPECT_EQ(s.document().nodes()[0].file(), pdf);
    EXPECT_EQ(s.undo().undoActionName(), "Add 2 Items");
    // Starts null, and uniting a null rectangle with another gives the other, so the result covers
    // just the two cards. They are centred as a pair, not one by one, with 1 unit allowed for
    // rounding.
    QRectF both;
    for (const CanvasDocument::Node &n : s.document().nodes())
        both = both.united(s.view->viewRect(n));
    EXPECT_NEAR(both.center().x(), s.view->centreOfViewport().x(), 1);
    EXPECT_NEAR(both.center().y(), s.view->centreOfViewport().y(), 1);
}

TEST(CanvasControllerCommands, ZoomStepsAndUndoGoToTheBoard)
{
    EditBoard s(kBoard);
    s.controller.zoomIn();
    // Steps multiply rather than add: one in and two out leaves 1 / 1.15, about 0.87. The expected
    // value below is written as the same chain of divisions to follow the same rounding.
    EXPECT_DOUBLE_EQ(s.scroll.magnification(), 1.15);
    s.controller.zoomOut();
    s.controller.zoomOut();
    EXPECT_DOUBLE_EQ(s.scroll.magnification(), 1.15 / 1.15 / 1.15);
    s.controller.actualSize();
    EXPECT_EQ(s.scroll.magnification(), 1.0);

    s.view->setSelection({"a"});
    s.controller.recolour(QStringLiteral("4"));
    s.controller.undo();
    // Undo brings back the absence of a colour, not an empty string.
    EXPECT_EQ(s.node("a").color(), std::nullopt);
    s.controller.redo();
    EXPECT_EQ(s.node("a").color(), "4");
}

TEST(CanvasControllerCommands, EveryCommandIsIgnoredOnceTheBoardIsGone)
{
    EditBoard s(kBoard);
    // The view dies before its controller here. The controller has to notice and report no board,
    // which is checked first because each call below depends on it.
    delete s.view;
    ASSERT_EQ(s.controller.board(), nullptr);
    CanvasController &c = s.controller;
    c.recolour(QStringLiteral("1"));
    c.reshape(CanvasShape::circle);
    c.edit();
    c.connect();
    c.group();
    c.selectContents();
    c.deleteSelection();
    c.addCard();
    c.addNote(QStringLiteral("a.md"));
    c.addLink(QStringLiteral("https://example.com"));
    c.addFiles({QUrl::fromLocalFile("/tmp/a.pdf")});
    c.takeKeyboard();
    c.zoomIn();
    c.zoomOut();
    c.actualSize();
    c.zoomToFit();
    c.zoomToSelection();
    c.undo();
    c.redo();
    // Getting here without a crash is the whole check.
    SUCCEED();
}

// -- Accessibility

TEST(CanvasBoardAccessibility, TheBoardIsAGroupOfCardsNamedByTheirDescriptions)
{
    EditBoard s(kBoard);
    s.view->setSelection({"b"});
    QAccessibleInterface *board = QAccessible::queryAccessibleInterface(s.view);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->role(), QAccessible::Grouping);
    // The board's name is built from the document's summary, so it changes with the cards.
    EXPECT_EQ(board->text(QAccessible::Name), QStringLiteral("Canvas. ") + s.document().summary());
    ASSERT_EQ(board->childCount(), 6);

    // Children are numbered in document order, from 0: a, b, g, n, p, l.
    QAccessibleInterface *b = board->child(1);
    EXPECT_EQ(b->text(QAccessible::Name), "Card. Beta");
    EXPECT_EQ(b->role(), QAccessible::StaticText);
    EXPECT_TRUE(b->state().selected);
    EXPECT_FALSE(board->child(0)->state().selected);
    EXPECT_EQ(b->parent(), board);
    EXPECT_EQ(board->indexOfChild(b), 1);
    const QRectF view = s.card("b");
    // Accessibility rectangles are in screen coordinates, so the corner goes from view to widget
    // to screen.
    EXPECT_EQ(b->rect(), QRect(s.view->mapToGlobal(s.view->toWidget(view.topLeft()).toPoint()), view.size().toSize()));

    QAccessibleInterface *note = board->child(3);
    EXPECT_EQ(note->role(), QAccessible::Link);
    EXPECT_EQ(note->text(QAccessible::Name), "Note card. Plan");
    // The link card is announced as static text; the link role belongs to the note card above.
    EXPECT_EQ(board->child(5)->role(), QAccessible::StaticText);

    // Asked again after an edit, the children follow the document.
    s.view->setSelection({"a"});
    s.controller.deleteSelection();
    // The interface obtained before the edit is still used, so its children must be looked up anew
    // and not kept from the first query.
    EXPECT_EQ(board->childCount(), 5);
    EXPECT_EQ(board->child(0)->text(QAccessible::Name), "Card. Beta");
}

// -- Cursors

TEST(CanvasBoardCursors, TheCursorFollowsTheLastRectangleUnderThePointer)
{
    EditBoard s(kBoard);
    const QPointF empty = s.card("b").bottomRight() + QPointF(40, 150);
    const auto shapeAt = [&s](QPointF p) {
        // A move with no button held, which updates the cursor without starting a drag.
        s.dragTo(p, {}, Qt::NoButton);
        return s.view->cursor().shape();
    };
    EXPECT_EQ(shapeAt(empty), Qt::ArrowCursor);

    QKeyEvent down(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(s.view, &down);
    // The hand appears on the key press itself, with the pointer still over the empty board.
    EXPECT_EQ(s.view->cursor().shape(), Qt::OpenHandCursor);
    // Space is still held, yet over a card the hand gives way to the arrow.
    EXPECT_EQ(shapeAt(s.card("a").center()), Qt::ArrowCursor);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    // Back over the empty board first, so that the release is what takes the hand away.
    s.dragTo(empty, {}, Qt::NoButton);
    QApplication::sendEvent(s.view, &up);
    EXPECT_EQ(s.view->cursor().shape(), Qt::ArrowCursor);

    s.view->setSelection({"a"});
    const QRectF a = s.card("a");
    // The resize corner reaches a little outside the card, here 2 units both ways.
    EXPECT_EQ(shapeAt(a.bottomRight() + QPointF(2, 2)), Qt::CrossCursor);
    const QList<QPair<CanvasDocument::Side, QRectF>> dots = s.view->sideHandleRects(a, CanvasShape::rectangle);
    ASSERT_FALSE(dots.isEmpty());
    EXPECT_EQ(shapeAt(dots.first().second.center()), Qt::PointingHandCursor);

    const QRectF note = s.card("n");
    // Where the card draws its open button: in its content, the frame inset by 12 and 13.
    const QRectF content = note.adjusted(12, 13, -12, -13);
    // For this 100 by 60 card the content runs from (12, 13) to (88, 47), so the button's corner
    // is at (62, 24) from the card's own corner.
    const QRectF button(content.right() - 26, content.top() + 11, 14, 14);
    EXPECT_EQ(shapeAt(button.center()), Qt::PointingHandCursor);
    // The area that reacts is larger than the drawn button: 3 units outside its corner still
    // counts.
    EXPECT_EQ(shapeAt(button.topLeft() - QPointF(3, 3)), Qt::PointingHandCursor);
    // a is the selected card, so n has no resize corners and shows the plain arrow near its own.
    EXPECT_EQ(shapeAt(note.bottomLeft() + QPointF(5, -5)), Qt::ArrowCursor);
}

// -- The shape glyph

TEST(ShapeGlyph, StrokesEachOutlineAndTheCylinderRimInThePrimaryTextColour)
{
    const QColor ink = ZanthTheme::textPrimary().resolved();
    const auto draw = [](CanvasShape shape) {
        QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so it must be cleared before pixels are tested for
        // ink.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        ShapeGlyph{shape}.paint(painter, QSizeF(40, 30));
        return image;
    };
    const auto inked = [&ink](const QImage &image, int x, int y) {
        const QColor c = image.pixelColor(x, y);
        // The alpha limit leaves out faint antialiased edges, and the margin of 40 allows for
        // blending. Red and green are compared; blue is not.
        return c.alpha() > 100 && std::abs(c.red() - ink.red()) < 40 && std::abs(c.green() - ink.green()) < 40;
    };
    for (const CanvasShape shape : CanvasShape::allCases()) {
        const QImage image = draw(shape);
        EXPECT_FALSE(inked(image, 20, 15)) << shape.rawValue().toStdString(); // the inside stays clear
        bool any = false;
        // Scans the middle row and the middle column together and stops at the first hit. The
        // column index is scaled to the height, so x = 39 gives y = 29, the last row.
        for (int x = 0; x < 40 && !any; ++x)
            any = inked(image, x, 15) || inked(image, 20, x * 30 / 40);
        EXPECT_TRUE(any) << shape.rawValue().toStdString();
    }
    // The rectangle's edge runs 1 in; the cylinder adds its rim line across the top part.
    EXPECT_TRUE(inked(draw(CanvasShape::rectangle), 20, 1));
    const QImage cylinder = draw(CanvasShape::database);
    int rimRows = 0;
    // Starts below the top edge and stops before the middle row, so the bottom of the outline is
    // not counted.
    for (int y = 2; y < 15; ++y)
        rimRows += inked(cylinder, 20, y);
    EXPECT_GE(rimRows, 2); // the top arc and the rim's near half both cross the middle column
}
