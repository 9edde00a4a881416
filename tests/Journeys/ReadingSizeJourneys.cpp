// Big content in Read, opened in the window as a user does: the window answers soon, what is far
// down is drawn once scrolled to, links there still open, and the file on disk stays as written.
#include "JourneySizes.h"

#include "Shared/MarkdownReading/MarkdownTableView.h"
#include "Tovel/Reading/TransclusionText.h"
#include "Tovel/TovelApp.h"
#include "TovelStore/VaultStore.h"
#include "Tovel/Editor/TovelNSTextView.h"
#include "Tovel/Reading/TovelMermaidBlockView.h"
#include "TovelText/LayoutManager.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <QMap>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace JourneySizes;

namespace {

// The unoptimised test build on a shared machine: well above what a sound build needs there, far
// below the freezes these guard against.
constexpr int readAnswersWithinMs = 1500;

QByteArray tableNote(int rows)
{
    QByteArray note = "# Ledger\n\nIntro line.\n\n| Item | Note | Amount |\n|---|---|--:|\n";
    for (int row = 0; row < rows; ++row) {
        const QByteArray n = QByteArray::number(row);
        const QByteArray note2 = row == rows - 1 ? "see [[Other]]" : "plain " + n;
        note += "| Item " + n + " | " + note2 + " | " + QByteArray::number(row * 7) + " |\n";
    }
    return note + "\nClosing line.\n";
}

// A table cell as the reading view draws it: its table, row and column, and where its text is.
struct DrawnCell {
    MarkdownTableView *table = nullptr;
    int row = 0;
    int column = 0;
    QRect text; // in the table

    explicit operator bool() const { return table != nullptr; }
};

// The drawn cells wholly within the reading view's viewport.
QList<DrawnCell> cellsOnScreen(ReadingView *view)
{
    QWidget *viewport = view->scrollArea()->viewport();
    QList<DrawnCell> cells;
    for (MarkdownTableView *table : view->findChildren<MarkdownTableView *>()) {
        if (!table->isVisible())
            continue;
        for (int row = -1; row < table->table().rows.size(); ++row) {
            for (int column = 0; !table->shownText(row, column).isNull(); ++column) {
                const QRect text = table->cellTextRect(row, column);
                if (viewport->rect().contains(QRect(table->mapTo(viewport, text.topLeft()), text.size())))
                    cells.append({table, row, column, text});
            }
        }
    }
    return cells;
}

// The drawn cell showing exactly `text` within the viewport, or none.
DrawnCell cellOnScreen(ReadingView *view, const QString &text)
{
    for (const DrawnCell &cell : cellsOnScreen(view))
        if (cell.table->shownText(cell.row, cell.column) == text)
            return cell;
    return {};
}

// Where the cell's character at `index` is drawn, in its table.
QPoint whereDrawn(const DrawnCell &cell, qsizetype index)
{
    return cell.table->characterRect(cell.row, cell.column, index).center().toPoint();
}

// The window on a vault of the note "Ledger" and a note "Other" its links may name, Ledger open.
void openLedger(Journey &journey, const QByteArray &note)
{
    journey.writeFiles({{QStringLiteral("Ledger.md"), note}, {QStringLiteral("Other.md"), "# Other\n\nElsewhere.\n"}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Ledger"));
    Journey::settle(200);
}

} // namespace

// A long table opens in Read at once; End shows its last row drawn, whose link opens its note.
TEST(JourneysReadingSizes, ALongTableOpensInReadAndItsLastRowShowsAtTheEnd)
{
    for (const int rows : {200, 2000}) {
        SCOPED_TRACE(rows);
        const QByteArray note = tableNote(rows);
        Journey journey;
        openLedger(journey, note);

        const int busy = busyMilliseconds([&] {
            ASSERT_TRUE(switchToRead(journey));
        });
        EXPECT_LT(busy, readAnswersWithinMs) << "Read kept the window busy";
        ReadingView *view = shownReadingView(journey);
        ASSERT_TRUE(view);
        ASSERT_TRUE(Journey::waitUntil([&] { return bool(cellOnScreen(view, QStringLiteral("Item 0"))); })) << "the first row is not drawn";

        // End, as many times as the page takes to settle its heights, reaches the bottom.
        const QString last = QStringLiteral("Item %1").arg(rows - 1);
        const int scrolled = busyMilliseconds([&] { journey.press(Qt::Key_End, Qt::ControlModifier); });
        EXPECT_LT(scrolled, readAnswersWithinMs) << "scrolling to the end kept the window busy";
        for (int pass = 0; pass < 5 && !bool(cellOnScreen(view, last)); ++pass) {
            Journey::settle(50);
            journey.press(Qt::Key_End, Qt::ControlModifier);
        }
        const DrawnCell cell = cellOnScreen(view, last);
        ASSERT_TRUE(cell) << "the last row is not drawn after End";
        const QImage drawn = journey.grab(cell.table, cell.text);
        EXPECT_GT(Journey::contrast(drawn), 3.0) << "the last row's cell is blank";
        journey.lookAt(view, QStringLiteral("long-table-end-%1").arg(rows));

        const DrawnCell link = cellOnScreen(view, QStringLiteral("see Other"));
        ASSERT_TRUE(link) << "the last row's link cell is not drawn";
        journey.click(link.table, whereDrawn(link, QStringLiteral("see Other").indexOf(QStringLiteral("Other")) + 2));
        EXPECT_TRUE(Journey::waitUntil([&] { return journey.selectedNote() == QStringLiteral("Other.md"); }, 5000))
            << "the link in the last row opened " << journey.selectedNote().toStdString();

        journey.quit();
        EXPECT_EQ(journey.readFile(QStringLiteral("Ledger.md")), note);
    }
}

// Page Down through a long table in Read: every screen shows its own rows, each once, in order,
// every cell beside the cells of its row, and the window answers each key soon.
TEST(JourneysReadingSizes, PagingDownALongTableShowsEachScreensOwnRows)
{
    const QByteArray note = tableNote(2000);
    Journey journey;
    openLedger(journey, note);
    ReadingView *view = switchToRead(journey);
    ASSERT_TRUE(view);
    ASSERT_TRUE(Journey::waitUntil([&] { return bool(cellOnScreen(view, QStringLiteral("Item 0"))); })) << "the first row is not drawn";

    // The rows wholly on screen, by their first cell's number, with the centre line of each cell.
    QWidget *viewport = view->scrollArea()->viewport();
    const auto rowsOnScreen = [&] {
        QMap<int, QList<std::pair<QString, int>>> rows;
        for (const DrawnCell &cell : cellsOnScreen(view)) {
            const QRect drawn(cell.table->mapTo(viewport, cell.text.topLeft()), cell.text.size());
            rows[drawn.center().y()].append({cell.table->shownText(cell.row, cell.column), drawn.left()});
        }
        QMap<int, QStringList> byNumber;
        for (auto line = rows.begin(); line != rows.end(); ++line) {
            std::sort(line->begin(), line->end(), [](const auto &a, const auto &b) { return a.second < b.second; });
            QStringList texts;
            for (const auto &[text, left] : std::as_const(*line))
                texts.append(text);
            if (texts.value(0).startsWith(QStringLiteral("Item ")))
                byNumber.insert(texts.value(0).mid(5).toInt(), texts);
        }
        return byNumber;
    };

    int previousFirst = -1;
    for (int page = 0; page < 40; ++page) {
        const int busy = busyMilliseconds([&] { journey.press(Qt::Key_PageDown); });
        EXPECT_LT(busy, readAnswersWithinMs) << "Page Down " << page << " kept the window busy";
        Journey::settle(20);
        const QMap<int, QStringList> rows = rowsOnScreen();
        ASSERT_GT(rows.size(), 5) << "page " << page << " shows too few whole rows";
        EXPECT_EQ(rows.lastKey() - rows.firstKey() + 1, rows.size()) << "page " << page << " misses or repeats rows";
        EXPECT_GT(rows.firstKey(), previousFirst) << "page " << page << " did not move down";
        previousFirst = rows.firstKey();
        for (auto row = rows.cbegin(); row != rows.cend(); ++row) {
            const QString n = QString::number(row.key());
            EXPECT_EQ(row.value(), QStringList({QStringLiteral("Item ") + n, QStringLiteral("plain ") + n, QString::number(row.key() * 7)}))
                << "page " << page;
        }
    }
    EXPECT_GT(Journey::contrast(journey.grab(viewport)), 3.0) << "the screen is blank";
    journey.lookAt(view, QStringLiteral("long-table-paged"));
    journey.quit();
    EXPECT_EQ(journey.readFile(QStringLiteral("Ledger.md")), note);
}

// What a user does with the cells of a long table in Read, where they are drawn: a drag selects a
// cell's words and Ctrl+C copies them, a tag in a cell filters the sidebar, a link opens its note.
TEST(JourneysReadingSizes, ALongTablesCellsAreSelectedCopiedAndFollowedWhereTheyAreDrawn)
{
    QByteArray note = "# Ledger\n\n| Item | Note | Amount |\n|---|---|--:|\n"
                      "| Item first | filed under #project/alpha | 1 |\n| Item second | see [[Other]] | 2 |\n";
    for (int row = 0; row < 1000; ++row)
        note += "| Item " + QByteArray::number(row) + " | plain " + QByteArray::number(row) + " | 3 |\n";
    Journey journey;
    openLedger(journey, note);
    ReadingView *view = switchToRead(journey);
    ASSERT_TRUE(view);
    ASSERT_TRUE(Journey::waitUntil([&] { return bool(cellOnScreen(view, QStringLiteral("Item first"))); })) << "the first row is not drawn";

    // A drag over "first", from just before its first letter to just after its last.
    const DrawnCell item = cellOnScreen(view, QStringLiteral("Item first"));
    const QPoint from = whereDrawn(item, 5) - QPoint(3, 0);
    const QPoint to = whereDrawn(item, 9) + QPoint(3, 0);
    QTest::mouseMove(item.table, from);
    QTest::mousePress(item.table, Qt::LeftButton, {}, from);
    QTest::mouseMove(item.table, to);
    QTest::mouseRelease(item.table, Qt::LeftButton, {}, to);
    Journey::settle(20);
    QGuiApplication::clipboard()->clear();
    journey.press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("first")) << "the drag over the drawn cell copied something else";
    QTest::mouseMove(item.table, whereDrawn(cellOnScreen(view, QStringLiteral("plain 0")), 2));
    Journey::settle(20);
    journey.lookAt(view, QStringLiteral("long-table-selected"));

    const DrawnCell tag = cellOnScreen(view, QStringLiteral("filed under #project/alpha"));
    ASSERT_TRUE(tag) << "the tag's cell is not drawn";
    journey.click(tag.table, whereDrawn(tag, QStringLiteral("filed under #project/alpha").indexOf(u'#') + 3));
    EXPECT_TRUE(Journey::waitUntil([&] { return journey.app().store().sidebarTagFilter().value_or(QString()) == QStringLiteral("project/alpha"); }, 3000))
        << "the tag in the cell filtered nothing";

    const DrawnCell link = cellOnScreen(view, QStringLiteral("see Other"));
    ASSERT_TRUE(link) << "the link's cell is not drawn";
    journey.click(link.table, whereDrawn(link, 6));
    EXPECT_TRUE(Journey::waitUntil([&] { return journey.selectedNote() == QStringLiteral("Other.md"); }, 5000))
        << "the link in the cell opened " << journey.selectedNote().toStdString();

    journey.quit();
    EXPECT_EQ(journey.readFile(QStringLiteral("Ledger.md")), note);
}

// A note embedding a long table opens in Read at once, however long the table; End brings the
// embed's last line and the words after the embed into view, drawn.
TEST(JourneysReadingSizes, ANoteEmbeddingALongTableOpensInReadAndShowsItsEnd)
{
    for (const int rows : {2000, 8000}) {
        SCOPED_TRACE(rows);
        const QByteArray ledger = tableNote(rows);
        const QByteArray summary = "# Summary\n\nThe ledger as it stands:\n\n![[Ledger]]\n\nMore to follow.\n";
        Journey journey;
        journey.writeFiles({{QStringLiteral("Ledger.md"), ledger}, {QStringLiteral("Summary.md"), summary}});
        journey.startInVault();
        journey.openBySwitcher(QStringLiteral("Summary"));
        Journey::settle(200);

        const int busy = busyMilliseconds([&] {
            ASSERT_TRUE(switchToRead(journey));
        });
        EXPECT_LT(busy, readAnswersWithinMs) << "Read kept the window busy";
        ReadingView *view = shownReadingView(journey);
        ASSERT_TRUE(view);

        // The label on screen whose text holds `text`, or null.
        QWidget *viewport = view->scrollArea()->viewport();
        const auto labelOnScreen = [&](const QString &text) -> QLabel * {
            for (QLabel *label : view->findChildren<QLabel *>()) {
                if (!label->isVisible() || !label->text().contains(text))
                    continue;
                if (QRect(label->mapTo(viewport, QPoint(0, 0)), label->size()).intersects(viewport->rect()))
                    return label;
            }
            return nullptr;
        };
        // The part of the viewport where the embed draws a built run holding `text`, or nothing.
        const auto runOnScreen = [&](const QString &text) -> QRect {
            for (TransclusionText *embed : view->findChildren<TransclusionText *>()) {
                for (int run = 0; embed->isVisible() && run < embed->runCount(); ++run) {
                    if (!embed->isRunBuilt(run) || !embed->runText(run).contains(text))
                        continue;
                    const QRect place = embed->runRect(run);
                    const QRect shown = QRect(embed->mapTo(viewport, place.topLeft()), place.size()).intersected(viewport->rect());
                    if (!shown.isEmpty())
                        return shown;
                }
            }
            return {};
        };
        ASSERT_TRUE(Journey::waitUntil([&] { return !runOnScreen(QStringLiteral("| Item 0 |")).isEmpty(); }))
            << "the embed's first line is not drawn";

        const int scrolled = busyMilliseconds([&] { journey.press(Qt::Key_End, Qt::ControlModifier); });
        EXPECT_LT(scrolled, readAnswersWithinMs) << "scrolling to the end kept the window busy";
        const QString last = QStringLiteral("| Item %1 |").arg(rows - 1);
        const QString after = QStringLiteral("More to follow.");
        for (int pass = 0; pass < 5 && !(!runOnScreen(last).isEmpty() && labelOnScreen(after)); ++pass) {
            Journey::settle(50);
            journey.press(Qt::Key_End, Qt::ControlModifier);
        }
        const QRect lastLinesShown = runOnScreen(last);
        ASSERT_FALSE(lastLinesShown.isEmpty()) << "the embed's last line is not drawn after End";
        ASSERT_TRUE(labelOnScreen(after)) << "the words after the embed are not drawn after End";
        EXPECT_GT(Journey::contrast(journey.grab(viewport, lastLinesShown)), 3.0) << "the embed's last lines are blank";
        journey.lookAt(view, QStringLiteral("embedded-long-table-end-%1").arg(rows));

        journey.quit();
        EXPECT_EQ(journey.readFile(QStringLiteral("Summary.md")), summary);
        EXPECT_EQ(journey.readFile(QStringLiteral("Ledger.md")), ledger);
    }
}

namespace {

struct TallDiagram {
    const char *name;
    QByteArray source;
};

QList<TallDiagram> tallDiagrams()
{
    QByteArray chain = "flowchart TD\n";
    for (int node = 0; node < 1500; ++node)
        chain += "    N" + QByteArray::number(node) + " --> N" + QByteArray::number(node + 1) + "\n";
    QByteArray sequence = "sequenceDiagram\n";
    for (int message = 0; message < 1000; ++message)
        sequence += message % 2 ? "    Bob->>Alice: reply " + QByteArray::number(message) + "\n"
                                : "    Alice->>Bob: message " + QByteArray::number(message) + "\n";
    return {{"1,500-node chain", chain}, {"1,000-message sequence", sequence}};
}

// Crisp ink: neighbouring pixels that differ by more than half the range of grey, as at the edges
// of sharp lines and letters; a blank picture has none, a shrunken one enlarged next to none.
int sharpEdges(const QImage &image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    int count = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *row = grey.constScanLine(y);
        for (int x = 0; x + 1 < grey.width(); ++x)
            count += std::abs(int(row[x]) - int(row[x + 1])) > 128;
    }
    return count;
}

// The visible part of `widget` inside `viewport`, in `widget`'s coordinates.
QRect shownPart(QWidget *widget, QWidget *viewport)
{
    const QRect inViewport(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
    return inViewport.intersected(viewport->rect()).translated(-inViewport.topLeft());
}

} // namespace

// A diagram far taller than one bitmap can be is drawn sharp where the user scrolls to, in the
// editor and in Read: its bottom shows crisp ink, not blank and not a blur of a shrunken picture.
TEST(JourneysReadingSizes, ATallDiagramIsDrawnSharpFarDown)
{
    for (const TallDiagram &diagram : tallDiagrams()) {
        SCOPED_TRACE(diagram.name);
        const QByteArray note = "# Tall\n\n```mermaid\n" + diagram.source + "```\n\nAfter the diagram.\n";
        Journey journey;
        journey.writeFiles({{QStringLiteral("Tall.md"), note}});
        journey.startInVault();
        journey.openBySwitcher(QStringLiteral("Tall"));
        Journey::settle(300);

        // The editor: the caret at the end brings the diagram's last part into view above it.
        journey.press(Qt::Key_End, Qt::ControlModifier);
        Journey::settle(300);
        TovelNSTextView *text = journey.textView();
        ASSERT_TRUE(text);
        QWidget *viewport = text->viewport();
        const QRect above(0, 0, viewport->width(), std::max(1, viewport->height() / 2));
        const QImage editorShot = journey.grab(viewport, above);
        EXPECT_GT(Journey::contrast(editorShot), 9.0) << "the editor draws the diagram's bottom blank";
        EXPECT_GT(sharpEdges(editorShot), 100) << "the editor draws the diagram's bottom blurred";

        ReadingView *view = switchToRead(journey);
        ASSERT_TRUE(view);
        Journey::settle(200);
        TovelMermaidBlockView *block = view->findChild<TovelMermaidBlockView *>();
        ASSERT_TRUE(block);
        // Scrolled so that the diagram's last screen shows.
        QScrollBar *bar = view->scrollArea()->verticalScrollBar();
        const int bottom = block->mapTo(view->page(), QPoint(0, block->height())).y();
        bar->setValue(bottom - view->scrollArea()->viewport()->height() + 40);
        Journey::settle(200);
        const QRect shown = shownPart(block, view->scrollArea()->viewport());
        ASSERT_FALSE(shown.isEmpty()) << "the diagram's bottom is not in view";
        const QImage readShot = journey.grab(block, shown);
        EXPECT_GT(Journey::contrast(readShot), 9.0) << "Read draws the diagram's bottom blank";
        EXPECT_GT(sharpEdges(readShot), 100) << "Read draws the diagram's bottom blurred";
        journey.lookAt(view, QStringLiteral("tall-diagram-read"));

        journey.quit();
        EXPECT_EQ(journey.readFile(QStringLiteral("Tall.md")), note);
    }
}
