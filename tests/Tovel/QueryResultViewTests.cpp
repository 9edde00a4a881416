#include "Tovel/Query/EditablePropertyCell.h"
#include "Tovel/Query/QueryCacheKey.h"
#include "Tovel/Query/QueryResultView.h"
#include "Tovel/Reading/ReadingView.h"
#include "TovelCore/Index/NoteIndex.h"
#include "common/DiskVault.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

struct QueryTest : ::testing::Test {
    DiskVault vault{{{QStringLiteral("A.md"), "---\nstatus: open\ndate: 2024-05-01\npoints: 3\n---\nA"},
                     {QStringLiteral("B.md"), "---\npoints: x\n---\nB"},
                     {QStringLiteral("C.md"), "---\nStatus: done\ndate: 2024-05-02\npoints: 4\n---\nC"},
                     {QStringLiteral("D.md"), "---\nstatus: open\n---\nD #red"},
                     {QStringLiteral("Board.canvas"), "{\"nodes\":[],\"edges\":[]}"}}};
    QList<QUrl> opened;
    QWidget window;
    std::vector<std::unique_ptr<QueryResultView>> views;

    QueryTest()
    {
        vault.store->rebuildDerivedIndexes();
        window.resize(700, 500);
        window.show();
    }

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
    static EditablePropertyCell *cellOf(const QueryResultView &view, const QString &noteID, const QString &column)
    {
        for (auto *cell : view.findChildren<EditablePropertyCell *>())
            if (cell->noteID() == noteID && cell->column() == column)
                return cell;
        return nullptr;
    }
    void TearDown() override
    {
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
    for (const Case &c : {Case{"as: table\nwhere: status = nothing", ""}, Case{"where: date = 2024-05-02", "1 note"},
                          Case{"as: calendar", "4 notes"}}) {
        QueryResultView &view = show(QString::fromUtf8(c.query));
        if (!*c.count) {
            EXPECT_EQ(texts(view, QStringLiteral("QueryEmpty")), QStringList{QStringLiteral("No notes match this query.")});
            EXPECT_TRUE(texts(view, QStringLiteral("QueryCount")).isEmpty());
            EXPECT_TRUE(texts(view, QStringLiteral("QueryHeader")).isEmpty());
        } else {
            EXPECT_EQ(texts(view, QStringLiteral("QueryCount")), QStringList{QString::fromUtf8(c.count)}) << c.query;
        }
    }
}

TEST_F(QueryTest, TableColumnsHeadersAndLinks)
{
    QueryResultView &plain = show(QStringLiteral("as: table\nsort: title"));
    EXPECT_EQ(texts(plain, QStringLiteral("QueryHeader")), QStringList{QStringLiteral("Title")});
    EXPECT_EQ(texts(plain, QStringLiteral("QueryNoteLink")),
              (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}));
    EXPECT_TRUE(plain.findChildren<EditablePropertyCell *>().isEmpty());
    // Boards are never results, whatever the query.
    EXPECT_FALSE(ids(plain).contains(QStringLiteral("Board.canvas")));

    QueryResultView &named = show(QStringLiteral("as: table\ncolumns: Note, TITLE, title, Status, due date\nwhere: points = 3"));
    EXPECT_EQ(texts(named, QStringLiteral("QueryHeader")),
              (QStringList{QStringLiteral("Note"), QStringLiteral("Title"), QStringLiteral("Title"), QStringLiteral("Status"),
                           QStringLiteral("Due Date")}));
    EXPECT_EQ(texts(named, QStringLiteral("QueryNoteLink")).size(), 3);
    ASSERT_TRUE(cellOf(named, QStringLiteral("A.md"), QStringLiteral("Status")));
    EXPECT_EQ(cellOf(named, QStringLiteral("A.md"), QStringLiteral("Status"))->label()->text(), QStringLiteral("open"));
    // An empty value keeps one line: a space.
    EXPECT_EQ(cellOf(named, QStringLiteral("A.md"), QStringLiteral("due date"))->label()->text(), QStringLiteral(" "));
    EXPECT_EQ(QueryResultView::columnHeader(QStringLiteral("ÉCOLE inné  x")), QStringLiteral("École Inné  X"));
}

TEST_F(QueryTest, TitleLinkOpensThroughTheHostsAction)
{
    vault.write(QStringLiteral("My Note.md"), "x");
    vault.load();
    QueryResultView &view = show(QStringLiteral("where: title = My Note"));
    auto *link = view.findChild<QLabel *>(QStringLiteral("QueryNoteLink"));
    ASSERT_TRUE(link);
    QTest::mouseClick(link, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toString(QUrl::FullyEncoded), QStringLiteral("tovel://note/My%20Note"));
}

TEST_F(QueryTest, EditingACellWritesTheKeyOnlyWhenChanged)
{
    QueryResultView &view = show(QStringLiteral("as: table\ncolumns: title, status\nsort: title"));
    EditablePropertyCell *empty = cellOf(view, QStringLiteral("B.md"), QStringLiteral("status"));
    ASSERT_TRUE(empty);
    QTest::mouseClick(empty, Qt::LeftButton);
    ASSERT_TRUE(empty->field());
    EXPECT_TRUE(empty->field()->hasFocus());
    EXPECT_EQ(empty->field()->text(), QString());
    QTest::keyClick(empty->field(), Qt::Key_Return);
    EXPECT_FALSE(empty->isEditing());
    EXPECT_EQ(vault.read(QStringLiteral("B.md")), QByteArray("---\npoints: x\n---\nB"));

    // C writes its key as "Status": the write reuses it; a click elsewhere commits.
    EditablePropertyCell *cased = cellOf(view, QStringLiteral("C.md"), QStringLiteral("status"));
    QTest::mouseClick(cased, Qt::LeftButton);
    QTest::keyClicks(cased->field(), QStringLiteral("ne"));
    QLineEdit elsewhere(&window);
    elsewhere.show();
    elsewhere.setFocus();
    settle();
    EXPECT_EQ(vault.read(QStringLiteral("C.md")), QByteArray("---\nStatus: donene\ndate: 2024-05-02\npoints: 4\n---\nC"));
    settle();
    EditablePropertyCell *after = cellOf(view, QStringLiteral("C.md"), QStringLiteral("status"));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->label()->text(), QStringLiteral("donene"));
}

TEST_F(QueryTest, FailedWriteKeepsTheOldValue)
{
    EditablePropertyCell cell(*vault.store, QStringLiteral("Gone.md"), QStringLiteral("status"), QStringLiteral("open"), &window);
    cell.show();
    QTest::mouseClick(&cell, Qt::LeftButton);
    QTest::keyClicks(cell.field(), QStringLiteral("x"));
    EXPECT_EQ(cell.draft(), QStringLiteral("openx"));
    QTest::keyClick(cell.field(), Qt::Key_Return);
    EXPECT_EQ(cell.draft(), QStringLiteral("open"));
    EXPECT_EQ(cell.label()->text(), QStringLiteral("open"));
}

TEST_F(QueryTest, SummariesOnlyInTables)
{
    QueryResultView &table = show(QStringLiteral("as: table\ncolumns: title, points, status\nsummary: title, points sum, status sum, date max"));
    QStringList cells;
    for (QWidget *summary : table.findChildren<QWidget *>(QStringLiteral("QuerySummary"))) {
        QStringList parts;
        for (QLabel *label : summary->findChildren<QLabel *>())
            parts.append(label->text());
        cells.append(parts.join(QLatin1Char('|')));
    }
    // The count has an empty label; "status" holds no numbers; "date" is not a column.
    EXPECT_EQ(cells, (QStringList{QStringLiteral("|4"), QStringLiteral("sum|7"), QString()}));

    for (const char *other : {"as: list\nsummary: title", "as: board\nsummary: title", "as: calendar\nsummary: title"})
        EXPECT_TRUE(show(QString::fromUtf8(other)).findChildren<QWidget *>(QStringLiteral("QuerySummary")).isEmpty()) << other;
}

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

    QueryResultView &byPoints = show(QStringLiteral("as: board\ngroup: points\nsort: title"));
    QStringList grouped;
    for (QWidget *column : byPoints.findChildren<QWidget *>(QStringLiteral("QueryBoardColumn")))
        grouped.append(column->findChild<QLabel *>()->text());
    EXPECT_EQ(grouped, (QStringList{QStringLiteral("3"), QStringLiteral("x"), QStringLiteral("4"), QStringLiteral("No points")}));
}

TEST_F(QueryTest, CalendarListsNewestFirstAndUndatedLast)
{
    QueryResultView &view = show(QStringLiteral("as: calendar\nsort: title"));
    EXPECT_EQ(texts(view, QStringLiteral("QueryDateKey")),
              (QStringList{QStringLiteral("2024-05-02"), QStringLiteral("2024-05-01"), QStringLiteral("No date")}));
    EXPECT_EQ(texts(view, QStringLiteral("QueryNoteLink")),
              (QStringList{QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("D")}));
}

TEST_F(QueryTest, EqualQueriesShareOneRunPerGeneration)
{
    const QString text = QStringLiteral("tag: red");
    EXPECT_EQ(ids(show(text)), QStringList{QStringLiteral("D.md")});
    EXPECT_EQ(QueryResultView::cache().generation, vault.store->notesGeneration());
    // A new index alone is no new generation: an equal query elsewhere reuses the stored list.
    vault.write(QStringLiteral("A.md"), "---\nstatus: open\n---\nA #red");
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
    EXPECT_EQ(QueryResultView::cache().results.size(), 1);
}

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
        const QString changed = base + QLatin1Char('\n') + line;
        EXPECT_NE(queryCacheKey(NoteQuery::parse(changed)), queryCacheKey(query)) << line.toStdString();
        keys.insert(queryCacheKey(NoteQuery::parse(changed)));
    }
    EXPECT_EQ(keys.size(), variants.size() + 1);
    NoteQuery emptyFolder;
    emptyFolder.folder = QString();
    EXPECT_NE(queryCacheKey(emptyFolder), queryCacheKey(NoteQuery()));
}
