/*
 * Covers turning a pasted address and a selection into a Markdown link, wrapping a selection in
 * empty link syntax, and remembering dismissed link suggestions. The two edit functions return the
 * replaced range, the new text and the caret as one value, or nothing when a paste should not
 * become a link. Dismissals live in the Preferences object handed in, so the tests look at the
 * stored list as well as at the answers.
 */
#include "TovelCore/Markdown/LinkPaste.h"
#include "TovelCore/Markdown/LinkSuggestionDismissals.h"
#include "TovelCore/Support/Preferences.h"

#include <gtest/gtest.h>

namespace {

const QString address = QStringLiteral("https://example.com/a?b=1#c");

} // namespace

TEST(LinkPaste, LinksTheSelectionOnlyWhenEveryConditionHolds)
{
    struct Case {
        const char *name;
        std::optional<QString> pasted;
        QString text;
        TextRange selection;
        std::optional<QString> expected;
    };
    const QString linked = QStringLiteral("see [old](x) now");
    // Surrounding whitespace is trimmed from the pasted address but kept in the selection.
    // Touching a link is allowed, overlapping it is not: in linked the link spans 4..12, so {0, 4}
    // ends at its start and passes, while {9, 4} reaches into it and is refused.
    const Case cases[] = {
        {"plain word", " " + address + "\n", "a report b", {2, 6}, "[report](" + address + ")"},
        {"mail address", "mailto:a@b.c", "write me", {6, 2}, "[me](mailto:a@b.c)"},
        {"upper-case scheme", "HTTPS://example.com", "x", {0, 1}, "[x](HTTPS://example.com)"},
        {"beside a link", address, linked, {0, 4}, "[see ](" + address + ")"},
        {"overlapping a link", address, linked, {9, 4}, std::nullopt},
        {"inside a link", address, linked, {5, 3}, std::nullopt},
        {"image on the line", address, "![a](b) c", {3, 1}, std::nullopt},
        {"no selection", address, "word", {1, 0}, std::nullopt},
        {"a selected space", address, "a b", {1, 1}, std::nullopt},
        {"selected blanks", address, "a \t  b", {1, 4}, std::nullopt},
        {"word with its spaces", address, "a b c", {1, 3}, "[ b ](" + address + ")"},
        {"nothing pasted", std::nullopt, "word", {0, 4}, std::nullopt},
        {"line break", address, "a\nb", {0, 3}, std::nullopt},
        {"paragraph separator", address, QStringLiteral("a\u2029b"), {0, 3}, std::nullopt},
        {"bracket", address, "a[b", {0, 3}, std::nullopt},
        {"selection is an address", address, " www.x.org", {0, 10}, std::nullopt},
        {"selection past the end", address, "abc", {1, 5}, std::nullopt},
        {"mailto alone", "mailto:", "abc", {0, 3}, std::nullopt},
        {"space inside", "https://a.com/x y", "abc", {0, 3}, std::nullopt},
        {"no scheme", "www.example.com", "abc", {0, 3}, std::nullopt},
        {"other scheme", "ftp://example.com", "abc", {0, 3}, std::nullopt},
        {"no host", "https:///path", "abc", {0, 3}, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LinkPaste::markdownLink(c.pasted, c.selection, c.text), c.expected) << c.name;

    // The brackets and parentheses add 4 units to the 6 of "report", hence the 10. The address has
    // 27 units, so the caret lands at 39, just behind the closing parenthesis.
    EXPECT_EQ(LinkPaste::edit(address, {2, 6}, "a report b"),
              (EditorEdit{{2, 6}, "[report](" + address + ")", {2 + 10 + address.size(), 0}}));
    EXPECT_EQ(LinkPaste::edit(address, {0, 0}, "a"), std::nullopt);
}

TEST(LinkInsertion, WrapsTheSelectionAndPlacesTheCaret)
{
    // The caret goes between the parentheses, ready for the address: the replacement runs from 2
    // to 10, so 9 is just before the last unit. With nothing selected it goes there as well, at 3
    // would be...
    EXPECT_EQ(LinkInsertion::edit("a word", {2, 4}), (EditorEdit{{2, 4}, "[word]()", {9, 0}}));
    // With nothing selected the label comes first, so the caret goes between the brackets.
    EXPECT_EQ(LinkInsertion::edit("a word", {2, 0}), (EditorEdit{{2, 0}, "[]()", {3, 0}}));
}

TEST(LinkSuggestionDismissals, StoresOrderedPairsPerVault)
{
    Preferences defaults{QString()};
    const LinkSuggestionDismissals dismissals("Vault-1a2b", &defaults);
    EXPECT_EQ(dismissals.key(), "TovelDismissedLinkSuggestions.Vault-1a2b");
    // The pair is ordered, so dismissing b.md with a.md and a.md with b.md makes two entries.
    // Repeating the second adds none, and the count stays 2.
    dismissals.dismiss("b.md", "a.md");
    dismissals.dismiss("a.md", "b.md");
    dismissals.dismiss("a.md", "b.md");
    EXPECT_TRUE(dismissals.isDismissed("a.md", "b.md"));
    EXPECT_FALSE(dismissals.isDismissed("a.md", "c.md"));
    EXPECT_EQ(dismissals.count(), 2);
    // Each pair is one string joined by the unit separator U+001F. The entry starting with a.md
    // comes first although it was dismissed second.
    EXPECT_EQ(defaults.stringListValue(dismissals.key()),
              (QStringList{QStringLiteral("a.md\u001Fb.md"), QStringLiteral("b.md\u001Fa.md")}));
    EXPECT_EQ(LinkSuggestionDismissals("other", &defaults).count(), 0);

    dismissals.reset();
    EXPECT_FALSE(defaults.contains(dismissals.key()));
    // A stored value of another type reads as no dismissals instead of failing.
    defaults.setValue(dismissals.key(), 5);
    EXPECT_EQ(dismissals.count(), 0);
    EXPECT_FALSE(dismissals.isDismissed("a.md", "b.md"));
}
