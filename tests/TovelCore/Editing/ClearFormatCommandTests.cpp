/*
 * Checks that clearing the format removes Markdown marks from the selected text and leaves the
 * words alone. The command returns one edit and a selection, or nothing when there is nothing to
 * clear. The first test covers chosen selections; the others clear whole notes through a helper
 * and compare what is left, both with exact texts and with two general rules.
 */
#include "TovelCore/Editing/ClearFormatCommand.h"

#include "../Markdown/TrickyMarkdown.h"

#include <gtest/gtest.h>

TEST(ClearFormatCommandTest, Clears)
{
    struct Case {
        const char *name;
        QString text;
        TextRange selection;
        // Set when the marks are hidden from the user. Selecting only the content, as {2, 4} in
        // "**bold** text", then clears the marks around it; in source text the same selection
        // gives no edit.
        bool rendered;
        std::optional<QString> expected;
        QString expectedSelected;
    };
    // A heading loses its mark only when the selection covers it: {2, 3} in "# Title" gives
    // nothing. Links are kept, and a length of 50 on a five-unit text is cut to fit.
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
        // The returned selection refers to the text after the edit and should still cover the same
        // words.
        EXPECT_EQ(result->selection.of(text).toStdString(), c.expectedSelected.toStdString());
    }
}

namespace {

QString cleared(const QString &text)
{
    const auto result = ClearFormatCommand::apply(text, TextRange(0, text.size()));
    // No edit means there was nothing to clear, so callers can compare the unchanged text.
    if (!result)
        return text;
    QString after = text;
    after.replace(result->editedRange.location, result->editedRange.length, result->replacement);
    return after;
}

QString letters(const QString &text)
{
    QString out;
    for (QChar c : text)
        if (c.isLetter())
            out += c;
    return out;
}

// True when `shorter` is `text` with some characters deleted and none added or changed.
bool isDeletionOf(const QString &shorter, const QString &text)
{
    // Walks both texts once and moves on in the shorter one at each match. For "ab" in "*ab*" the
    // index goes 0, 1, 2 and reaches the end.
    qsizetype i = 0;
    for (QChar c : text)
        if (i < shorter.size() && shorter[i] == c)
            ++i;
    return i == shorter.size();
}

} // namespace

TEST(ClearFormatCommandTest, ClearsOnlyMarksWhereLinesStartElsewhere)
{
    // In the first two cases the second line has no list or quote marker but still continues that
    // block, so mark positions cannot assume the same prefix on each line. In the last case the
    // single backtick is content of the double-backtick span and must stay.
    const QList<std::pair<QString, QString>> cases = {
        {"- item\n**lazy bold** tail\n", "item\nlazy bold tail\n"},
        {"> quote\n**lazy bold** tail\n", "quote\nlazy bold tail\n"},
        {"  aaa\n **bbb** ccc\n", "aaa\nbbb ccc\n"},
        {"x\\\n`y` *z*\n", "x\\\ny z\n"},
        {"a ``b ` c`` d\n", "a b ` c d\n"},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(cleared(text).toStdString(), expected.toStdString()) << text.toStdString();
}

TEST(ClearFormatCommandTest, NeverDeletesALetterOnTrickyNotes)
{
    for (const QString &text : TrickyMarkdown::notes()) {
        SCOPED_TRACE(text.left(80).toStdString());
        const QString after = cleared(text);
        // Both checks are needed: a lost letter would still pass as a deletion, and an added mark
        // would not show when only letters are compared.
        EXPECT_TRUE(isDeletionOf(after, text)) << after.toStdString();
        EXPECT_EQ(letters(after).toStdString(), letters(text).toStdString()) << after.toStdString();
    }
}
