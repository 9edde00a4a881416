/*
 * Checks how the user's pattern text is parsed, line by line, into phrases, exceptions, regex
 * sources and rejected lines, and how the parsed results compare with each other.
 */
#include "Shared/WritingAids/WritingAidsCustomPatterns.h"

#include <gtest/gtest.h>

TEST(WritingAidsCustomPatternsTests, EachKindOfLine)
{
    // Slashes at both ends make an expression, so /word is only a phrase. /(/ does not compile and
    // // is empty, so both are rejected, while a lone slash or dash is dropped without notice.
    // -/x/ becomes the plain exception x.
    const WritingAidsCustomPatterns patterns(
        "In Order To\n# mine\n-very\n  /\\bthing(s)?\\b/  \n/(/\n//\n/\n-/x/\n/word\n-\n#x\n\n\t\n");
    EXPECT_EQ(patterns.phrases, (QStringList{"in order to", "word"}));
    EXPECT_EQ(patterns.exceptions, (QSet<QString>{"very", "x"}));
    EXPECT_EQ(patterns.regexSources, (QStringList{"\\bthing(s)?\\b"}));
    EXPECT_EQ(patterns.rejected, (QStringList{"/(/", "//"}));
    EXPECT_FALSE(patterns.isEmpty());
}

TEST(WritingAidsCustomPatternsTests, LineBreaksLengthLimitAndEmptiness)
{
    const QString lines = "one\ntwo\nthree";
    QString carriageReturns = lines;
    carriageReturns.replace('\n', '\r');
    EXPECT_EQ(WritingAidsCustomPatterns(carriageReturns), WritingAidsCustomPatterns(lines));
    EXPECT_EQ(WritingAidsCustomPatterns(u"one\u2028two\r\nthree"_qs), WritingAidsCustomPatterns(lines));

    // The limit counts the source without its slashes: 120 passes, 121 is rejected.
    const WritingAidsCustomPatterns limits('/' + QString(120, 'a') + "/\n/" + QString(121, 'b') + '/');
    EXPECT_EQ(limits.regexSources, QStringList{QString(120, 'a')});
    EXPECT_EQ(limits.rejected, QStringList{'/' + QString(121, 'b') + '/'});

    EXPECT_TRUE(WritingAidsCustomPatterns::none().isEmpty());
    // Rejected lines do not make the patterns non-empty, yet they count in a comparison.
    const WritingAidsCustomPatterns onlyRejected("/[/");
    EXPECT_TRUE(onlyRejected.isEmpty());
    EXPECT_EQ(onlyRejected.rejected, QStringList{"/[/"});
    EXPECT_NE(onlyRejected, WritingAidsCustomPatterns::none());
}
