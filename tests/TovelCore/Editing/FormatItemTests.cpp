/*
 * Pins the table of formatting commands: order, stable raw names, titles, symbols, shortcut hints
 * and grouping. The expected rows are written out by hand and compared by position with the list
 * the code offers, so moving an item fails as surely as renaming one. A second test covers how
 * items map to inline formatting kinds, including the items that have none.
 */
#include "TovelCore/Editing/FormatItemTable.h"

#include <gtest/gtest.h>

namespace {

struct Row {
    const char *raw;
    const char *title;
    const char *symbol;
    // Held as UTF-16 because the hints contain modifier symbols outside Latin-1, while the other
    // strings are plain ASCII and compare as QLatin1String.
    const char16_t *hint; // nullptr: none
    bool block;
    int group;
};

// Rows stand in the order of allCases(). Block items come first and fill groups 0 to 2, inline
// items follow in groups 3 to 5, and the group number never falls from one row to the next.
const Row table[] = {
    {"heading1", "Heading 1", "textformat.size.larger", u"\u2303\u23181", true, 0},
    {"heading2", "Heading 2", "textformat.size", u"\u2303\u23182", true, 0},
    {"heading3", "Heading 3", "textformat.size.smaller", u"\u2303\u23183", true, 0},
    {"bulletList", "Bulleted List", "list.bullet", u"\u2303\u2318U", true, 1},
    {"numberedList", "Numbered List", "list.number", u"\u2303\u2318O", true, 1},
    {"task", "Task", "checklist", u"\u2318L", true, 1},
    {"quote", "Quote", "text.quote", u"\u2303\u2318'", true, 2},
    {"codeBlock", "Code Block", "curlybraces", u"\u2303\u2318C", true, 2},
    {"table", "Table", "tablecells", nullptr, true, 2},
    {"divider", "Divider", "minus", nullptr, true, 2},
    {"bold", "Bold", "bold", u"\u2318B", false, 3},
    {"italic", "Italic", "italic", u"\u2318I", false, 3},
    {"underline", "Underline", "underline", u"\u2318U", false, 3},
    {"strikethrough", "Strikethrough", "strikethrough", nullptr, false, 3},
    {"highlight", "Highlight", "highlighter", nullptr, false, 3},
    {"inlineCode", "Inline Code", "chevron.left.forwardslash.chevron.right", nullptr, false, 3},
    {"link", "Link", "link", nullptr, false, 4},
    {"wikilink", "Link to Note", "doc.text", nullptr, false, 4},
    {"image", "Insert Image", "photo", nullptr, false, 4},
    {"clearFormatting", "Clear Formatting", "eraser", nullptr, false, 5},
};

} // namespace

TEST(FormatItem, TableInOrder)
{
    const QList<FormatItem> &all = FormatItems::allCases();
    // This has to stop the test, since the loop indexes the list up to 19 and a shorter one would
    // be read out of bounds. Adding an item means changing this count, the loop bound and the
    // table together.
    ASSERT_EQ(all.size(), 20);
    for (int i = 0; i < 20; ++i) {
        const Row &row = table[i];
        const FormatItem item = all[i];
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(FormatItems::rawValue(item), QLatin1String(row.raw));
        // The round trip also catches two items sharing a raw value, because the lookup could
        // return just one of them.
        EXPECT_EQ(FormatItems::fromRawValue(QLatin1String(row.raw)), item);
        EXPECT_EQ(FormatItems::title(item), QLatin1String(row.title));
        EXPECT_EQ(FormatItems::symbol(item), QLatin1String(row.symbol));
        EXPECT_EQ(FormatItems::shortcutHint(item),
                  row.hint ? std::optional<QString>(QString::fromUtf16(row.hint)) : std::nullopt);
        EXPECT_EQ(FormatItems::isBlock(item), row.block);
        EXPECT_EQ(FormatItems::group(item), row.group);
        // A block item names the block format of its own raw value and shows no inline kind.
        const auto format = FormatItems::blockFormat(item);
        EXPECT_EQ(format.has_value(), row.block);
        // Rows without a block format are not checked for an inline kind here; the next test does
        // that by name.
        if (format) {
            EXPECT_EQ(format->rawValue(), QLatin1String(row.raw));
            EXPECT_FALSE(FormatItems::inlineKind(item));
        }
    }
}

TEST(FormatItem, InlineKinds)
{
    // The lookup is case-sensitive: "bold" is an item, "Bold" is not.
    EXPECT_FALSE(FormatItems::fromRawValue(QStringLiteral("Bold")));
    EXPECT_FALSE(FormatItems::fromRawValue(QString()));
    const auto code = FormatItems::fromRawValue(QStringLiteral("inlineCode"));
    ASSERT_TRUE(code);
    EXPECT_EQ(FormatItems::inlineKind(*code), InlineFormattingKind::code);
    // These items share their raw value with their inline kind, so the names must change on both
    // sides at once. inlineCode is compared with its kind separately above.
    for (FormatItem item : {FormatItem::bold, FormatItem::italic, FormatItem::underline, FormatItem::strikethrough,
                            FormatItem::highlight, FormatItem::link})
        EXPECT_EQ(FormatItems::inlineKind(item)->rawValue(), FormatItems::rawValue(item));
    for (FormatItem item : {FormatItem::wikilink, FormatItem::image, FormatItem::clearFormatting})
        EXPECT_FALSE(FormatItems::inlineKind(item)) << FormatItems::rawValue(item).toStdString();
}
