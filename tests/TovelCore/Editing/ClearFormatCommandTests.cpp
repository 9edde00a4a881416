#include "TovelCore/Editing/ClearFormatCommand.h"

#include <gtest/gtest.h>

TEST(ClearFormatCommandTest, Clears)
{
    struct Case {
        const char *name;
        QString text;
        TextRange selection;
        bool rendered;
        std::optional<QString> expected;
        QString expectedSelected;
    };
    const QList<Case> cases = {
        {"bold with its marks", "**bold** text", {0, 8}, false, "bold text", "bold"},
        {"bold content only", "**bold** text", {2, 4}, false, std::nullopt, ""},
        {"bold content on rendered text", "**bold** text", {2, 4}, true, "bold text", "bold"},
        {"bold italic", "***both***", {0, 10}, false, "both", "both"},
        {"bold italic content on rendered text", "***both***", {3, 4}, true, "both", "both"},
        {"heading", "# Title", {0, 7}, false, "Title", "Title"},
        {"part of a heading", "# Title", {2, 3}, false, std::nullopt, ""},
        {"heading with bold", "# **Title**", {0, 11}, false, "Title", "Title"},
        {"quote lines", "> a\n> b", {0, 7}, false, "a\nb", "a\nb"},
        {"code span with backticks", "a `code` b", {2, 6}, false, "a code b", "code"},
        {"code only", "a `code` b", {3, 4}, false, std::nullopt, ""},
        {"underline tags", "<u>text</u>", {0, 11}, false, "text", "text"},
        {"link stays", "[label](target)", {0, 15}, false, std::nullopt, ""},
        {"empty selection", "**a**", {1, 0}, false, std::nullopt, ""},
        {"empty text", "", {0, 0}, false, std::nullopt, ""},
        {"selection past the end", "**a**", {0, 50}, false, "a", "a"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = ClearFormatCommand::apply(c.text, c.selection, c.rendered);
        if (!c.expected) {
            EXPECT_FALSE(result.has_value());
            continue;
        }
        ASSERT_TRUE(result.has_value());
        QString text = c.text;
        text.replace(result->editedRange.location, result->editedRange.length, result->replacement);
        EXPECT_EQ(text.toStdString(), c.expected->toStdString());
        EXPECT_EQ(result->selection.of(text).toStdString(), c.expectedSelected.toStdString());
    }
}
