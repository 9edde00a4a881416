#include "TovelCore/Daily/TemplatePropertyMerge.h"

#include <gtest/gtest.h>

using Values = QHash<QString, QString>;

TEST(TemplatePropertyMerge, MergesFlatValues)
{
    const struct {
        Values templateValues;
        Values noteValues;
        Values expected;
    } cases[] = {
        // Lists gain the template's new items after the note's own.
        {{{"tags", "[a, b]"}}, {{"tags", "[b, c]"}}, {{"tags", "[b, c, a]"}}},
        {{{"Tags", "A, \"d\""}}, {{"Tags", " b,a "}}, {{"Tags", "[b, a, d]"}}},
        {{{"Aliases", "x"}}, {{"Aliases", "y"}}, {{"Aliases", "[y, x]"}}},
        // Nothing new: the note's value stays as written, only trimmed.
        {{{"tags", "[A]"}}, {{"tags", "  [a, 'b'] "}}, {{"tags", "[a, 'b']"}}},
        // Blank note values take the template's; blank template values only fill absent keys.
        {{{"status", " draft"}}, {{"status", "  "}}, {{"status", " draft"}}},
        {{{"status", " "}, {"owner", ""}}, {{"status", "done"}}, {{"status", "done"}, {"owner", ""}}},
        {{{"status", "draft"}}, {{"status", "done"}}, {{"status", "done"}}},
        {{{"created", "2025-01-14"}}, {}, {{"created", "2025-01-14"}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TemplatePropertyMerge::merge(c.templateValues, {}, c.noteValues, {}), c.expected);
}

TEST(TemplatePropertyMerge, LeavesUnrepresentableKeysAlone)
{
    const Values templateValues = {{"tags", "[a]"}, {"summary", "x"}};
    const Values noteValues = {{"tags", ""}, {"other", "y"}};
    EXPECT_EQ(TemplatePropertyMerge::merge(templateValues, {"summary"}, noteValues, {"tags"}), noteValues);
}
