/*
 * Checks how the back and forward lists of a navigation history change as notes are opened,
 * stepped through, forgotten and renamed. The tests set the public lists directly to reach a
 * state, call one operation and compare both the returned note and the lists. A last test covers
 * the text values of the panes.
 */
#include "TovelCore/Navigation/NavigationHistory.h"
#include "TovelCore/Navigation/TovelPane.h"

#include <gtest/gtest.h>

namespace {
// Turns "a b" into a two-entry list, oldest first when used for back.
QStringList ids(const char *spaced) { return QString::fromLatin1(spaced).split(QLatin1Char(' '), Qt::SkipEmptyParts); }
}

TEST(NavigationHistory, RecordCapsBackAndEmptiesForward)
{
    NavigationHistory history;
    // Each move stores the note being left, so back holds 0 to 99 afterwards and is exactly full.
    for (int i = 0; i < 100; ++i)
        history.record(QString::number(i), QString::number(i + 1));
    ASSERT_EQ(history.back.size(), 100);
    history.forward = ids("x");
    // The entry for 100 pushes out the oldest one, 0, so the size stays at 100 and the list now
    // starts at 1.
    history.record(QStringLiteral("100"), QStringLiteral("101"));
    EXPECT_EQ(history.back.size(), 100);
    EXPECT_EQ(history.back.first(), QStringLiteral("1"));
    EXPECT_TRUE(history.forward.isEmpty());

    // Leaving nothing, or moving to the same note, must change neither list.
    const NavigationHistory before = history;
    history.record(std::nullopt, QStringLiteral("a"));
    history.record(QStringLiteral("a"), QStringLiteral("a"));
    EXPECT_EQ(history, before);
    history.record(QStringLiteral("a"), std::nullopt); // a move to nothing still counts
    EXPECT_EQ(history.back.last(), QStringLiteral("a"));
}

TEST(NavigationHistory, Steps)
{
    NavigationHistory history;
    // A failed step must not put the current note into forward.
    EXPECT_FALSE(history.stepBack(QStringLiteral("a")));
    EXPECT_TRUE(history.forward.isEmpty());
    history.back = ids("a b");
    EXPECT_EQ(history.stepBack(QStringLiteral("c")), QStringLiteral("b"));
    EXPECT_EQ(history.forward, ids("c"));
    // With no current note there is nothing to store, so forward keeps its single entry while back
    // gives up its last one.
    EXPECT_EQ(history.stepBack(std::nullopt), QStringLiteral("a"));
    EXPECT_EQ(history.forward, ids("c"));
    EXPECT_EQ(history.stepForward(QStringLiteral("a")), QStringLiteral("c"));
    EXPECT_EQ(history.back, ids("a"));
    history.forward = ids("z");
    history.record(QStringLiteral("c"), QStringLiteral("d"));
    EXPECT_TRUE(history.forward.isEmpty());
}

TEST(NavigationHistory, ForgetAndRenameCollapseAdjacentRuns)
{
    struct Case {
        const char *back;
        const char *forget; // or "old>new" for a rename
        const char *expected;
    } cases[] = {
        {"a b a c", "c", "a b a"},
        {"a b a c", "b", "a c"},
        {"a b c", "b>a", "a c"},
        {"a b a", "b>c", "a c a"},
    };
    for (const auto &c : cases) {
        NavigationHistory history;
        history.back = ids(c.back);
        history.forward = ids(c.back);
        const QString op = QString::fromLatin1(c.forget);
        if (op.contains(QLatin1Char('>')))
            history.rename(op.section(QLatin1Char('>'), 0, 0), op.section(QLatin1Char('>'), 1));
        else
            history.forget(op);
        EXPECT_EQ(history.back, ids(c.expected)) << c.back << " / " << c.forget;
        EXPECT_EQ(history.forward, ids(c.expected)) << c.back << " / " << c.forget;
    }
}

TEST(TovelPane, RawValues)
{
    for (TovelPane pane : TovelPanes::allCases())
        EXPECT_EQ(TovelPanes::fromRawValue(TovelPanes::rawValue(pane)), pane);
    // The stored texts are case-sensitive.
    EXPECT_FALSE(TovelPanes::fromRawValue(QStringLiteral("Primary")));
    EXPECT_TRUE(TovelPanes::isSecondary(TovelPane::secondary));
}
