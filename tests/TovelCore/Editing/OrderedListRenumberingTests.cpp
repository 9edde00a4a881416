/*
 * Checks how the numbers of an ordered list are put right after an edit. item() reads one line,
 * run() collects the items that belong to the same list, and renumbered() rewrites their numbers
 * if the list was being counted up. The edited line is passed separately because its own number
 * says nothing about how the rest was numbered.
 */
#include "TovelCore/Editing/OrderedListRenumbering.h"

#include <gtest/gtest.h>

namespace {

// The optional edited line is left out when judging whether the other numbers are consecutive;
// without it, all items of the run count.
std::optional<QStringList> renumber(const QString &text, qsizetype around, std::optional<qsizetype> edited)
{
    return OrderedListRenumbering::renumbered(text.split(u'\n'), around, edited);
}

} // namespace

TEST(OrderedListRenumberingTest, Items)
{
    // A marker needs whitespace after it, so "1.x" and the bare "1." are no items. The nines do
    // not fit in 64 bits and are refused as well.
    const QStringList lines = {"  12) twelve", "1.\t\tx", "1.x", "- a", "99999999999999999999. big", "1."};
    const auto twelve = OrderedListRenumbering::item(0, lines);
    ASSERT_TRUE(twelve);
    EXPECT_EQ(*twelve, (OrderedListRenumbering::Item{0, "  ", 12, u')', "twelve"}));
    EXPECT_EQ(OrderedListRenumbering::item(1, lines)->rest, "x");
    EXPECT_FALSE(OrderedListRenumbering::item(2, lines));
    EXPECT_FALSE(OrderedListRenumbering::item(3, lines));
    EXPECT_FALSE(OrderedListRenumbering::item(4, lines));
    EXPECT_FALSE(OrderedListRenumbering::item(5, lines));
    EXPECT_FALSE(OrderedListRenumbering::item(-1, lines));
    EXPECT_FALSE(OrderedListRenumbering::item(6, lines));
}

TEST(OrderedListRenumberingTest, Runs)
{
    // Reduces a run to its line numbers, which is enough to see what was skipped and where the run
    // ended.
    const auto lineNumbers = [](const QString &text, qsizetype at) {
        QList<qsizetype> result;
        for (const auto &entry : OrderedListRenumbering::run(at, text.split(u'\n')))
            result.append(entry.line);
        return result;
    };
    // Blank lines and more deeply indented lines are skipped, and "." and ")" may mix. A bullet at
    // the same level, or a number too large to read, ends the run.
    EXPECT_EQ(lineNumbers("1. a\n\n2. b", 0), QList<qsizetype>({0, 2}));
    EXPECT_EQ(lineNumbers("1. a\n   - x\n2. b", 2), QList<qsizetype>({0, 2}));
    EXPECT_EQ(lineNumbers("1. a\n- x\n2. b", 0), QList<qsizetype>({0}));
    EXPECT_EQ(lineNumbers("1. a\n2) b\n   1. c\n3. d", 3), QList<qsizetype>({0, 1, 3}));
    EXPECT_EQ(lineNumbers("1. a\n99999999999999999999. x\n2. b", 0), QList<qsizetype>({0}));
    EXPECT_TRUE(lineNumbers("text\n1. a", 0).isEmpty());
}

TEST(OrderedListRenumberingTest, Renumbering)
{
    struct Case {
        const char *name;
        QString text;
        qsizetype around;
        std::optional<qsizetype> edited;
        std::optional<QString> expected;
    };
    // In the first case the other items read 1, 2, 3, so the list is counting and becomes 1, 2, 3,
    // 4. With all ones they read 1, 1, 1 and nothing is touched. Counting starts from the first
    // item's number, even if that item is the edited one, and at least two other items are needed
    // to tell. An item that gets a new number is written with a single space after it.
    const QList<Case> cases = {
        {"new item after the first", "1. a\n2. \n2. b\n3. c", 1, 1, "1. a\n2. \n3. b\n4. c"},
        {"all ones stay", "1. a\n1. \n1. b\n1. c", 1, 1, std::nullopt},
        {"start kept from the first item", "3. a\n3. new\n4. b", 1, 1, "3. a\n4. new\n5. b"},
        {"rewritten items lose extra spacing", "3. a\n4. b\n4.   x", 1, 1, "3. a\n4. b\n5. x"},
        {"correct items keep their spacing", "3. a\n9. new\n4.   b", 1, 1, "3. a\n4. new\n5. b"},
        {"parenthesis kept", "1. a\n1. new\n2) b", 1, 1, "1. a\n2. new\n3) b"},
        {"two single runs", "1. a\n- x\n2. b", 0, std::nullopt, std::nullopt},
        {"already consecutive", "1. a\n2. b\n3. c", 0, std::nullopt, std::nullopt},
        {"edited first item starts the run", "5. new\n1. a\n2. b", 0, 0, "5. new\n6. a\n7. b"},
        {"too few other items", "1. a\n5. b", 1, 1, std::nullopt},
        {"not an item", "text", 0, 0, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = renumber(c.text, c.around, c.edited);
        if (c.expected)
            EXPECT_EQ(result, c.expected->split(u'\n'));
        else
            EXPECT_FALSE(result.has_value()) << result->join(u'|').toStdString();
    }
}

// The largest value is 9223372036854775807. In the first case the other two items are consecutive,
// but the third would need the number after it, so the whole renumbering is dropped, not just that
// item.
TEST(OrderedListRenumberingTest, NumbersAtTheLargest64BitValueGiveNothingInsteadOfOverflowing)
{
    // The run's numbers would pass the largest value when renumbered.
    EXPECT_FALSE(renumber("9223372036854775806. a\n9223372036854775807. b\n1. new", 2, 2));
    EXPECT_FALSE(renumber("9223372036854775807. a\n1. new\n9223372036854775807. b", 1, 1));
    // Other items at the largest value can never be consecutive.
    EXPECT_FALSE(renumber("9223372036854775807. a\n1. x\n9223372036854775807. b", 1, std::nullopt));
    // Up to the largest value renumbering still works.
    EXPECT_EQ(renumber("9223372036854775805. a\n1. new\n9223372036854775806. b", 1, 1),
              QString("9223372036854775805. a\n9223372036854775806. new\n9223372036854775807. b").split(u'\n'));
}
