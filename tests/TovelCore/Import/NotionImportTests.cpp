/*
 * Checks the text steps of a Notion import one by one, without touching the disk: cleaning
 * exported names, lifting properties out of a page, rewriting links and turning CSV into a table.
 * The cases feed in literal strings, and they also fix what must stay unchanged when the input
 * only resembles an export.
 */
#include "ImportTestSupport.h"

#include "TovelCore/Import/NotionImport.h"

TEST(NotionImport, CleansNamesAndPaths)
{
    // A trailing hexadecimal id goes when white space and a name stand before it: 16 digits are
    // enough, 15 are not. Text after the last dot is dropped first as an extension, so "Version
    // 1.2 0123456789abcdef0123" loses everything from ".2" on and becomes "Version 1".
    const struct {
        const char16_t *name;
        const char16_t *cleaned;
    } cases[] = {
        {u"Project Plan 0123456789abcdef0123456789abcdef.md", u"Project Plan"},
        {u"Roadmap 0123456789ABCDE.md", u"Roadmap 0123456789ABCDE"},
        {u" 0123456789abcdef0123456789abcdef.md", u" 0123456789abcdef0123456789abcdef"},
        {u"Tasks\t0123456789abcdef", u"Tasks"},
        {u"Version 1.2 0123456789abcdef0123", u"Version 1"},
        {u"  Notes  ", u"Notes"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NotionImport::cleanName(QString::fromUtf16(c.name)), QString::fromUtf16(c.cleaned)) << QString::fromUtf16(c.name).toStdString();
    // Each folder name is cleaned by itself, and the empty parts made by leading, doubled or
    // trailing slashes vanish.
    EXPECT_EQ(NotionImport::cleanPath(QStringLiteral("/Work 0123456789abcdef0123//Team 0123456789abcdef0123/")),
              QStringLiteral("Work/Team"));
}

TEST(NotionImport, MovesPropertiesIntoFrontmatter)
{
    using Values = QHash<QString, QString>;
    // Properties are read only below a first heading written with a space after its mark. A line
    // splits at its first colon, so "Owner: Ada: the first" keeps the second one in the value. The
    // first line that is no property ends the list, and what follows stays body even if it looks
    // like one. For a repeated key the last value wins.
    const struct {
        const char *text;
        Values frontmatter;
        const char *body;
    } cases[] = {
        {"\n# Launch\n\nStatus: Done\nOwner: Ada: the first\nDue: 2025-01-14\n\nText here.\nMore.",
         {{"Status", "Done"}, {"Owner", "Ada: the first"}, {"Due", "2025-01-14"}}, "Text here.\nMore."},
        {"Intro line\n# Not first\nKey: value", {}, "Intro line\n# Not first\nKey: value"},
        {"#Tight\nKey: value", {}, "#Tight\nKey: value"},
        {"# Only a title\n\n\nBody", {}, "Body"},
        {"# T\nA key that is far too long to be a property: x\nok: y", {}, "A key that is far too long to be a property: x\nok: y"},
        {"# T\nhttps://example.com: x", {}, "https://example.com: x"},
        {"# T\nType: page\n- item: one", {{"Type", "page"}}, "- item: one"},
        {"# T\nEmpty:\nTags: a", {}, "Empty:\nTags: a"},
        {"# T\nKey: one\nKey: two", {{"Key", "two"}}, ""},
    };
    for (const auto &c : cases) {
        const NotionImport::Properties result = NotionImport::extractProperties(QString::fromUtf8(c.text));
        EXPECT_EQ(result.frontmatter, c.frontmatter) << c.text;
        EXPECT_EQ(result.body, QString::fromUtf8(c.body)) << c.text;
    }
}

TEST(NotionImport, RewritesLinks)
{
    // A link to a page keeps only the decoded, cleaned last part of its path, and its label is
    // repeated only where it differs from that. Other files keep their extension and lose the
    // label. Addresses with a scheme stay untouched, and an escape sequence that does not decode
    // to valid UTF-8 stays as written.
    const struct {
        const char *text;
        const char *rewritten;
    } cases[] = {
        {"See [Project Plan](Work%200123456789abcdef0123/Project%20Plan%200123456789abcdef0123456789abcdef.md).",
         "See [[Project Plan]]."},
        {"[the plan](Project%20Plan%200123456789abcdef0123.md)", "[[Project Plan|the plan]]"},
        {"[](Plan%200123456789abcdef0123.MD)", "[[Plan]]"},
        {"![diagram](Plan%200123456789abcdef0123/diagram%20v2.png)", "![[diagram v2.png]]"},
        {"[spec](Files/Spec%20sheet.pdf)", "[[Spec sheet.pdf]]"},
        {"[site](https://example.com/a%20b.md) [mail](mailto:a@b.c)", "[site](https://example.com/a%20b.md) [mail](mailto:a@b.c)"},
        {"[odd](100%25%20done.md) [bad](%E9t%C3.md)", "[[100% done|odd]] [[%E9t%C3|bad]]"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NotionImport::rewriteLinks(QString::fromUtf8(c.text)), QString::fromUtf8(c.rewritten)) << c.text;
}

TEST(NotionImport, ParsesCSV)
{
    // Rows keep their own width. A blank line gives no row, while a line with a single comma gives
    // two empty fields.
    const QList<QStringList> expected = {
        {"Name", "Notes"},
        {"Plan", "a, b\nc \"quoted\""},
        {"Short"},
        {"", ""},
    };
    EXPECT_EQ(NotionImport::parseCSV(QStringLiteral("Name,Notes\nPlan,\"a, b\nc \"\"quoted\"\"\"\n\nShort\n,")), expected);
    // Windows line ends parse like plain ones, and a final line end adds no empty row.
    EXPECT_EQ(NotionImport::parseCSV(QStringLiteral("Name,Notes\r\nPlan,\"x\"\r\n\r\nShort\r\n")),
              NotionImport::parseCSV(QStringLiteral("Name,Notes\nPlan,x\n\nShort")));
    // An open quote runs to the end of the input, and quotes in the middle of a field are removed
    // without splitting it.
    EXPECT_EQ(NotionImport::parseCSV(QStringLiteral("x,\"unterminated")), (QList<QStringList>{{"x", "unterminated"}}));
    EXPECT_EQ(NotionImport::parseCSV(QStringLiteral("a\"b\"c,d\"")), (QList<QStringList>{{"abc", "d"}}));
    EXPECT_TRUE(NotionImport::parseCSV(QStringLiteral("\n\r\n\n")).isEmpty());
}

TEST(NotionImport, TableFromCSV)
{
    // The header fixes the number of columns: the third cell of "Apple" is dropped and the missing
    // one of "Pear" is filled with blanks. A line feed inside a cell becomes a space and a pipe is
    // escaped, since either would break the Markdown row.
    const auto table = NotionImport::table(QStringLiteral("Name,Qty|unit\nApple,3,extra\n\"Pear\nwilliams\"\n"));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->rendered(), (QStringList{
                                     QStringLiteral("| Name          | Qty\\|unit |"),
                                     QStringLiteral("| ------------- | --------- |"),
                                     QStringLiteral("| Apple         | 3         |"),
                                     QStringLiteral("| Pear williams |           |"),
                                 }));
    // Without a single row there is no header, and so no table.
    EXPECT_FALSE(NotionImport::table(QStringLiteral("\n\r\n")));
    EXPECT_FALSE(NotionImport::table(QString()));
}
