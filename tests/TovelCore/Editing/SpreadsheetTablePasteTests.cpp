/*
 * Checks the turning of tab-separated cells into a Markdown table and its insertion at the caret.
 * SpreadsheetTablePaste::table reads quoted cells, escapes Markdown and declines what isn't a
 * rectangular grid of at least two columns, while edit sets the rendered rows apart with blank
 * lines. A declined paste shows as "nil", so it can stand in the same case tables as the others.
 */
#include "TovelCore/Editing/SpreadsheetTablePaste.h"

#include "EditingTestText.h"

#include <gtest/gtest.h>

namespace {

QStringList renderedPaste(const QString &pasted)
{
    const auto table = SpreadsheetTablePaste::table(pasted);
    return table ? table->rendered() : QStringList({"nil"});
}

QString afterPaste(const QString &pasted, const QString &marked)
{
    const MarkedText before = MarkedText::parse(marked);
    return MarkedText::applied(before.text, SpreadsheetTablePaste::edit(pasted, before.text, before.selection));
}

// A paste of `rows` rows of `columns` cells "x".
QString grid(int rows, int columns)
{
    // Tabs join cells and line feeds join rows, with none at the end, so the cell count is exactly
    // rows times columns.
    QStringList lines;
    for (int r = 0; r < rows; ++r)
        lines.append(QStringList(columns, QStringLiteral("x")).join(u'\t'));
    return lines.join(u'\n');
}

} // namespace

TEST(SpreadsheetTablePaste, ReadsCells)
{
    // Columns are padded to their widest cell, but to three at least: say "hi" has 8 characters
    // and gets 8 hyphens. One final line feed is ignored; a second leaves a row with a single
    // empty cell, which doesn't match the two columns above.
    const struct {
        const char *name;
        QString pasted;
        QStringList lines;
    } cases[] = {
        {"one row is a header", "a\tb", {"| a   | b   |", "| --- | --- |"}},
        {"a trailing line feed adds no row", "a\tb\n1\t2\n", {"| a   | b   |", "| --- | --- |", "| 1   | 2   |"}},
        {"two trailing line feeds make a ragged row", "a\tb\n1\t2\n\n", {"nil"}},
        {"one column", "a\nb", {"nil"}},
        {"ragged rows", "a\tb\n1\t2\t3", {"nil"}},
        {"CRLF and CR read as LF", "a\tb\r\n1\t2\r3\t4", {"| a   | b   |", "| --- | --- |", "| 1   | 2   |", "| 3   | 4   |"}},
        {"quoted tab and line feed", "\"x\ty\nz\"\tb", {"| x&#9;y<br>z | b   |", "| ----------- | --- |"}},
        {"doubled quotes inside quotes", "\"say \"\"hi\"\"\"\tb", {"| say \"hi\" | b   |", "| -------- | --- |"}},
        {"a quote inside an unquoted cell", "a\"b\tc", {"| a\"b | c   |", "| --- | --- |"}},
        {"an empty quoted cell", "\"\"\tc", {"|     | c   |", "| --- | --- |"}},
        {"text after a closing quote", "\"a\"b\tc", {"nil"}},
        {"an unclosed quote", "\"a\tb", {"nil"}},
        {"empty", "", {"nil"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(renderedPaste(c.pasted), c.lines);
    }
}

TEST(SpreadsheetTablePaste, EscapesMarkdownInCells)
{
    const auto table = SpreadsheetTablePaste::table(QStringLiteral("a|b\tx*y\n[1]\t<b> & c\n\\`_!\tz"));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->header, QStringList({"a\\|b", "x\\*y"}));
    EXPECT_EQ(table->rows, QList<QStringList>({{"\\[1\\]", "&lt;b&gt; &amp; c"}, {"\\\\\\`\\_\\!", "z"}}));
}

TEST(SpreadsheetTablePaste, RefusesOversizedPastes)
{
    EXPECT_TRUE(SpreadsheetTablePaste::table(grid(100, 100)));
    EXPECT_FALSE(SpreadsheetTablePaste::table(grid(100, 100) + "\nx"));
    // One row can't be ragged, so the cell count alone, one over 10,000, causes this refusal.
    EXPECT_FALSE(SpreadsheetTablePaste::table(grid(1, 10001)));
    // A final line feed after exactly the limit is still fine.
    EXPECT_TRUE(SpreadsheetTablePaste::table(grid(100, 100) + "\n"));
    // "a" and the tab add two bytes to the limit's worth of "b"; chopping three leaves the limit
    // less 1.
    QString big = QStringLiteral("a\t") + QString(SpreadsheetTablePaste::maximumUtf8Bytes, u'b');
    EXPECT_FALSE(SpreadsheetTablePaste::table(big));
    big.chop(3);
    EXPECT_TRUE(SpreadsheetTablePaste::table(big)); // just under: one cell of almost a megabyte
}

TEST(SpreadsheetTablePaste, InsertsWithBlankLinesAround)
{
    const QString paste = QStringLiteral("a\tb");
    // Only the missing line endings are added: "x\n" before the caret needs one more, "x\n\n"
    // none. They follow the text's CR LF style, and the caret lands right after the last row.
    const struct {
        const char *before;
        const char *after;
    } cases[] = {
        {"prose ‸ more", "prose \n\n| a   | b   |\n| --- | --- |‸\n\n more"},
        {"x\n\n‸\n\ny", "x\n\n| a   | b   |\n| --- | --- |‸\n\ny"},
        {"x\n‸\ny", "x\n\n| a   | b   |\n| --- | --- |‸\n\ny"},
        {"‸", "| a   | b   |\n| --- | --- |‸"},
        {"«replaced»", "| a   | b   |\n| --- | --- |‸"},
        {"x\r\n‸", "x\r\n\r\n| a   | b   |\r\n| --- | --- |‸"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.before);
        EXPECT_EQ(afterPaste(paste, QString::fromUtf8(c.before)), QString::fromUtf8(c.after));
    }
    EXPECT_FALSE(SpreadsheetTablePaste::edit(paste, "abc", {2, 5}));
    EXPECT_FALSE(SpreadsheetTablePaste::edit(paste, "abc", {-1, 0}));
    EXPECT_FALSE(SpreadsheetTablePaste::edit("just text", "abc", {0, 0}));
}
