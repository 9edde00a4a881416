/*
 * Pins down the value types behind the writing aids: categories and their settings, sentence
 * bands, readability figures, marks and options. The expectations are literal tables and boundary
 * values, so a changed title, default, threshold or rounding shows up here. The tests build their
 * own values and share none; the one that switches the process-wide locale puts it back before it
 * checks its result.
 */
#include "Shared/WritingAids/WritingAidCounts.h"
#include "Shared/WritingAids/WritingAidMark.h"
#include "Shared/WritingAids/WritingAidSentence.h"
#include "Shared/WritingAids/WritingAidsOptions.h"

#include <gtest/gtest.h>

#include <clocale>

using enum WritingAidCategory;
namespace Categories = WritingAidCategories;

TEST(WritingAidCategoryTests, TableOfRawValuesTitlesStylesAndDefaults)
{
    using Style = Categories::Style;
    struct Row {
        WritingAidCategory category;
        QString raw, title;
        Style style;
        bool onByDefault;
    };
    // One row for each category, in the order allCases() must return. A new category needs its row
    // at the matching position.
    const QList<Row> rows = {
        {filler, "filler", "Fillers", Style::strikethrough, true},
        {hedge, "hedge", "Hedges", Style::strikethrough, false},
        {redundancy, "redundancy", "Redundancies", Style::strikethrough, true},
        {cliche, "cliche", "Clichés", Style::underline, true},
        {complexWord, "complexWord", "Complex Words", Style::underline, true},
        {passive, "passive", "Possible Passive", Style::underline, false},
        {adverb, "adverb", "Adverbs", Style::underline, false},
        {repeatedWord, "repeatedWord", "Repeated Words", Style::underline, false},
        {longSentence, "longSentence", "Long Sentences", Style::tint, true},
        {veryLongSentence, "veryLongSentence", "Long Sentences", Style::tint, true},
        {custom, "custom", "Custom Patterns", Style::underline, true},
    };
    QList<WritingAidCategory> order;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.raw.toStdString());
        order.append(row.category);
        EXPECT_EQ(Categories::rawValue(row.category), row.raw);
        EXPECT_EQ(Categories::fromRawValue(row.raw), row.category);
        EXPECT_EQ(Categories::title(row.category), row.title);
        EXPECT_EQ(Categories::style(row.category), row.style);
        EXPECT_EQ(Categories::isOnByDefault(row.category), row.onByDefault);
        // The two sentence categories differ in raw value but share a title and a single setting:
        // veryLongSentence maps to longSentence, while the others map to themselves.
        EXPECT_EQ(Categories::isSentenceLevel(row.category), row.category == longSentence || row.category == veryLongSentence);
        EXPECT_EQ(Categories::setting(row.category), row.category == veryLongSentence ? longSentence : row.category);
    }
    EXPECT_EQ(Categories::allCases(), order);
    // Raw values are matched with their case, and unknown or empty text gives no category instead
    // of a fallback.
    EXPECT_EQ(Categories::fromRawValue("Filler"), std::nullopt);
    EXPECT_EQ(Categories::fromRawValue(""), std::nullopt);
    // Nine of the eleven categories: veryLongSentence is covered by longSentence, and custom is
    // not offered here. The order also differs from allCases(), with longSentence ahead of
    // passive.
    const QList<WritingAidCategory> offered = {filler, hedge, redundancy, cliche, complexWord,
                                               longSentence, passive, adverb, repeatedWord};
    EXPECT_EQ(Categories::settings(), offered);
    // The same categories whose rows say true above. Both sentence categories have to be in the
    // set, since it holds categories and not settings.
    EXPECT_EQ(WritingAidsOptions::defaultCategories(),
              (QSet<WritingAidCategory>{filler, redundancy, cliche, complexWord, longSentence, veryLongSentence, custom}));
}

TEST(WritingAidCategoryTests, SentenceBandsByWordCount)
{
    // Both sides of each limit: up to 10 words is short, 11 to 20 medium, 21 to 30 long, and 31 or
    // more very long. A negative count falls into the lowest band.
    const QList<std::pair<qsizetype, SentenceBand>> cases = {
        {-3, SentenceBand::shortSentence}, {0, SentenceBand::shortSentence}, {10, SentenceBand::shortSentence},
        {11, SentenceBand::medium},        {20, SentenceBand::medium},       {21, SentenceBand::longSentence},
        {30, SentenceBand::longSentence},  {31, SentenceBand::veryLong},
    };
    for (const auto &[words, band] : cases)
        EXPECT_EQ(SentenceBands::band(words), band) << words;
    EXPECT_EQ(SentenceBands::rawValue(SentenceBand::shortSentence), "short");
    EXPECT_EQ(SentenceBands::fromRawValue("veryLong"), SentenceBand::veryLong);
    // The range is 40 long but the band goes by the 21 words; judged by the range it would be
    // veryLong.
    EXPECT_EQ((WritingAidSentence{{5, 40}, 21}.band()), SentenceBand::longSentence);
}

TEST(WritingAidReadabilityTests, GradesAndSummaries)
{
    // The arguments are characters, words and sentences. 99 words are too few for a grade, and so
    // are 4 sentences even with 500 words; the summary then leaves the grade out.
    EXPECT_FALSE(WritingAidCounts(500, 99, 10).readability().ariGrade);
    EXPECT_TRUE(WritingAidCounts(500, 99, 10).readability().summary().startsWith("Readability: "));
    EXPECT_FALSE(WritingAidCounts(2000, 500, 4).readability().ariGrade);

    // 1050 / 250 is 4.2 characters per word and 250 / 12 is 20.83 words per sentence. The
    // Automated Readability Index gives 4.71 * 4.2 + 0.5 * 20.83 - 21.43, about 8.77, which is
    // shown as grade 9.
    const WritingAidReadability graded = WritingAidCounts(1050, 250, 12).readability();
    ASSERT_TRUE(graded.ariGrade);
    EXPECT_EQ(graded.summary(), "Readability about grade 9: 250 words, 12 sentences, 20.8 words per sentence");
    // These two cover the singular forms: "1 sentence" here and "1 word" below.
    EXPECT_EQ(WritingAidCounts(200, 40, 1).readability().summary(), "Readability: 40 words, 1 sentence, 40.0 words per sentence");
    EXPECT_EQ(WritingAidCounts(1, 1, 2).readability().summary(), "Readability: 1 word, 2 sentences, 0.5 words per sentence");

    // With no sentences the average has to be 0, not the result of a division by zero.
    const WritingAidReadability none = WritingAidCounts(0, 0, 0).readability();
    EXPECT_EQ(none.averageSentenceLength, 0);
    EXPECT_TRUE(none.summary().endsWith("0 sentences, 0.0 words per sentence"));

    // Grades round up and never go below 1: 8.0 stays 8, 8.01 becomes 9, and both 0.3 and -2.0
    // become 1.
    const QList<std::pair<double, QString>> labels = {
        {0.3, "about grade 1"}, {-2.0, "about grade 1"}, {8.0, "about grade 8"}, {8.01, "about grade 9"}};
    for (const auto &[grade, label] : labels) {
        WritingAidReadability readability;
        readability.ariGrade = grade;
        EXPECT_EQ(readability.gradeLabel(), label) << grade;
    }
    EXPECT_EQ(none.gradeLabel(), std::nullopt);

    WritingAidReadability withGrade = none;
    withGrade.ariGrade = 3.0;
    EXPECT_EQ(none, WritingAidCounts(0, 0, 0).readability());
    EXPECT_NE(none, withGrade);
}

TEST(WritingAidReadabilityTests, SummaryIgnoresADecimalCommaLocale)
{
    // Copied into a string because a later setlocale call may overwrite the buffer behind the
    // returned pointer.
    const std::string previousC = std::setlocale(LC_ALL, nullptr);
    const QLocale previous;
    // Where this locale is not installed the call changes nothing, and the Qt default below still
    // brings in the decimal comma.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString summary = WritingAidCounts(1050, 250, 12).readability().summary();
    // Both locales go back before the check, so later tests do not inherit them. A summary that
    // followed the locale would read "20,8".
    QLocale::setDefault(previous);
    std::setlocale(LC_ALL, previousC.c_str());
    EXPECT_EQ(summary, "Readability about grade 9: 250 words, 12 sentences, 20.8 words per sentence");
}

TEST(WritingAidValueTests, CountsAddAndMarksShiftBothRanges)
{
    EXPECT_EQ(WritingAidCounts(1, 2, 3) + WritingAidCounts(10, 20, 30), WritingAidCounts(11, 22, 33));
    const WritingAidMark mark{{4, 3}, filler, "Filler word.", std::nullopt, {0, 20}, "very"};
    // Shifting moves the start of both ranges and keeps their lengths: 4 becomes 104 and 0 becomes
    // 100.
    const WritingAidMark moved = mark.shifted(100);
    EXPECT_EQ(moved.range, TextRange(104, 3));
    EXPECT_EQ(moved.sentenceRange, TextRange(100, 20));
    EXPECT_EQ(moved.key, "very");
    EXPECT_EQ((WritingAidSentence{{2, 5}, 1}.shifted(3)), (WritingAidSentence{{5, 5}, 1}));
}

TEST(WritingAidsOptionsTests, IgnoredTextsAreStoredByKeyAndCategoriesCompareAsSets)
{
    const WritingAidsOptions options({filler}, WritingAidsCustomPatterns::none(), {"Very", " very ", "VERY!", "..."});
    // The first three texts share the key "very" once case, outer spaces and punctuation are gone;
    // "..." has nothing left and is kept as the empty key.
    EXPECT_EQ(options.ignored, (QSet<QString>{"very", ""}));
    // Options compare the categories themselves, so the two that share a setting still count as
    // different.
    EXPECT_NE(WritingAidsOptions({longSentence}, {}, {}), WritingAidsOptions({veryLongSentence}, {}, {}));
    EXPECT_EQ(WritingAidsOptions({filler, cliche}, {}, {"a"}), WritingAidsOptions({cliche, filler}, {}, {"A"}));
    EXPECT_EQ(WritingAidsOptions::defaultOptions().categories, WritingAidsOptions::defaultCategories());
    // The number of rows in the category table above.
    EXPECT_EQ(WritingAidsOptions::all().categories.size(), 11);
    EXPECT_TRUE(WritingAidsOptions::all().custom.isEmpty());
}
