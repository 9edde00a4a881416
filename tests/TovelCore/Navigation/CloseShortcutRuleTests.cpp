/*
 * Runs a table of selections and open tabs through the rule that picks what the close shortcut
 * does, then checks the menu title derived from that same action.
 */
#include "TovelCore/Navigation/CloseShortcutRule.h"

#include <gtest/gtest.h>

using CloseShortcutRule::Action;

TEST(CloseShortcutRule, ClosesTheTabOnlyWhenAnotherStaysOpen)
{
    // A selection of nullopt means that no tab is selected, which differs from a selection that is
    // missing from the tab list.
    struct Case {
        const char *name;
        std::optional<QString> selected;
        QStringList tabs;
        Action expected;
        const char *title;
    };
    const QString a = QStringLiteral("a.md"), b = QStringLiteral("Folder/b.md"), c = QStringLiteral("c.md");
    // Closing the tab takes both a selection found in the list and a second tab: with a and b open
    // and b selected, a remains.
    const Case cases[] = {
        {"single selected tab", a, {a}, Action::closeWindow(), "Close"},
        {"no tabs", a, {}, Action::closeWindow(), "Close"},
        {"no selection", std::nullopt, {a, b}, Action::closeWindow(), "Close"},
        {"selection not among tabs", c, {a, b}, Action::closeWindow(), "Close"},
        {"selection in second tab", b, {a, b}, Action::closeTab(b), "Close Tab"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const Action got = CloseShortcutRule::action(test.selected, test.tabs);
        EXPECT_EQ(got, test.expected);
        EXPECT_EQ(CloseShortcutRule::menuTitle(got), QString::fromLatin1(test.title));
    }
    // Two tab actions are the same action only for the same note.
    EXPECT_NE(Action::closeTab(a), Action::closeTab(b));
}
