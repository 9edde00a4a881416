#include "Shared/MarkdownReading/MarkdownTableView.h"

#include "TovelText/LayoutManager.h"
#include "TovelText/TextStorage.h"

#include "Shared/Themes/ApplicationAppearance.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const Color ink(QColor(0, 0, 0));
const Font cellFont = Font::systemFont(14);

MarkdownTable table(QStringList header, QList<QStringList> rows, QList<MarkdownTable::Alignment> alignments = {})
{
    return MarkdownTable(std::move(header), std::move(alignments), std::move(rows));
}

MarkdownLinkText *textCell(MarkdownTableView &view, int row, int column)
{
    return qobject_cast<MarkdownLinkText *>(view.cellView(row, column));
}

QPoint centreOf(const MarkdownLinkText &cell, qsizetype index)
{
    const QRectF box = cell.layoutManager()->boundingRectForGlyphRange({index, 1}, cell.textContainer());
    return cell.viewportPoint(box.center() + cell.textContainerOrigin()).toPoint();
}

} // namespace

TEST(MarkdownTableView, RowsAndRulesFollowTheHeaderAndTheBodyRows)
{
    struct Case {
        const char *name;
        MarkdownTable table;
        int rows;
        QList<qreal> rules;
    };
    const QList<Case> cases{
        {"header and three rows", table({"A", "B"}, {{"1", "2"}, {"3", "4"}, {"5", "6"}}), 4, {1, 0.5, 0.5}},
        {"header and one row", table({"A", "B"}, {{"1", "2"}}), 2, {1}},
        {"no header, two rows", table({}, {{"1", "2"}, {"3", "4"}}), 2, {0.5}},
        {"no header, one row", table({}, {{"1", "2"}}), 1, {}},
    };
    for (const Case &c : cases) {
        MarkdownTableView view(c.table, ink, cellFont);
        view.resize(300, view.heightForWidth(300));
        EXPECT_EQ(view.rowRects().size(), c.rows) << c.name;
        QList<qreal> rules;
        for (const QRectF &rule : view.ruleRects())
            rules.append(rule.height());
        EXPECT_EQ(rules, c.rules) << c.name;
        EXPECT_EQ(view.cellView(-1, 0) != nullptr, !c.table.header.isEmpty()) << c.name;
        qreal total = 0;
        for (const QRectF &row : view.rowRects())
            total += row.height();
        for (const qreal rule : rules)
            total += rule;
        EXPECT_EQ(view.height(), int(std::ceil(total))) << c.name;
    }
}

TEST(MarkdownTableView, OnlyTheHeaderRowIsTinted)
{
    QWidget page;
    QPalette palette = page.palette();
    palette.setColor(QPalette::Window, Qt::white);
    page.setPalette(palette);
    page.setAutoFillBackground(true);
    for (const bool withHeader : {true, false}) {
        auto *view = new MarkdownTableView(table(withHeader ? QStringList{"H"} : QStringList{}, {{"x"}, {"y"}}), ink, cellFont, {},
                                           false, {}, &page);
        view->setGeometry(0, 0, 200, view->heightForWidth(200));
        page.resize(200, view->height());
        const QImage drawn = page.grab().toImage();
        // A point in the first row, right of its text.
        const QPointF probe(190, view->rowRects().first().center().y());
        const QColor first = drawn.pixelColor(probe.toPoint());
        EXPECT_EQ(first != QColor(Qt::white), withHeader) << first.name().toStdString();
        const QColor body = drawn.pixelColor(190, int(view->rowRects().last().center().y()));
        EXPECT_EQ(body, QColor(Qt::white));
        delete view;
    }
}

TEST(MarkdownTableView, CellsShowTheirInlineTextAndShareTheirRowsWidth)
{
    const MarkdownTable cells = table({"Name", "**Bold** head", "Amount"},
                                      {{"a \\| b", "plain", "12"}, {"short row"}},
                                      {MarkdownTable::Alignment::none, MarkdownTable::Alignment::centre, MarkdownTable::Alignment::right});
    MarkdownTableView view(cells, ink, cellFont);
    view.resize(330, view.heightForWidth(330));
    view.show();
    EXPECT_EQ(textCell(view, 0, 0)->string(), QStringLiteral("a | b"));
    EXPECT_EQ(textCell(view, -1, 1)->string(), QStringLiteral("Bold head"));
    // Header cells are semibold, body cells regular; a run's own font stays.
    EXPECT_EQ(textCell(view, -1, 0)->textStorage()->attribute(TextAttribute::font, 0).font()->weight(), QFont::DemiBold);
    EXPECT_EQ(textCell(view, 0, 1)->textStorage()->attribute(TextAttribute::font, 0).font()->weight(), QFont::Normal);

    // Three cells share 330 points; the short row's one cell takes all of it.
    EXPECT_EQ(view.cellView(0, 0)->geometry().left(), 9);
    EXPECT_EQ(view.cellView(0, 0)->width(), 110 - 18);
    EXPECT_EQ(view.cellView(0, 2)->geometry().left(), 220 + 9);
    EXPECT_EQ(view.cellView(1, 0)->width(), 330 - 18);
    EXPECT_EQ(view.cellView(1, 1), nullptr);

    // The right-aligned column's text hugs the trailing edge of its share, the others lead.
    const auto textRight = [&](int row, int column) {
        MarkdownLinkText *cell = textCell(view, row, column);
        const QRectF used = cell->layoutManager()->boundingRectForGlyphRange({0, cell->string().size()}, cell->textContainer());
        return cell->geometry().left() + used.right();
    };
    const auto textLeft = [&](int row, int column) {
        MarkdownLinkText *cell = textCell(view, row, column);
        const QRectF used = cell->layoutManager()->boundingRectForGlyphRange({0, cell->string().size()}, cell->textContainer());
        return cell->geometry().left() + used.left();
    };
    EXPECT_NEAR(textRight(0, 2), 330 - 9, 1.5);
    EXPECT_NEAR(textLeft(0, 0), 9, 0.5);
    const qreal centred = (textLeft(0, 1) + textRight(0, 1)) / 2;
    EXPECT_NEAR(centred, 165, 1.5);
}

TEST(MarkdownTableView, LinkCellsOpenThroughTheHostOrTakeTheLinkedCellView)
{
    const MarkdownTable links = table({"Where"}, {{"[home](https://example.com/home)"}, {"no link"}});
    {
        MarkdownTableView view(links, ink, cellFont);
        QList<QUrl> opened;
        view.setOpenAction([&](const QUrl &url) { opened.append(url); });
        view.resize(300, view.heightForWidth(300));
        view.show();
        MarkdownLinkText *cell = textCell(view, 0, 0);
        ASSERT_TRUE(cell);
        QTest::mouseClick(cell->viewport(), Qt::LeftButton, {}, centreOf(*cell, 1));
        EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/home"))});
    }
    {
        QList<std::tuple<QString, bool, Qt::Alignment>> asked;
        MarkdownTableView view(links, ink, cellFont, {}, false,
                               [&](const AttributedString &text, bool isHeader, Qt::Alignment alignment) -> QWidget * {
                                   asked.append({text.string(), isHeader, alignment});
                                   return new QLabel(QStringLiteral("linked"));
                               });
        EXPECT_TRUE(qobject_cast<QLabel *>(view.cellView(0, 0)));
        EXPECT_EQ(asked.size(), 1);
        EXPECT_EQ(std::get<0>(asked.value(0)), QStringLiteral("home"));
        EXPECT_FALSE(std::get<1>(asked.value(0)));
        EXPECT_TRUE(qobject_cast<QLabel *>(view.cellView(0, 0)));
        EXPECT_TRUE(textCell(view, 1, 0));
        EXPECT_TRUE(textCell(view, -1, 0));
    }
}

TEST(MarkdownTableView, RestyleSeesEveryCell)
{
    QStringList seen;
    MarkdownTableView view(table({"h"}, {{"a", "b"}}), ink, cellFont, [&](const AttributedString &text) {
        seen.append(text.string());
        AttributedString upper(text.string().toUpper());
        return upper;
    });
    // A row's cells are restyled as the row is built.
    EXPECT_TRUE(seen.isEmpty());
    view.cellView(-1, 0);
    EXPECT_EQ(textCell(view, 0, 1)->string(), QStringLiteral("B"));
    EXPECT_EQ(seen, (QStringList{"h", "a", "b"}));
}

namespace {

// Dark pixels (the ink of black text on white) inside `rect` of `image`.
int inkIn(const QImage &image, QRect rect)
{
    int count = 0;
    rect = rect.intersected(image.rect());
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += qGray(image.pixel(x, y)) < 128;
    return count;
}

// A table of `rows` body rows, two columns, in a scroll area on a white page.
struct ScrolledTable {
    QScrollArea area;
    MarkdownTableView *view = nullptr;

    explicit ScrolledTable(const QList<QStringList> &rows)
    {
        QPalette palette = area.palette();
        palette.setColor(QPalette::Window, Qt::white);
        area.setPalette(palette);
        area.setWidgetResizable(true);
        view = new MarkdownTableView(table({"A", "B"}, rows), ink, cellFont);
        area.setWidget(view);
        area.resize(420, 400);
        area.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&area));
        QCoreApplication::processEvents();
    }

    QImage drawn() { return view->grab().toImage(); }
    // Where the table's point shows in the area's viewport.
    QPoint onScreen(QPoint point) const { return view->mapTo(area.viewport(), point); }
};

} // namespace

// A long table lays out only the rows near what its scroll area shows: far rows are built and
// drawn as they scroll into view, rows left far behind are dropped, and each row's cells are drawn
// inside its rectangle. Scrolling makes no text views.
TEST(MarkdownTableView, LongTablesBuildAndDrawOnlyTheRowsInView)
{
    QList<QStringList> rows;
    for (int row = 0; row < 2000; ++row)
        rows.append({QStringLiteral("r%1").arg(row), row == 1500 ? QStringLiteral("long ").repeated(60) : QStringLiteral("x")});
    ScrolledTable shown(rows);
    MarkdownTableView *view = shown.view;
    const auto inView = [&](int row) {
        const QRect text = view->cellTextRect(row, 0);
        return !text.isEmpty() && QRect(shown.onScreen(text.topLeft()), text.size()).intersects(shown.area.viewport()->rect());
    };
    const auto rowsHoldTheirCells = [&] {
        const QList<QRectF> rects = view->rowRects();
        for (int row = -1; row < 2000; ++row)
            for (int column = 0; column < 2; ++column)
                if (const QRect cell = view->cellTextRect(row, column); !cell.isEmpty() && !rects.value(row + 1).contains(QRectF(cell)))
                    return false;
        return true;
    };
    EXPECT_TRUE(inView(0));
    EXPECT_EQ(view->shownText(0, 0), QStringLiteral("r0"));
    EXPECT_LT(view->builtRowCount(), 120);
    EXPECT_TRUE(view->shownText(1999, 0).isNull());

    for (const int target : {1500, 1999}) {
        // Scrolled to the row as the scroll bar takes it, the row's cells are there and drawn.
        for (int pass = 0; pass < 4 && !inView(target); ++pass) {
            const QList<QRectF> rects = view->rowRects();
            shown.area.verticalScrollBar()->setValue(int(rects.value(target + 1).top()));
            QTest::qWait(10);
        }
        EXPECT_TRUE(inView(target)) << target;
        EXPECT_EQ(view->shownText(target, 0), QStringLiteral("r%1").arg(target));
        EXPECT_GT(inkIn(shown.drawn(), view->cellTextRect(target, 0)), 5) << "row " << target << " is not drawn";
        EXPECT_TRUE(rowsHoldTheirCells()) << target;
    }
    EXPECT_TRUE(view->shownText(0, 0).isNull()) << "the top rows stay built far out of view";
    EXPECT_LT(view->builtRowCount(), 160);
    // The wrapped row is measured as built: taller than a one-line row.
    EXPECT_GT(view->rowRects().value(1501).height(), 2 * view->rowRects().value(1500).height());
    EXPECT_EQ(view->height(), view->heightForWidth(view->width()));
    EXPECT_TRUE(view->findChildren<MarkdownLinkText *>().isEmpty()) << "scrolling made text views";
}

// The pointer reaching a cell gives it a view of its own exactly over its drawn text: the picture
// does not change, a drag selects and copies the cell's text, a link opens through the host, and
// the view follows the pointer to the next cell unless the user left a selection in it.
TEST(MarkdownTableView, ThePointerBringsACellToLifeWhereItIsDrawn)
{
    ScrolledTable shown({{QStringLiteral("alpha beta"), QStringLiteral("see [home](https://example.com/home)")},
                         {QStringLiteral("gamma"), QStringLiteral("==marked== text")}});
    MarkdownTableView *view = shown.view;
    QList<QUrl> opened;
    view->setOpenAction([&](const QUrl &url) { opened.append(url); });
    const QImage before = shown.drawn();
    EXPECT_GT(inkIn(before, view->cellTextRect(0, 0)), 5);
    EXPECT_TRUE(view->findChildren<MarkdownLinkText *>().isEmpty());

    const auto centreOfCharacter = [&](int row, int column, qsizetype index) {
        return view->characterRect(row, column, index).center().toPoint();
    };
    QTest::mouseMove(view, centreOfCharacter(0, 0, 1));
    auto *alive = qobject_cast<MarkdownLinkText *>(view->builtCellView(0, 0));
    ASSERT_TRUE(alive) << "the pointer over the cell made no view";
    EXPECT_EQ(alive->geometry(), view->cellTextRect(0, 0));
    EXPECT_EQ(shown.drawn(), before) << "the cell's view draws its text elsewhere than the table did";

    // Moving on takes the same view to the next cell, the marked one with its background too.
    for (const auto &[row, column] : {std::pair{1, 0}, std::pair{1, 1}}) {
        QTest::mouseMove(view, centreOfCharacter(row, column, 1));
        EXPECT_EQ(view->builtCellView(row, column), alive);
        EXPECT_EQ(view->builtCellView(0, 0), nullptr);
        EXPECT_EQ(shown.drawn(), before) << row << "," << column;
    }

    // A drag across "beta" selects it; the copy holds it; the selection keeps its view.
    const QPoint from = centreOfCharacter(0, 0, 6) - QPoint(3, 0);
    const QPoint to = centreOfCharacter(0, 0, 9) + QPoint(3, 0);
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    QTest::mouseMove(view, to);
    QTest::mouseRelease(view, Qt::LeftButton, {}, to);
    auto *selected = qobject_cast<MarkdownLinkText *>(view->builtCellView(0, 0));
    ASSERT_TRUE(selected);
    EXPECT_TRUE(selected->hasFocus());
    EXPECT_EQ(selected->string().mid(selected->selectedRange().location, selected->selectedRange().length), QStringLiteral("beta"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("beta"));
    QTest::mouseMove(view, centreOfCharacter(1, 0, 1));
    EXPECT_EQ(view->builtCellView(0, 0), selected) << "the selection's view left with the pointer";
    EXPECT_NE(view->builtCellView(1, 0), nullptr);

    // A click on the link opens it, once, through the host.
    QTest::mouseClick(view, Qt::LeftButton, {}, centreOfCharacter(0, 1, 5));
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/home"))});
}

// The drawn cells follow the application's appearance: light ink on the dark page.
TEST(MarkdownTableView, CellsAreDrawnInTheDarkAppearance)
{
    QWidget page;
    QPalette palette = page.palette();
    palette.setColor(QPalette::Window, Qt::black);
    page.setPalette(palette);
    page.setAutoFillBackground(true);
    const Color pair(QColor(20, 20, 20), QColor(235, 235, 235));
    auto *view = new MarkdownTableView(table({"Head"}, {{"body text"}}), pair, cellFont, {}, false, {}, &page);
    view->setGeometry(0, 0, 300, view->heightForWidth(300));
    page.resize(300, view->height());
    page.show();
    ApplicationAppearance::shared().set(*qApp, Appearance::dark);
    const QImage dark = page.grab().toImage();
    ApplicationAppearance::shared().set(*qApp, Appearance::light);
    int light = 0;
    const QRect body = view->cellTextRect(0, 0);
    for (int y = body.top(); y <= body.bottom(); ++y)
        for (int x = body.left(); x <= body.right(); ++x)
            light += qGray(dark.pixel(x, y)) > 160;
    EXPECT_GT(light, 5) << "the body text is not drawn light on the dark page";
}
