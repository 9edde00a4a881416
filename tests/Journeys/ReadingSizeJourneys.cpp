// Big content in Read, opened in the window as a user does: the window answers soon, what is far
// down is drawn once scrolled to, links there still open, and the file on disk stays as written.
#include "JourneySizes.h"

#include "Shared/MarkdownReading/MarkdownLinkText.h"
#include "TovelText/LayoutManager.h"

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

// The shown cell text holding exactly `text`, within the reading view's viewport.
TextView *cellOnScreen(ReadingView *view, const QString &text)
{
    QWidget *viewport = view->scrollArea()->viewport();
    for (MarkdownLinkText *cell : view->findChildren<MarkdownLinkText *>()) {
        if (!cell->isVisible() || cell->string() != text)
            continue;
        const QRect drawn(cell->mapTo(viewport, QPoint(0, 0)), cell->size());
        if (viewport->rect().contains(drawn))
            return cell;
    }
    return nullptr;
}

QPoint whereDrawn(const TextView &view, qsizetype index)
{
    const QRectF box = view.layoutManager()->boundingRectForGlyphRange({index, 1}, view.textContainer());
    return view.viewportPoint(box.center() + view.textContainerOrigin()).toPoint();
}

} // namespace

// A long table opens in Read at once; End shows its last row drawn, whose link opens its note.
TEST(JourneysReadingSizes, ALongTableOpensInReadAndItsLastRowShowsAtTheEnd)
{
    for (const int rows : {200, 2000}) {
        SCOPED_TRACE(rows);
        const QByteArray note = tableNote(rows);
        Journey journey;
        journey.writeFiles({{QStringLiteral("Ledger.md"), note}, {QStringLiteral("Other.md"), "# Other\n\nElsewhere.\n"}});
        journey.startInVault();
        journey.openBySwitcher(QStringLiteral("Ledger"));
        Journey::settle(200);

        const int busy = busyMilliseconds([&] {
            journey.press(Qt::Key_2, Qt::ControlModifier);
            ASSERT_TRUE(Journey::waitUntil([&] { return shownReadingView(journey) != nullptr; })) << "Ctrl+2 showed no reading view";
        });
        EXPECT_LT(busy, readAnswersWithinMs) << "Read kept the window busy";
        ReadingView *view = shownReadingView(journey);
        ASSERT_TRUE(view);
        ASSERT_TRUE(Journey::waitUntil([&] { return cellOnScreen(view, QStringLiteral("Item 0")) != nullptr; })) << "the first row is not drawn";

        // End, as many times as the page takes to settle its heights, reaches the bottom.
        const QString last = QStringLiteral("Item %1").arg(rows - 1);
        const int scrolled = busyMilliseconds([&] { journey.press(Qt::Key_End, Qt::ControlModifier); });
        EXPECT_LT(scrolled, readAnswersWithinMs) << "scrolling to the end kept the window busy";
        for (int pass = 0; pass < 5 && !cellOnScreen(view, last); ++pass) {
            Journey::settle(50);
            journey.press(Qt::Key_End, Qt::ControlModifier);
        }
        TextView *cell = cellOnScreen(view, last);
        ASSERT_TRUE(cell) << "the last row is not drawn after End";
        const QImage drawn = journey.grab(cell);
        EXPECT_GT(Journey::contrast(drawn), 3.0) << "the last row's cell is blank";
        journey.lookAt(view, QStringLiteral("long-table-end-%1").arg(rows));

        TextView *link = cellOnScreen(view, QStringLiteral("see Other"));
        ASSERT_TRUE(link) << "the last row's link cell is not drawn";
        journey.click(link->viewport(), whereDrawn(*link, link->string().indexOf(QStringLiteral("Other")) + 2));
        EXPECT_TRUE(Journey::waitUntil([&] { return journey.selectedNote() == QStringLiteral("Other.md"); }, 5000))
            << "the link in the last row opened " << journey.selectedNote().toStdString();

        journey.quit();
        EXPECT_EQ(journey.readFile(QStringLiteral("Ledger.md")), note);
    }
}
