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

TEST(TemplatePropertyMerge, TransplantsMissingAndBlankComplexProperties)
{
    const QString templateRaw = QStringLiteral("---\n"
                                               "status: draft\n"
                                               "summary: |\n"
                                               "  Two lines\n"
                                               "  of text\n"
                                               "owner: \"Ada\"  # who\n"
                                               "---");
    const QString noteRaw = QStringLiteral("---\n# kept\nstatus: done\nsummary:\n---");
    const Values noteValues = {{"status", "done"}, {"summary", ""}};
    const auto result = TemplatePropertyMerge::transplant(templateRaw, noteRaw, noteValues);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->keys, (QStringList{"summary", "owner"}));
    EXPECT_EQ(result->raw, QStringLiteral("---\n# kept\nstatus: done\nsummary: |\n  Two lines\n  of text\n"
                                          "owner: \"Ada\"  # who\n---"));

    // A note without frontmatter gets a block of the template's lines.
    const auto fresh = TemplatePropertyMerge::transplant(QStringLiteral("---\ntags:\n  - a\n---"), std::nullopt, {});
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->raw, QStringLiteral("---\ntags:\n  - a\n---"));
}

TEST(TemplatePropertyMerge, TransplantsNothingTheNoteAlreadySays)
{
    const QString templateRaw = QStringLiteral("---\nstatus: draft\nsummary: >\n  text\n---");
    // The note has every key: a plain one set, the complex one filled in.
    EXPECT_FALSE(TemplatePropertyMerge::transplant(templateRaw, QStringLiteral("---\nstatus:\nsummary: set\n---"),
                                                   {{"status", ""}, {"summary", "set"}}));
    // A key the note holds only in its flat values counts as present too.
    EXPECT_FALSE(TemplatePropertyMerge::transplant(QStringLiteral("---\nstatus: draft\n---"), std::nullopt,
                                                   {{"status", "done"}}));
    // A complex note value is never overwritten, even when the flat map shows it blank.
    EXPECT_FALSE(TemplatePropertyMerge::transplant(templateRaw, QStringLiteral("---\nstatus: x\nsummary: |\n  mine\n---"),
                                                   {{"status", "x"}, {"summary", ""}}));
    EXPECT_FALSE(TemplatePropertyMerge::transplant(std::nullopt, QStringLiteral("---\na: b\n---"), {}));
    EXPECT_FALSE(TemplatePropertyMerge::transplant(QStringLiteral("not a block"), std::nullopt, {}));
}
