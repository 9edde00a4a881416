#include "Shared/MarkdownReading/MarkdownTableView.h"

#include "TovelText/LayoutManager.h"
#include "TovelText/TextStorage.h"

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

// A long table builds only the rows near what its scroll area shows: far rows are built as they
// scroll into view, rows left far behind are dropped, and each row's cells sit inside its rectangle.
TEST(MarkdownTableView, LongTablesBuildOnlyTheRowsInView)
{
    QList<QStringList> rows;
    for (int row = 0; row < 2000; ++row)
        rows.append({QStringLiteral("r%1").arg(row), row == 1500 ? QStringLiteral("long ").repeated(60) : QStringLiteral("x")});
    QScrollArea area;
    area.setWidgetResizable(true);
    auto *view = new MarkdownTableView(table({"A", "B"}, rows), ink, cellFont);
    area.setWidget(view);
    area.resize(420, 400);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    QTest::qWait(20);

    const auto inView = [&](int row) {
        QWidget *cell = view->builtCellView(row, 0);
        return cell && cell->isVisible()
               && QRect(cell->mapTo(area.viewport(), QPoint(0, 0)), cell->size()).intersects(area.viewport()->rect());
    };
    const auto rowsHoldTheirCells = [&] {
        const QList<QRectF> rects = view->rowRects();
        for (int row = -1; row < 2000; ++row)
            for (int column = 0; column < 2; ++column)
                if (QWidget *cell = view->builtCellView(row, column); cell && !rects.value(row + 1).contains(QRectF(cell->geometry())))
                    return false;
        return true;
    };
    EXPECT_TRUE(inView(0));
    EXPECT_LT(view->builtRowCount(), 120);
    EXPECT_EQ(view->builtCellView(1999, 0), nullptr);

    for (const int target : {1500, 1999}) {
        // Scrolled to the row as the scroll bar takes it, the row's cells are there and drawn.
        for (int pass = 0; pass < 4 && !inView(target); ++pass) {
            const QList<QRectF> rects = view->rowRects();
            area.verticalScrollBar()->setValue(int(rects.value(target + 1).top()));
            QTest::qWait(10);
        }
        EXPECT_TRUE(inView(target)) << target;
        EXPECT_TRUE(rowsHoldTheirCells()) << target;
    }
    EXPECT_EQ(view->builtCellView(0, 0), nullptr) << "the top rows stay built far out of view";
    EXPECT_LT(view->builtRowCount(), 160);
    // The wrapped row is measured as built: taller than a one-line row.
    EXPECT_GT(view->rowRects().value(1501).height(), 2 * view->rowRects().value(1500).height());
    EXPECT_EQ(view->height(), view->heightForWidth(view->width()));
}

// Scrolled a screen at a time, the rows coming into view show their own text, nothing selected in
// them, in cells the rows left behind gave up; the table's cells stop growing in number.
TEST(MarkdownTableView, RowsScrolledIntoViewShowTheirOwnTextInCellsLeftBehind)
{
    QList<QStringList> rows;
    for (int row = 0; row < 2000; ++row)
        rows.append({QStringLiteral("r%1").arg(row), QStringLiteral("*note* %1").arg(row)});
    QScrollArea area;
    area.setWidgetResizable(true);
    auto *view = new MarkdownTableView(table({"A", "B"}, rows), ink, cellFont);
    area.setWidget(view);
    area.resize(420, 400);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    QCoreApplication::processEvents();
    textCell(*view, 0, 1)->setSelectedRange({0, 4});

    QScrollBar *bar = area.verticalScrollBar();
    qsizetype cellsMidway = 0;
    for (int screen = 0; screen < 60 && bar->value() < bar->maximum(); ++screen) {
        bar->setValue(bar->value() + area.viewport()->height());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        if (screen == 20)
            cellsMidway = view->findChildren<MarkdownLinkText *>().size();
    }
    ASSERT_GT(cellsMidway, 0);
    EXPECT_LE(view->findChildren<MarkdownLinkText *>().size(), cellsMidway) << "cells pile up as the table scrolls";
    int checked = 0;
    for (int row = 0; row < 2000; ++row) {
        auto *first = qobject_cast<MarkdownLinkText *>(view->builtCellView(row, 0));
        auto *second = qobject_cast<MarkdownLinkText *>(view->builtCellView(row, 1));
        if (!first || !second)
            continue;
        ++checked;
        EXPECT_EQ(first->textStorage()->string(), QStringLiteral("r%1").arg(row));
        EXPECT_EQ(second->textStorage()->string(), QStringLiteral("note %1").arg(row));
        for (const MarkdownLinkText *cell : {first, second})
            EXPECT_EQ(cell->selectedRanges().value(0).length, 0) << row;
    }
    EXPECT_GT(checked, 10);
    EXPECT_EQ(view->builtCellView(0, 1), nullptr);
}
