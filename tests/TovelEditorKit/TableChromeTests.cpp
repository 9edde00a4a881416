/*
 * Drives the table controls of a real, shown text view with synthetic pointer events and checks
 * what they show, where they sit and which commands they ask for. ChromeView builds the text
 * stack, styles the note, installs the chrome and swaps its perform callback for one that records,
 * so the text stays as it was. Tests place the caret with select() or the pointer with
 * hoverTable() and moveTo(), then read parts() and rect(), which report in document coordinates,
 * and click() on the result. Each step settles pending events before the next check.
 */
#include "TestHighlightHost.h"

#include "TovelEditorKit/EditorLayoutManager.h"
#include "TovelEditorKit/EditorMarkerLayoutDelegate.h"
#include "TovelEditorKit/TableChrome.h"

#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextView.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Part = TableChrome::Part;
using Command = MarkdownTableCommand;

// The header line starts at offset 7, the delimiter row at 23, "| one | 1 |" at 37 and "| two | 2
// |" at 49. Tests find positions by searching for cell words, so those have to stay unique.
const QString table = QStringLiteral("Intro\n\n| Name | Size |\n| --- | --- |\n| one | 1 |\n| two | 2 |\n\nAfter\n");

// A gridded note in the editor's layout stack on a shown text view with the chrome installed;
// the chrome's commands are recorded instead of run.
struct ChromeView {
    TextStorage storage;
    EditorLayoutManager manager;
    // The width of 0 is a placeholder: the constructor makes the container follow the view's
    // width.
    TextContainer container{QSizeF(0, TextContainer::unboundedHeight)};
    EditorMarkerLayoutDelegate delegate{true};
    std::unique_ptr<TextView> view;
    TableChrome *chrome = nullptr;
    QList<std::pair<Command, std::optional<qsizetype>>> performed;
    int paints = 0;

    // Counts the paint events sent to the chrome itself. Returning false lets each event go on to
    // the widget, so counting does not change what is drawn.
    struct PaintCounter : QObject {
        int *count;
        explicit PaintCounter(int *count) : count(count) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                ++*count;
            return false;
        }
    } counter{&paints};

    explicit ChromeView(const QString &text, QSize size = {600, 400}, bool editable = true)
    {
        // The stack is joined up before the text goes in, so the layout manager hears of the
        // insertion; styling follows, as it needs the text, and the view comes last, on a
        // container that is ready.
        container.setWidthTracksTextView(true);
        manager.addTextContainer(&container);
        manager.setDelegate(&delegate);
        manager.setDefaultFont(Font::systemFont(15));
        storage.addLayoutManager(&manager);
        storage.replaceCharacters({0, 0}, text);
        TestHighlightHost host;
        host.adjust = [](MarkdownHighlighter::Options &options) { options.tableWidthLimit = 2000; };
        host.restyle(storage);
        view = std::make_unique<TextView>(&container);
        // A blinking caret would ask for repaints on a timer while tests wait and count paints.
        view->setCaretBlinks(false);
        view->setEditable(editable);
        view->resize(size);
        chrome = TableChrome::install(*view);
        // The callback captures this, so the fixture has to stay where it was built; its QObject
        // member already rules out copying.
        chrome->perform = [this](Command command, std::optional<qsizetype> at) { performed.append({command, at}); };
        chrome->installEventFilter(&counter);
        view->show();
        QApplication::setActiveWindow(view.get());
        view->setFocus();
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        settle();
    }
    ~ChromeView()
    {
        // The view goes first, while the container, manager, storage and event filter it relies on
        // still exist. Members are then destroyed in reverse order, which ends the delegate before
        // the manager, so the manager has to let go of it here.
        view.reset();
        manager.setDelegate(nullptr);
    }

    // The first occurrence, case-sensitive, or -1 if there is none. A needle such as "1 |" carries
    // extra characters to hit the intended cell.
    qsizetype at(const QString &needle) const { return storage.string().indexOf(needle); }
    void settle() { QCoreApplication::processEvents(); }
    void select(TextRange range)
    {
        view->setSelectedRange(range);
        settle();
    }
    QList<Part> parts() const
    {
        QList<Part> shown;
        for (const auto &part : chrome->visibleParts())
            shown.append(part.part);
        return shown;
    }
    // The part's rectangle, or nothing while the part is hidden; callers that dereference it at
    // once rely on the part being shown.
    std::optional<QRectF> rect(Part wanted) const
    {
        for (const auto &part : chrome->visibleParts()) {
            if (part.part == wanted)
                return part.rect;
        }
        return std::nullopt;
    }
    // A pointer move over the viewport (document point), as the viewport sees it.
    void moveTo(QPointF point)
    {
        QMouseEvent move(QEvent::MouseMove, view->viewportPoint(point), view->viewport()->mapToGlobal(view->viewportPoint(point)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // Sent straight to the viewport, so it arrives even when a chrome part covers that point;
        // click() in contrast goes through the window's own hit testing.
        QApplication::sendEvent(view->viewport(), &move);
        settle();
    }
    // A click through the window, which picks the widget under the point as the platform would.
    void click(QPointF point)
    {
        const QPoint inWindow = view->viewport()->mapTo(view.get(), view->viewportPoint(point).toPoint());
        QTest::mouseClick(view->windowHandle(), Qt::LeftButton, {}, inWindow);
        settle();
    }
    // Any position inside the table finds its layout, so "one" may also stand in the header, as it
    // does in the wide table below. Row 1 is the first body row, since the delimiter row is not
    // counted. The layout is dereferenced unchecked, so the note must hold a table containing
    // "one".
    void hoverTable() { moveTo(TableChrome::layout(at("one"), *view, false)->rows[1].rect.center()); }
    // Null when no menu is open. The search takes the first child menu, so a test that opens
    // several must delete each one before the next.
    QMenu *menu() const { return chrome->findChild<QMenu *>(); }
};

// The menu's entries, separators as "-", disabled ones in brackets.
QStringList entries(const QMenu *menu)
{
    QStringList shown;
    for (const QAction *action : menu->actions())
        shown.append(action->isSeparator() ? QStringLiteral("-") : action->isEnabled() ? action->text() : u'[' + action->text() + u']');
    return shown;
}

} // namespace

TEST(TableChrome, LayoutMeasuresRowsAndColumnsOfTheTable)
{
    ChromeView note(table);
    const auto layout = TableChrome::layout(note.at("1 |"), *note.view, true);
    ASSERT_TRUE(layout);
    // Header, "one" and "two"; the delimiter row is left out, which makes the row of "one" number
    // 1.
    ASSERT_EQ(layout->rows.size(), 3);
    EXPECT_EQ(layout->caretRow, 1);
    EXPECT_EQ(layout->caretColumn, 1);
    // Offset 37 with 11 characters: the line's range stops before its line feed.
    EXPECT_EQ(layout->rows[1].line, (TextRange{note.at("| one"), 11}));
    // Cell ranges hold the trimmed text without pipes or blanks: {39, 3} for "one" and {45, 1} for
    // "1".
    EXPECT_EQ(layout->rows[1].cells, (QList<TextRange>{{note.at("one"), 3}, {note.at("1 |"), 1}}));
    ASSERT_EQ(layout->columns.size(), 2);
    EXPECT_DOUBLE_EQ(layout->columns[0].minX, layout->frame.left());
    EXPECT_DOUBLE_EQ(layout->columns[1].maxX, layout->frame.right());
    EXPECT_LT(layout->rows[0].rect.bottom(), layout->rows[1].rect.top()); // the delimiter row lies between
    EXPECT_DOUBLE_EQ(layout->frame.top(), layout->rows[0].rect.top());
    EXPECT_DOUBLE_EQ(layout->frame.bottom(), layout->rows[2].rect.bottom());

    // Outside the table, and a caret on the empty last line after a table that ends the note.
    EXPECT_FALSE(TableChrome::layout(note.at("Intro"), *note.view, false));
    EXPECT_FALSE(TableChrome::layout(note.at("After"), *note.view, false));
    ChromeView last(QStringLiteral("| a | b |\n| - | - |\n| c | d |\n"));
    EXPECT_TRUE(TableChrome::layout(last.at("d |"), *last.view, true));
    // storage.length() is the position after the final line feed, so it touches the table's end
    // without lying in a row; both values of the last argument must refuse it.
    EXPECT_FALSE(TableChrome::layout(last.storage.length(), *last.view, true));
    EXPECT_FALSE(TableChrome::layout(last.storage.length(), *last.view, false));
}

TEST(TableChrome, HandlesFollowAnEmptyCaretAndButtonsThePointer)
{
    ChromeView note(table);
    EXPECT_TRUE(note.parts().isEmpty());
    note.select({note.at("two"), 0});
    // The list is compared in order, so the order in which visibleParts() reports is checked too.
    EXPECT_EQ(note.parts(), (QList<Part>{Part::rowHandle, Part::columnHandle}));

    // A selection hides the handles; the buttons still follow the pointer.
    note.select({note.at("two"), 1});
    EXPECT_TRUE(note.parts().isEmpty());
    note.hoverTable();
    EXPECT_EQ(note.parts(), (QList<Part>{Part::addColumn, Part::addRow}));

    // Leaving the view drops the buttons.
    QEvent leave(QEvent::Leave);
    // No settle() follows, so the buttons have to go while the event is being handled.
    QApplication::sendEvent(note.view->viewport(), &leave);
    EXPECT_TRUE(note.parts().isEmpty());

    // Not editable: nothing, wherever the caret and pointer are.
    ChromeView readOnly(table, {600, 400}, false);
    readOnly.select({readOnly.at("two"), 0});
    readOnly.hoverTable();
    EXPECT_TRUE(readOnly.parts().isEmpty());
}

TEST(TableChrome, HoverToleratesStrayingTowardsTheButtons)
{
    ChromeView note(table);
    note.hoverTable();
    const QRectF frame = note.chrome->hoverLayout()->frame;
    struct Case {
        QPointF point;
        bool kept;
    };
    // These distances bracket the tolerance: on the right 29 is kept and 32 is not, below 27 is
    // kept and 30 is not. Above the table just the kept side, 27, is checked.
    const Case cases[] = {
        {{frame.right() + 29, frame.center().y()}, true},
        {{frame.left() + 10, frame.bottom() + 27}, true},
        {{frame.left() + 10, frame.top() - 27}, true},
        {{frame.right() + 32, frame.center().y()}, false},
        {{frame.left() + 10, frame.bottom() + 30}, false},
    };
    for (const Case &c : cases) {
        // Each case starts from a fresh hover, or a layout dropped by the case before would carry
        // over.
        note.hoverTable();
        note.moveTo(c.point);
        EXPECT_EQ(note.chrome->hoverLayout().has_value(), c.kept) << c.point.x() << "," << c.point.y();
    }
}

TEST(TableChrome, MenusOfferTheCommandsTheRowAndColumnAllow)
{
    ChromeView note(table);
    struct Case {
        const char *caret;
        Part handle;
        QStringList menu;
        Command first;
    };
    // The header row offers nothing but inserting below. The first body row cannot move up into
    // the header's place and the last cannot move down, so those entries are shown disabled rather
    // than left out; the first column likewise cannot move left.
    const Case cases[] = {
        {"Name", Part::rowHandle, {"Insert Row Below"}, Command::rowBelow},
        {"one", Part::rowHandle,
         {"Insert Row Above", "Insert Row Below", "-", "[Move Row Up]", "Move Row Down", "-", "Delete Row"}, Command::rowAbove},
        {"two", Part::rowHandle,
         {"Insert Row Above", "Insert Row Below", "-", "Move Row Up", "[Move Row Down]", "-", "Delete Row"}, Command::rowAbove},
        {"Name", Part::columnHandle,
         {"Insert Column Left", "Insert Column Right", "-", "[Move Column Left]", "Move Column Right", "-", "Align Column Left",
          "Align Column Centre", "Align Column Right", "-", "Delete Column"}, Command::columnLeft},
    };
    for (const Case &c : cases) {
        note.select({note.at(QString::fromLatin1(c.caret)), 0});
        const auto handle = note.rect(c.handle);
        ASSERT_TRUE(handle) << c.caret;
        note.click(handle->center());
        QMenu *menu = note.menu();
        ASSERT_TRUE(menu) << c.caret;
        EXPECT_EQ(entries(menu), c.menu) << c.caret;
        // The menu opens 4 pixels under the handle's bottom edge, in global coordinates; the
        // tolerance of 1 absorbs rounding to whole pixels.
        EXPECT_NEAR(menu->pos().y(), note.view->viewport()->mapToGlobal(note.view->viewportPoint(handle->bottomLeft())).y() + 4, 1);
        // Choosing an item asks the host to run it at the caret.
        menu->actions().first()->trigger();
        // An empty position stands for the caret, unlike the add buttons, which name a position of
        // their own.
        EXPECT_EQ(note.performed, (QList<std::pair<Command, std::optional<qsizetype>>>{{c.first, std::nullopt}}));
        note.performed.clear();
        // Otherwise menu() could find this one again in the next case.
        delete menu;
    }
    EXPECT_EQ(note.view->string(), table); // the chrome itself changes no text
}

TEST(TableChrome, OneColumnTableCannotLoseItsColumn)
{
    ChromeView single(QStringLiteral("Above\n\n| Only |\n| --- |\n| a |\n| b |\n"));
    single.select({single.at("a"), 0});
    ASSERT_TRUE(single.rect(Part::columnHandle));
    single.click(single.rect(Part::columnHandle)->center());
    ASSERT_TRUE(single.menu());
    EXPECT_FALSE(entries(single.menu()).contains(QStringLiteral("Delete Column")));
    // The separator that comes before "Delete Column" in wider tables must be gone as well, so the
    // alignment entry is last.
    EXPECT_EQ(entries(single.menu()).last(), QStringLiteral("Align Column Right"));
}

TEST(TableChrome, AddButtonsInsertAfterTheLastRowAndColumn)
{
    ChromeView note(table);
    note.hoverTable();
    note.click(note.rect(Part::addRow)->center());
    // The click left the pointer on the row button; this brings it back over the table before the
    // second button is looked up.
    note.hoverTable();
    note.click(note.rect(Part::addColumn)->center());
    // Both commands carry explicit positions, independent of the caret: the start of the last
    // row's first cell, 49 + 2 = 51, and the end of the last header cell, 16 + 4 = 20.
    EXPECT_EQ(note.performed, (QList<std::pair<Command, std::optional<qsizetype>>>{
                                  {Command::rowBelow, note.at("two")}, {Command::columnRight, note.at("Size") + 4}}));
}

TEST(TableChrome, PartsStayInsideTheView)
{
    // The container starts at the viewport's left edge and the table is wider than the view.
    ChromeView note(QStringLiteral("| a long header cell | another long header cell | and a third one |\n| --- | --- | --- |\n| x | y | z |\n"),
                    {260, 300});
    note.select({note.at("x"), 0});
    note.hoverTable();
    const QRectF bounds = note.view->visibleDocumentRect();
    ASSERT_TRUE(note.rect(Part::rowHandle) && note.rect(Part::addColumn));
    // Confirms the premise: the table really runs past the visible right edge, so the button
    // cannot sit beside the frame.
    EXPECT_GT(note.chrome->hoverLayout()->frame.right(), bounds.right());
    // The handle wants to start 18 left of the frame but stays at least 1 inside the view. With
    // both left edges at 0 that is max(-18, 1) = 1.
    EXPECT_DOUBLE_EQ(note.rect(Part::rowHandle)->left(), std::max(note.chrome->caretLayout()->frame.left() - 18, bounds.left() + 1));
    EXPECT_GE(note.rect(Part::rowHandle)->left(), bounds.left() + 1);
    // The button is pinned to the visible edge instead of the table's: if the visible area ends at
    // 260, it starts at 243.
    EXPECT_DOUBLE_EQ(note.rect(Part::addColumn)->left(), bounds.right() - 17);
}

TEST(TableChrome, PointerOverTheSamePartCausesNoRedraw)
{
    ChromeView note(table);
    note.hoverTable();
    const QRectF button = *note.rect(Part::addRow);
    note.moveTo(button.center());
    EXPECT_EQ(note.chrome->hoverPart(), Part::addRow);
    // Entering the button may repaint it, so those paints are let through before the count is
    // taken.
    QTest::qWait(20);
    const int before = note.paints;
    note.moveTo(button.center() + QPointF(2, 1));
    note.moveTo(button.center() + QPointF(-3, 2));
    // Updates are delivered later through the event loop; without this wait a needless repaint
    // could arrive after the check and go unnoticed.
    QTest::qWait(20);
    EXPECT_EQ(note.paints, before);
    EXPECT_EQ(note.chrome->hoverPart(), Part::addRow);
}

TEST(TableChrome, ClicksOutsideThePartsReachTheTextView)
{
    ChromeView note(table);
    note.hoverTable();
    ASSERT_FALSE(note.parts().isEmpty());
    const qsizetype target = note.at("After") + 2;
    const QRectF character = note.view->firstRectForCharacterRange({target, 1});
    // One point inside the character's left edge, so the nearest caret position is before it, at
    // target, and not after it.
    note.click({character.left() + 1, character.center().y()});
    EXPECT_EQ(note.view->selectedRange().location, target);
    EXPECT_TRUE(note.performed.isEmpty());
    // Installing again on the same view hands back the existing chrome instead of adding a second
    // one.
    EXPECT_EQ(TableChrome::install(*note.view), note.chrome);
}
