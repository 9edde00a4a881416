/*
 * Runs queries against a small vault and checks what the result view shows as a table, board,
 * calendar or default list, and what its editable cells write back. The fixture parses the query
 * text, hands the view a callback that records opened links, and keeps each view alive until the
 * test ends. Table cells are painted by one widget, so helpers look them up by note and column and
 * click at the cell's rectangle. Results are shared between views through a static cache tied to
 * the store's note generation. The last test checks the cache key without any view.
 */
#include "Tovel/Query/EditablePropertyCell.h"
#include "Tovel/Query/QueryCacheKey.h"
#include "Tovel/Query/QueryResultView.h"
#include "Tovel/Query/QueryTableRows.h"
#include "Tovel/Reading/ReadingView.h"
#include "TovelCore/Index/NoteIndex.h"
#include "common/DiskVault.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Three rounds, because a store change can post a rebuild, which in turn posts deletions of the
// old widgets.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Owns the vault, the window and the views. The helpers find child widgets by object name, so
// those names are part of what these tests rely on.
struct QueryTest : ::testing::Test {
    // The gaps are deliberate. B has no status and a "points" that is not a number, C spells its
    // key "Status", D has neither date nor points, and the canvas file must never show up as a
    // result.
    DiskVault vault{{{QStringLiteral("A.md"), "---\nstatus: open\ndate: 2024-05-01\npoints: 3\n---\nA"},
                     {QStringLiteral("B.md"), "---\npoints: x\n---\nB"},
                     {QStringLiteral("C.md"), "---\nStatus: done\ndate: 2024-05-02\npoints: 4\n---\nC"},
                     {QStringLiteral("D.md"), "---\nstatus: open\n---\nD #red"},
                     {QStringLiteral("Board.canvas"), "{\"nodes\":[],\"edges\":[]}"}}};
    // Links land here instead of being opened, so a test can check how many were followed and with
    // which address.
    QList<QUrl> opened;
    QWidget window;
    // Holding pointers keeps references returned by show() valid when the vector grows. Earlier
    // views stay alive beside later ones, which the cache test needs.
    std::vector<std::unique_ptr<QueryResultView>> views;

    QueryTest()
    {
        vault.store->rebuildDerivedIndexes();
        window.resize(700, 500);
        window.show();
    }

    // Adds another view on top of any earlier ones. The callback captures the fixture, so the
    // views must not outlive it.
    QueryResultView &show(const QString &text)
    {
        views.push_back(std::make_unique<QueryResultView>(*vault.store, NoteQuery::parse(text),
                                                          [this](const QUrl &url) { opened.append(url); }, &window));
        QueryResultView &view = *views.back();
        view.setGeometry(0, 0, 700, 500);
        view.show();
        settle();
        return view;
    }

    // Collects the texts in child order and skips labels that are hidden within the view.
    static QStringList texts(const QWidget &view, const QString &name)
    {
        QStringList found;
        for (const QLabel *label : view.findChildren<QLabel *>(name))
            if (label->isVisibleTo(&view))
                found.append(label->text());
        return found;
    }
    static QStringList ids(const QueryResultView &view)
    {
        QStringList found;
        for (const QueryNote &note : view.shownResults())
            found.append(note.id);
        return found;
    }
    // Null when the view has no table, as in the empty state or in other layouts; cellOf() checks
    // for that.
    static QueryTableRows *rowsOf(const QueryResultView &view) { return view.findChild<QueryTableRows *>(); }
    // The (row, column) of a note's cell in the table, by the column's name as the query writes it.
    static std::optional<std::pair<int, int>> cellOf(const QueryResultView &view, const QString &noteID, const QString &column)
    {
        QueryTableRows *rows = rowsOf(view);
        if (!rows)
            return std::nullopt;
        // Column names are compared exactly, so "Status" and "status" are different columns here.
        // If a column is listed twice, the first one is found.
        for (int r = 0; r < rows->rowCount(); ++r)
            for (int c = 0; c < rows->columnCount(); ++c)
                if (rows->noteID(r) == noteID && rows->columnName(c) == column)
                    return std::pair{r, c};
        return std::nullopt;
    }
    static QString textOf(const QueryResultView &view, const QString &noteID, const QString &column)
    {
        const auto cell = cellOf(view, noteID, column);
        // The marker keeps a missing cell apart from a cell that exists and is blank.
        return cell ? rowsOf(view)->cellText(cell->first, cell->second) : QStringLiteral("<none>");
    }
    // Clicks a cell where it is drawn; returns the text field it turned into, if it did.
    static QLineEdit *click(const QueryResultView &view, const QString &noteID, const QString &column)
    {
        const auto cell = cellOf(view, noteID, column);
        if (!cell)
            return nullptr;
        QueryTableRows *rows = rowsOf(view);
        // The cell has no widget of its own to click, so the event goes to the table at the centre
        // of the cell's rectangle.
        QTest::mouseClick(rows, Qt::LeftButton, {}, rows->cellRect(cell->first, cell->second).center());
        return rows->editor() ? rows->editor()->field() : nullptr;
    }
    void TearDown() override
    {
        // The views are children of the window and use the store, so they go first, followed by
        // whatever their destruction posted.
        views.clear();
        settle();
    }
};

} // namespace

TEST_F(QueryTest, CountLineAndEmptyState)
{
    struct Case {
        const char *query;
        const char *count; // empty: the empty state
    };
    // No note has the status "nothing", so the first query shows the empty state. Just C has the
    // second date, which gives the singular "1 note". The calendar has no filter and counts the
    // four notes but not the canvas.
    for (const Case &c : {Case{"as: table\nwhere: status = nothing", ""}, Case{"where: date = 2024-05-02", "1 note"},
                          Case{"as: calendar", "4 notes"}}) {
        QueryResultView &view = show(QString::fromUtf8(c.query));
        if (!*c.count) {
            EXPECT_EQ(texts(view, QStringLiteral("QueryEmpty")), QStringList{QStringLiteral("No notes match this query.")});
            EXPECT_TRUE(texts(view, QStringLiteral("QueryCount")).isEmpty());
            // The empty state replaces the whole table, its header row included.
            EXPECT_TRUE(texts(view, QStringLiteral("QueryHeader")).isEmpty());
        } else {
            EXPECT_EQ(texts(view, QStringLiteral("QueryCount")), QStringList{QString::fromUtf8(c.count)}) << c.query;
        }
    }
}

TEST_F(QueryTest, TableColumnsHeadersAndLinks)
{
    // Without a "columns" line the table has a single column, the title.
    QueryResultView &plain = show(QStringLiteral("as: table\nsort: title"));
    EXPECT_EQ(texts(plain, QStringLiteral("QueryHeader")), QStringList{QStringLiteral("Title")});
    QueryTableRows *plainRows = rowsOf(plain);
    ASSERT_TRUE(plainRows);
    ASSERT_EQ(plainRows->columnCount(), 1);
    EXPECT_TRUE(plainRows->isLinkColumn(0));
    QStringList titles;
    for (int r = 0; r < plainRows->rowCount(); ++r)
        titles.append(plainRows->cellText(r, 0));
    EXPECT_EQ(titles, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}));
    // Boards are never results, whatever the query.
    EXPECT_FALSE(ids(plain).contains(QStringLiteral("Board.canvas")));

    // Repeated columns are kept, not merged, and "Note" is another name for the title column. The
    // filter leaves A as the sole row.
    QueryResultView &named = show(QStringLiteral("as: table\ncolumns: Note, TITLE, title, Status, due date\nwhere: points = 3"));
    EXPECT_EQ(texts(named, QStringLiteral("QueryHeader")),
              (QStringList{QStringLiteral("Note"), QStringLiteral("Title"), QStringLiteral("Title"), QStringLiteral("Status"),
                           QStringLiteral("Due Date")}));
    QueryTableRows *namedRows = rowsOf(named);
    ASSERT_TRUE(namedRows);
    EXPECT_EQ(namedRows->rowCount(), 1);
    // The first three columns all name the title and are links; "Status" and "due date" are
    // properties.
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(namedRows->isLinkColumn(c), c < 3) << c;
    EXPECT_EQ(namedRows->cellText(0, 1), QStringLiteral("A"));
    EXPECT_EQ(textOf(named, QStringLiteral("A.md"), QStringLiteral("Status")), QStringLiteral("open"));
    EXPECT_EQ(textOf(named, QStringLiteral("A.md"), QStringLiteral("due date")), QString());
    // Each word gets a capital first letter and lower case for the rest, beyond ASCII too, and the
    // double space is preserved.
    EXPECT_EQ(QueryResultView::columnHeader(QStringLiteral("ÉCOLE inné  x")), QStringLiteral("École Inné  X"));
}

TEST_F(QueryTest, TitleLinkOpensThroughTheHostsAction)
{
    vault.write(QStringLiteral("My Note.md"), "x");
    vault.load();
    // No layout is named here, and the default one shows each title as a label of its own, which
    // can be clicked directly.
    QueryResultView &view = show(QStringLiteral("where: title = My Note"));
    auto *link = view.findChild<QLabel *>(QStringLiteral("QueryNoteLink"));
    ASSERT_TRUE(link);
    QTest::mouseClick(link, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    // The address leaves out ".md" and encodes the space. The fully encoded form is requested
    // because the default one would show %20 as a space again.
    EXPECT_EQ(opened[0].toString(QUrl::FullyEncoded), QStringLiteral("tovel://note/My%20Note"));
}

TEST_F(QueryTest, EditingACellWritesTheKeyOnlyWhenChanged)
{
    QueryResultView &view = show(QStringLiteral("as: table\ncolumns: title, status\nsort: title"));
    QLineEdit *empty = click(view, QStringLiteral("B.md"), QStringLiteral("status"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->hasFocus());
    EXPECT_EQ(empty->text(), QString());
    // Return on an unchanged empty cell closes the editor. Writing here would add an empty
    // "status" key to a note that never had one.
    QTest::keyClick(empty, Qt::Key_Return);
    EXPECT_FALSE(rowsOf(view)->editor());
    vault.store->finishBackgroundWrites();
    EXPECT_EQ(vault.read(QStringLiteral("B.md")), QByteArray("---\npoints: x\n---\nB"));
    // A title cell is a link, never a field.
    EXPECT_FALSE(click(view, QStringLiteral("B.md"), QStringLiteral("title")));

    // C writes its key as "Status": the write reuses it; a click elsewhere commits.
    QLineEdit *cased = click(view, QStringLiteral("C.md"), QStringLiteral("status"));
    ASSERT_TRUE(cased);
    // The field opens with "done" and the cursor at its end, so two keys make "donene".
    QTest::keyClicks(cased, QStringLiteral("ne"));
    QLineEdit elsewhere(&window);
    elsewhere.show();
    elsewhere.setFocus();
    settle();
    vault.store->finishBackgroundWrites();
    EXPECT_EQ(vault.read(QStringLiteral("C.md")), QByteArray("---\nStatus: donene\ndate: 2024-05-02\npoints: 4\n---\nC"));
    settle();
    EXPECT_EQ(textOf(view, QStringLiteral("C.md"), QStringLiteral("status")), QStringLiteral("donene"));
}

// A rebuild replaces the table widget while a cell is open. The new table must open the same cell
// again with the unsaved text and cursor, and must not write anything on its own.
TEST_F(QueryTest, RebuildDuringAnEditCarriesTheDraft)
{
    QueryResultView &view = show(QStringLiteral("as: table\ncolumns: title, status\nsort: title"));
    QLineEdit *field = click(view, QStringLiteral("A.md"), QStringLiteral("status"));
    ASSERT_TRUE(field);
    QTest::keyClicks(field, QStringLiteral("ing"));
    // Position 2 lies inside "opening". Had the cursor stayed at the end, a carried position could
    // not be told from a freshly opened field.
    field->setCursorPosition(2);
    // Used for comparison alone: after the rebuild neither this table nor "field" may be touched,
    // as both can be gone.
    QueryTableRows *before = rowsOf(view);
    // Another note changes on disk: a new generation rebuilds the table under the field.
    vault.write(QStringLiteral("D.md"), "---\nstatus: closed\n---\nD #red");
    vault.load();
    settle();
    ASSERT_NE(rowsOf(view), before);
    ASSERT_TRUE(rowsOf(view)->editor());
    QLineEdit *carried = rowsOf(view)->editor()->field();
    ASSERT_TRUE(carried);
    EXPECT_EQ(carried->text(), QStringLiteral("opening"));
    EXPECT_EQ(carried->cursorPosition(), 2);
    EXPECT_EQ(textOf(view, QStringLiteral("D.md"), QStringLiteral("status")), QStringLiteral("closed"));
    // Nothing was written by the rebuild; Return writes the carried draft.
    EXPECT_EQ(vault.read(QStringLiteral("A.md")), QByteArray("---\nstatus: open\ndate: 2024-05-01\npoints: 3\n---\nA"));
    QTest::keyClick(carried, Qt::Key_Return);
    vault.store->finishBackgroundWrites();
    EXPECT_EQ(vault.read(QStringLiteral("A.md")), QByteArray("---\nstatus: opening\ndate: 2024-05-01\npoints: 3\n---\nA"));
}

// The cells are painted, so screen readers depend on a tree the table builds itself. Each cell is
// a child with a role, a name and a press action that does the same as a click.
TEST_F(QueryTest, TableCellsToAssistiveTechnology)
{
    QueryResultView &view = show(QStringLiteral("as: table\ncolumns: title, status\nsort: title"));
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(rowsOf(view));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->role(), QAccessible::Table);
    // Four notes by two columns, without the header. Children run row by row, so index 2 is row 1,
    // column 0 (B's title), and index 1 is A's status.
    ASSERT_EQ(table->childCount(), 8);
    QAccessibleInterface *title = table->child(2);
    EXPECT_EQ(title->role(), QAccessible::Link);
    EXPECT_EQ(title->text(QAccessible::Name), QStringLiteral("B"));
    EXPECT_EQ(table->child(1)->text(QAccessible::Name), QStringLiteral("open"));
    EXPECT_EQ(table->indexOfChild(title), 2);
    title->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toString(), QStringLiteral("tovel://note/B"));
    // A title clicked where it is drawn opens too.
    QTest::mouseClick(rowsOf(view), Qt::LeftButton, {}, rowsOf(view)->cellRect(3, 0).center());
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1].toString(), QStringLiteral("tovel://note/D"));
    // Pressing a property cell edits it.
    table->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(rowsOf(view)->editor());
    EXPECT_EQ(rowsOf(view)->editor()->noteID(), QStringLiteral("A.md"));
}

TEST_F(QueryTest, FailedWriteKeepsTheOldValue)
{
    // The cell is used alone, without a table, and names a note the vault does not contain, so its
    // write has to fail.
    EditablePropertyCell cell(*vault.store, QStringLiteral("Gone.md"), QStringLiteral("status"), QStringLiteral("open"), &window);
    cell.show();
    QTest::mouseClick(&cell, Qt::LeftButton);
    QTest::keyClicks(cell.field(), QStringLiteral("x"));
    EXPECT_EQ(cell.draft(), QStringLiteral("openx"));
    QTest::keyClick(cell.field(), Qt::Key_Return);
    // After the failure, draft and label both return to the last stored value; the typed "openx"
    // is dropped.
    EXPECT_EQ(cell.draft(), QStringLiteral("open"));
    EXPECT_EQ(cell.label()->text(), QStringLiteral("open"));
}

TEST_F(QueryTest, SummariesOnlyInTables)
{
    // The points of A and C add up to 7; B's "x" is left out of the sum and D has none. A title
    // summary without a function counts the notes.
    QueryResultView &table = show(QStringLiteral("as: table\ncolumns: title, points, status\nsummary: title, points sum, status sum, date max"));
    QStringList cells;
    for (QWidget *summary : table.findChildren<QWidget *>(QStringLiteral("QuerySummary"))) {
        // Joins label and value with a bar, so an empty label still shows as in "|4", while a
        // summary cell without labels gives an empty string.
        QStringList parts;
        for (QLabel *label : summary->findChildren<QLabel *>())
            parts.append(label->text());
        cells.append(parts.join(QLatin1Char('|')));
    }
    // The count has an empty label; "status" holds no numbers; "date" is not a column.
    EXPECT_EQ(cells, (QStringList{QStringLiteral("|4"), QStringLiteral("sum|7"), QString()}));

    // The same summary line is accepted in the other layouts and has no effect there.
    for (const char *other : {"as: list\nsummary: title", "as: board\nsummary: title", "as: calendar\nsummary: title"})
        EXPECT_TRUE(show(QString::fromUtf8(other)).findChildren<QWidget *>(QStringLiteral("QuerySummary")).isEmpty()) << other;
}

// Columns appear in the order their value is first met among the sorted notes. A gives "open", B
// "No status" and C "done", and D joins the first. C's key "Status" counts as the same property.
TEST_F(QueryTest, BoardGroupsByStatusInFirstOccurrenceOrder)
{
    QueryResultView &view = show(QStringLiteral("as: board\nsort: title"));
    QStringList titles;
    for (QWidget *column : view.findChildren<QWidget *>(QStringLiteral("QueryBoardColumn"))) {
        EXPECT_EQ(column->width(), 168);
        titles.append(column->findChild<QLabel *>()->text());
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("open"), QStringLiteral("No status"), QStringLiteral("done")}));
    auto *board = view.findChild<QScrollArea *>(QStringLiteral("QueryBoard"));
    ASSERT_TRUE(board);
    EXPECT_EQ(board->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // With another property the group for notes without a value is named after it. It comes last
    // here just because D is the last note, not by a rule of its own.
    QueryResultView &byPoints = show(QStringLiteral("as: board\ngroup: points\nsort: title"));
    QStringList grouped;
    for (QWidget *column : byPoints.findChildren<QWidget *>(QStringLiteral("QueryBoardColumn")))
        grouped.append(column->findChild<QLabel *>()->text());
    EXPECT_EQ(grouped, (QStringList{QStringLiteral("3"), QStringLiteral("x"), QStringLiteral("4"), QStringLiteral("No points")}));
}

TEST_F(QueryTest, CalendarListsNewestFirstAndUndatedLast)
{
    // Days run from newest to oldest whatever the sort. The sort applies within a group, so the
    // undated B and D follow by title.
    QueryResultView &view = show(QStringLiteral("as: calendar\nsort: title"));
    EXPECT_EQ(texts(view, QStringLiteral("QueryDateKey")),
              (QStringList{QStringLiteral("2024-05-02"), QStringLiteral("2024-05-01"), QStringLiteral("No date")}));
    EXPECT_EQ(texts(view, QStringLiteral("QueryNoteLink")),
              (QStringList{QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("D")}));
}

// Follows one cached result through two kinds of change. The cache is static, so views in
// different places share it, and its generation tells whether the stored list is still good.
TEST_F(QueryTest, EqualQueriesShareOneRunPerGeneration)
{
    const QString text = QStringLiteral("tag: red");
    EXPECT_EQ(ids(show(text)), QStringList{QStringLiteral("D.md")});
    EXPECT_EQ(QueryResultView::cache().generation, vault.store->notesGeneration());
    // A new index alone is no new generation: an equal query elsewhere reuses the stored list.
    vault.write(QStringLiteral("A.md"), "---\nstatus: open\n---\nA #red");
    // The new index already knows that A is tagged, yet the second view still lists D alone. That
    // proves the list came from the cache and was not computed again.
    auto index = std::make_shared<NoteIndex>(vault.store->vault()->loadAllNotes());
    vault.store->setIndex(index);
    settle();
    EXPECT_EQ(ids(show(text)), QStringList{QStringLiteral("D.md")});
    // A changed note set runs the query again, in every view.
    vault.load();
    vault.store->rebuildDerivedIndexes();
    settle();
    EXPECT_EQ(ids(*views[0]), (QStringList{QStringLiteral("A.md"), QStringLiteral("D.md")}));
    EXPECT_EQ(ids(*views[1]), (QStringList{QStringLiteral("A.md"), QStringLiteral("D.md")}));
    // Two views with equal queries leave one entry, and nothing from the earlier generation
    // remains.
    EXPECT_EQ(QueryResultView::cache().results.size(), 1);
}

// A key that missed a clause would let one query show another's results, so each clause is varied
// in turn.
TEST(QueryCacheKey, EqualOnlyForEqualQueries)
{
    const QString base = QStringLiteral("from: Projects\ntag: a\nwhere: status = open\nsort: title\nlimit: 5\nas: table\n"
                                        "columns: title, status\ngroup: status\ndate: due\nsummary: status");
    const NoteQuery query = NoteQuery::parse(base);
    EXPECT_EQ(queryCacheKey(query), queryCacheKey(NoteQuery::parse(base)));
    const QStringList variants{QStringLiteral("from: Project"), QStringLiteral("tag: b"), QStringLiteral("where: status = closed"),
                               QStringLiteral("sort: title desc"), QStringLiteral("limit: 6"), QStringLiteral("as: board"),
                               QStringLiteral("columns: title"), QStringLiteral("group: kind"), QStringLiteral("date: day"),
                               QStringLiteral("summary: status sum")};
    QSet<QString> keys{queryCacheKey(query)};
    for (const QString &line : variants) {
        // The changed line is added after the full base query instead of replacing its
        // counterpart, so it has to alter the parsed query while the other clauses stay as they
        // are.
        const QString changed = base + QLatin1Char('\n') + line;
        EXPECT_NE(queryCacheKey(NoteQuery::parse(changed)), queryCacheKey(query)) << line.toStdString();
        keys.insert(queryCacheKey(NoteQuery::parse(changed)));
    }
    // Ten variants and the base must give eleven different keys. This also catches two variants
    // colliding with each other, which the check against the base cannot.
    EXPECT_EQ(keys.size(), variants.size() + 1);
    // A folder that is set but empty is a different query from one with no folder at all, so the
    // key has to tell them apart.
    NoteQuery emptyFolder;
    emptyFolder.folder = QString();
    EXPECT_NE(queryCacheKey(emptyFolder), queryCacheKey(NoteQuery()));
}
