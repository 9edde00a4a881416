// Tables edited in the note's text: whatever the table keys rewrite, the user's text stays in the
// file.
#include "Journey.h"

#include "Tovel/Editor/TovelNSTextView.h"

#include <gtest/gtest.h>

namespace {

// Clicks where the character at `offset` of the note's text is drawn, as a user clicks at the end
// of a line to put the caret there.
void clickAtOffset(Journey &journey, qsizetype offset)
{
    TovelNSTextView *view = journey.textView();
    ASSERT_NE(view, nullptr);
    const QRectF caret = view->caretRectForInsertionPoint(offset, SelectionAffinity::downstream);
    journey.click(view->viewport(), view->viewportPoint(caret.center()).toPoint());
    ASSERT_TRUE(Journey::waitUntil([&] { return Journey::focusWidget() == view; })) << "the click left the focus elsewhere";
}

QString lineOf(const QString &text, const QString &start)
{
    const qsizetype at = text.indexOf(start);
    return at < 0 ? QString() : text.mid(at, text.indexOf(u'\n', at) - at);
}

} // namespace

// Text typed after a row's closing pipe is that row's text: Tab lines the table up and moves on,
// and the typed text is still in the row, on screen and on disk.
TEST(JourneysTables, TabKeepsTextTypedAfterARowsClosingPipe)
{
    const struct {
        const char *name;
        const char *typed;
        const char *row; // the row as the file holds it after Tab
    } cases[] = {
        {"a digit right after the pipe", "0", "| 1   | 2   | 0 |"},
        {"a word after a space", " more", "| 1   | 2   | more |"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Journey journey;
        journey.writeFiles({{QStringLiteral("Table.md"), "# Table\n\n| a | b |\n| - | - |\n| 1 | 2 |\n\nAfter the table.\n"}});
        journey.startInVault();
        journey.openBySwitcher(QStringLiteral("Table"));

        const QString before = journey.editorText();
        const qsizetype rowEnd = before.indexOf(QStringLiteral("| 1 | 2 |")) + 9;
        clickAtOffset(journey, rowEnd);
        // The click lands on the row; End puts the caret after its closing pipe wherever it fell.
        journey.press(Qt::Key_End);
        journey.type(QString::fromUtf8(c.typed));
        journey.press(Qt::Key_Tab);

        const QString row = QString::fromUtf8(c.row);
        EXPECT_EQ(lineOf(journey.editorText(), QStringLiteral("| 1 ")), row) << journey.editorText().toStdString();
        EXPECT_TRUE(Journey::waitUntil([&] { return lineOf(QString::fromUtf8(journey.readFile(QStringLiteral("Table.md"))), QStringLiteral("| 1 ")) == row; }))
            << journey.readFile(QStringLiteral("Table.md")).toStdString();
        // Typing goes on in the next row's first cell.
        journey.type(QStringLiteral("3"));
        EXPECT_TRUE(journey.editorText().contains(QStringLiteral("\n| 3 "))) << journey.editorText().toStdString();
        journey.quit();
        const QString saved = QString::fromUtf8(journey.readFile(QStringLiteral("Table.md")));
        EXPECT_EQ(lineOf(saved, QStringLiteral("| 1 ")), row) << saved.toStdString();
        EXPECT_TRUE(saved.endsWith(QStringLiteral("\n\nAfter the table.\n"))) << saved.toStdString();
    }
}
