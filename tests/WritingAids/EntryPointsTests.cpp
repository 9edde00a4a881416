/*
 * Exercises the functions around the engine: splitting into blocks, masking, clipping, analysing a
 * whole text or a window of it, counting, and reporting which categories cannot work. Ranges given
 * to an analysis and handed back by it refer to the whole text, even where only a window is
 * analysed, whereas clipped returns positions relative to its window. The last two tests also need
 * the shipped lists and lexicon, not just the fixture.
 */
#include "EngineFixture.h"

#include "Shared/WritingAids/WritingAids.h"

#include <gtest/gtest.h>

using enum WritingAidCategory;

TEST(WritingAidsEntryPointsTests, ClippingAndBlocks)
{
    // The window covers 6 to 16. Only the range at 8 counts, and it becomes 2 after taking off 6;
    // the empty range is dropped although it lies at the window's start.
    EXPECT_EQ(WritingAids::clipped({{0, 5}, {8, 4}, {20, 2}, {6, 0}}, {6, 10}), QList<TextRange>{TextRange(2, 4)});

    // A line holding nothing but spaces separates blocks just as an empty one does. A single
    // U+2028 is an ordinary line break inside a block, and the last case shows that spaces around
    // the words of a line stay.
    const struct {
        QString text;
        QStringList blocks;
    } cases[] = {
        {"a\nb\n\n  \nc", {"a\nb", "c"}},
        {" \t\n\r\n  ", {}},
        {"", {}},
        {"one\r\ntwo\u2028three\u2029\u2029four\u0085\u0085", {"one\r\ntwo\u2028three", "four"}},
        {"\n\n x \n", {" x "}},
    };
    for (const auto &c : cases) {
        QStringList found;
        for (const TextRange &block : WritingAids::blocks(c.text))
            found.append(block.of(c.text));
        EXPECT_EQ(found, c.blocks) << c.text.toStdString();
    }
}

TEST(WritingAidsEntryPointsTests, MaskingKeepsOffsetsAndLineBreaks)
{
    // Ranges may overlap or reach outside the text: -2 to 2 blanks a and b, 4 to 14 blanks e and
    // f, and the one at 40 has no effect.
    EXPECT_EQ(WritingAids::masked("abcdef", {{-2, 4}, {4, 10}, {40, 2}, {1, 1}}), "  cd  ");
    EXPECT_EQ(WritingAids::masked("ab\r\ncd", {{0, 6}}), "  \r\n  ");

    // The masked break still ends the line, so the heading stays a unit of its own.
    const QString text = "Intro `code` and\n# Heading";
    // The masked range runs from 6 to 17 and so includes the line break at 16.
    const QList<WritingAidSentence> sentences = WritingAids::sentences(text, {{6, 11}}, {});
    ASSERT_EQ(sentences.size(), 2);
    EXPECT_EQ(sentences[0].range.of(text), "Intro");
    EXPECT_EQ(sentences[1].range.of(text), "Heading");
}

TEST(WritingAidsEntryPointsTests, AnalysingARangeOfALongerText)
{
    QString text;
    // Each copy is 20 units long, so the window from 100 to 140 holds exactly two whole sentences,
    // with zorp at 102 and 122.
    while (text.size() < 200)
        text += "A zorp went by now. ";
    const WritingAidsOptions options = optionsWith({}, "zorp");

    const WritingAids::Analysis window = WritingAids::analysis(text, {100, 40}, {}, {}, options);
    // Without this check the loop would pass on an empty list.
    ASSERT_FALSE(window.marks.isEmpty());
    for (const WritingAidMark &mark : window.marks) {
        EXPECT_EQ(mark.range.of(text), "zorp");
        EXPECT_GE(mark.range.location, 100);
        EXPECT_LE(mark.range.end(), 140);
        EXPECT_TRUE(mark.sentenceRange.contains(mark.range));
        EXPECT_TRUE(mark.sentenceRange.of(text).endsWith("by now."));
    }
    EXPECT_TRUE(window.sentences.last().range.of(text).startsWith("A zorp"));

    // Excluded ranges are positions in the whole text too.
    const qsizetype firstMarked = window.marks.first().range.location;
    // Hides the zorp at 102, so only the one at 122 is left.
    const WritingAids::Analysis excluded = WritingAids::analysis(text, {100, 40}, {{firstMarked, 4}}, {}, options);
    EXPECT_EQ(excluded.marks.size(), window.marks.size() - 1);

    // A window reaching past either end is cut to the text.
    const WritingAids::Analysis past = WritingAids::analysis(text, {text.size() - 20, 100}, {}, {}, options);
    for (const WritingAidMark &mark : past.marks)
        EXPECT_LE(mark.range.end(), text.size());
    // Cutting moves the start but keeps the end: -10 to 20 becomes 0 to 20, not 0 to 30.
    EXPECT_EQ(WritingAids::analysis(text, {-10, 30}, {}, {}, options),
              WritingAids::analysis(text, {0, 20}, {}, {}, options));
    EXPECT_EQ(WritingAids::analysis(text, {text.size() + 5, 10}, {}, {}, options), WritingAids::Analysis());
    EXPECT_EQ(WritingAids::analyse(text, {}, {}, options), WritingAids::analysis(text, {}, {}, options).marks);
}

TEST(WritingAidsEntryPointsTests, CountingOnly)
{
    QString text;
    for (int i = 0; i < 6; ++i)
        text += "This very sentence has exactly twenty words in it, which is neither short nor long for a sentence of prose. ";
    const QList<WritingAidSentence> sentences = WritingAids::sentences(text, {}, {});
    ASSERT_EQ(sentences.size(), 6);
    EXPECT_EQ(sentences[0].words, 20);
    // One excluded unit takes out the whole first sentence, leaving 5 sentences of 20 words.
    const WritingAidReadability readability = WritingAids::readability(text, {}, {{0, 1}});
    EXPECT_EQ(readability.sentenceCount, 5);
    EXPECT_EQ(readability.wordCount, 100);
    EXPECT_TRUE(readability.ariGrade.has_value());
}

TEST(WritingAidsEntryPointsTests, UnavailableCategories)
{
    const QSet<WritingAidCategory> listBased{filler, hedge, redundancy, cliche, complexWord, passive};
    EXPECT_EQ(WritingAids::unavailableCategories(WritingAidsWordLists(), true), listBased);
    // The second argument says whether adverbs can be tagged, and false adds only adverb to the
    // result. Passive counts as list-based; custom, repeated words and sentence length do not.
    EXPECT_EQ(WritingAids::unavailableCategories(WritingAidsWordLists(), false), listBased + QSet{adverb});
    EXPECT_EQ(WritingAids::unavailableCategories(smallLists(), false), QSet{adverb});

    // The shipped bundle has every list and an adverb lexicon that passes the probe.
    EXPECT_TRUE(WritingAids::adverbTaggingAvailable());
    EXPECT_TRUE(WritingAids::unavailableCategories().isEmpty());
    EXPECT_FALSE(WritingAids::taggerFindsAdverb("The cat sat on the mat."));
}

TEST(WritingAidsEntryPointsTests, ShippedListsAndLexiconFindTheirKinds)
{
    const QString text = "She walked quickly to the door. It was finished at the end of the day.";
    const QList<WritingAidMark> marks = WritingAids::analyse(text, {}, {}, WritingAidsOptions::all());
    QSet<WritingAidCategory> found;
    for (const WritingAidMark &mark : marks)
        found.insert(mark.category);
    EXPECT_TRUE(found.contains(adverb));
    EXPECT_TRUE(found.contains(passive));
    EXPECT_TRUE(found.contains(cliche));
}
