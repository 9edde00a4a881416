#include "Shared/MarkdownReading/MarkdownTableView.h"

#include "TovelText/LayoutManager.h"
#include "TovelText/TextStorage.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const Color ink(QColor(0, 0, 0));
const Font cellFont = Font::systemFont(14);

MarkdownTable table(QStringList header, QList<QStringList> rows, QList<MarkdownTable::Alignment> alignments = {})
{
    return MarkdownTable(std::move(header), std::move(alignments), std::move(rows));
}

MarkdownLinkText *textCell(const MarkdownTableView &view, int row, int column)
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
    EXPECT_EQ(seen, (QStringList{"h", "a", "b"}));
    EXPECT_EQ(textCell(view, 0, 1)->string(), QStringLiteral("B"));
}
