/*
 * Checks the catalogue of things the editor can insert and the templates behind them. A template
 * is text in which the first "|" marks where the caret goes; parse removes that mark, and placed
 * also adds the blank line that a block needs before it. Caret positions count UTF-16 units from
 * the start of the inserted text, not of the note.
 */
#include "TovelEditorKit/EditorInsertItem.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace EditorInsertItems;
using I = EditorInsertItem;

TEST(EditorInsertItemTest, CatalogueTitlesKindsAndGroups)
{
    ASSERT_EQ(allCases().size(), 14);
    QList<EditorInsertItem> grouped;
    for (const QList<EditorInsertItem> &group : groups())
        grouped += group;
    // Comparing the joined groups with the full list catches an item that is missing, repeated or
    // out of order.
    EXPECT_EQ(grouped, allCases());
    EXPECT_EQ(groups().size(), 3);

    // The single ellipsis character, and a straight apostrophe.
    EXPECT_EQ(title(I::link), QStringLiteral("Add Link\u2026"));
    EXPECT_EQ(title(I::noteLink), QStringLiteral("Link to Note\u2026"));
    EXPECT_EQ(title(I::imageOrFile), QStringLiteral("Image or File\u2026"));
    EXPECT_EQ(title(I::embedNote), QStringLiteral("Embed Note\u2026"));
    EXPECT_EQ(title(I::todaysDate), QStringLiteral("Today's Date"));

    QList<EditorInsertItem> blocks, vault, withTemplate;
    for (EditorInsertItem item : allCases()) {
        if (isBlock(item))
            blocks.append(item);
        if (vaultOnly(item))
            vault.append(item);
        if (insertionTemplate(item))
            withTemplate.append(item);
        EXPECT_EQ(fromRawValue(rawValue(item)), item);
        EXPECT_EQ(id(item), rawValue(item));
    }
    EXPECT_EQ(blocks, (QList<I>{I::table, I::callout, I::divider, I::equation, I::diagram, I::query, I::definition}));
    EXPECT_EQ(vault, (QList<I>{I::noteLink, I::embedNote, I::query, I::tag}));
    // Callout is a block but has no fixed template here, because its text depends on the chosen
    // kind; tags and today's date are likewise built from an argument.
    EXPECT_EQ(withTemplate, (QList<I>{I::divider, I::equation, I::diagram, I::embedNote, I::query, I::definition}));

    EXPECT_EQ(fromRawValue(QStringLiteral("todaysDate")), I::todaysDate);
    // Raw values are identifiers, not the titles users see, so a title can change without breaking
    // stored values. Unknown and empty strings give no item.
    EXPECT_EQ(fromRawValue(QStringLiteral("Today's Date")), std::nullopt);
    EXPECT_EQ(fromRawValue(QString()), std::nullopt);
}

TEST(EditorInsertItemTest, PlacementAddsTheBlockGapAndFindsTheCaret)
{
    const QString divider = *insertionTemplate(I::divider);
    const QString embed = *insertionTemplate(I::embedNote);
    // A block after "abc" needs two breaks, so the caret is at 2 + 4 = 6; after "abc\n" one break
    // is enough, giving 5. An offset past the end of the text adds no gap.
    const struct {
        const char *name;
        QString insertionTemplate;
        QString text;
        qsizetype offset;
        bool block;
        Placement expected;
    } cases[] = {
        {"divider in an empty note", divider, "", 0, true, {"---\n", 4}},
        {"divider after a word", divider, "abc", 3, true, {"\n\n---\n", 6}},
        {"divider after a line", divider, "abc\n", 4, true, {"\n---\n", 5}},
        {"divider after a blank line", divider, "abc\n\n", 5, true, {"---\n", 4}},
        {"divider beyond the note", divider, "abc", 9, true, {"---\n", 4}},
        {"inline embed gets no gap", embed, "abc", 3, false, {"![[]]", 3}},
        {"no marker: caret after the text", "plain", "abc", 3, false, {"plain", 5}},
        {"a second marker stays text", "a|b|c", "", 0, false, {"ab|c", 1}},
        {"an emoji counts two units", tagTemplate(QStringLiteral("\U0001F600x")), "", 0, false, {"#\U0001F600x ", 5}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(placed(c.insertionTemplate, c.offset, c.text, c.block), c.expected);
    }
}

TEST(EditorInsertItemTest, TemplatesMadeFromAnArgument)
{
    EXPECT_EQ(calloutTemplate(QStringLiteral("warning")), QStringLiteral("> [!warning] Warning\n> |"));
    // The caret lands at the very end: 12 units for "> [!warning]", 8 for the space and title, 1
    // for the break and 2 for the quote mark make 23.
    EXPECT_EQ(parse(calloutTemplate(QStringLiteral("warning"))), (Placement{"> [!warning] Warning\n> ", 23}));
    // Only the first character is raised; the rest of the kind stays as given.
    EXPECT_EQ(calloutTemplate(QStringLiteral("myKIND")), QStringLiteral("> [!myKIND] MyKIND\n> |"));
    EXPECT_EQ(calloutTemplate(QString()), QStringLiteral("> [!] \n> |"));
    EXPECT_EQ(tagTemplate(QStringLiteral("idea")), QStringLiteral("#idea |"));

    // The local calendar day, whatever zone the moment was given in.
    const QDateTime localLate(QDate(2031, 2, 3), QTime(23, 59));
    EXPECT_EQ(todayTemplate(localLate), QStringLiteral("2031-02-03|"));
    // In a zone five hours behind UTC this moment is 04:59 on the 4th in UTC, so the date must be
    // converted back to local time before it is written.
    EXPECT_EQ(todayTemplate(localLate.toUTC()), QStringLiteral("2031-02-03|"));
    // Years below 1000 are padded to four digits.
    EXPECT_EQ(todayTemplate(QDateTime(QDate(987, 6, 5), QTime(12, 0))), QStringLiteral("0987-06-05|"));
}
