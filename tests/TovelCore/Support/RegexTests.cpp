/*
 * Checks the Regex wrapper over ICU against small literal texts whose offsets can be worked out by
 * hand. The tests compare match and group ranges, the effect of search bounds and anchoring,
 * template replacement, and the result for a pattern that does not compile. Two tests run a
 * pattern that backtracks heavily and expect the search to give up, and the last one shares a
 * single object between threads.
 */
#include "TovelCore/Support/Regex.h"

#include <gtest/gtest.h>
#include <thread>

TEST(Regex, DollarMatchesBeforeCrlfInMultiLineMode)
{
    // ICU treats CRLF as one line end: "$" matches before the CR, so the line's text has no CR.
    const Regex lineEnd(QStringLiteral("^(.*)$"), Regex::MultiLine);
    // Units 0-1 hold "ab", 2-3 the CRLF and 4-5 "cd". A "$" that matched only before the LF would
    // leave a CR in the first capture.
    const QString text = QStringLiteral("ab\r\ncd");
    const auto matches = lineEnd.matches(text);
    ASSERT_EQ(matches.size(), 2);
    EXPECT_EQ(matches[0].captured(text, 1), QStringLiteral("ab"));
    EXPECT_EQ(matches[1].captured(text, 1), QStringLiteral("cd"));
}

TEST(Regex, UnicodeClassesFollowIcu)
{
    const Regex digits(QStringLiteral("^\\d+$"));
    EXPECT_TRUE(digits.matchesEntirely(QStringLiteral("\u0661\u0662\u0663"))); // Arabic-Indic digits
    const Regex word(QStringLiteral("^\\w+$"));
    EXPECT_TRUE(word.matchesEntirely(QStringLiteral("caf\u00e9")));
    const Regex space(QStringLiteral("\\s"));
    // U+00A0 is a no-break space; an ASCII-only "\s" would miss it.
    EXPECT_TRUE(space.matchesIn(QStringLiteral("a\u00a0b")));
}

TEST(Regex, RangesAreUtf16Offsets)
{
    const Regex tag(QStringLiteral("#(\\w+)"));
    const QString text = QStringLiteral("\U0001F600 #tag");
    const auto match = tag.firstMatch(text);
    ASSERT_TRUE(match);
    // The emoji is a surrogate pair and fills units 0 and 1, the space is unit 2, so "#" sits at 3
    // and the group at 4. Counting code points would give 2 and 3 instead.
    EXPECT_EQ(match->range(), TextRange(3, 4));
    EXPECT_EQ(*match->range(1), TextRange(4, 3));
}

TEST(Regex, CaseInsensitiveAndOptionalGroups)
{
    const Regex re(QStringLiteral("(a)|(b)"), Regex::CaseInsensitive);
    const auto match = re.firstMatch(QStringLiteral("B"));
    ASSERT_TRUE(match);
    // "B" matches through the second alternative, so group 1 took no part: its range is nullopt,
    // while captured() gives an empty string.
    EXPECT_FALSE(match->range(1).has_value());
    EXPECT_EQ(*match->range(2), TextRange(0, 1));
    EXPECT_EQ(match->captured(QStringLiteral("B"), 1), QString());
}

TEST(Regex, SearchWithinRangeHonoursBounds)
{
    // Offsets: x 0, a 1, b 2, space 3, a 4, b 5, x 6. The last check's range ends at 6, which cuts
    // off the final x that "abx" needs.
    const QString text = QStringLiteral("xab abx");
    // Anchoring bounds (the default): "^" matches at the start of the range.
    const Regex startAb(QStringLiteral("^ab"));
    const auto anchored = startAb.firstMatch(text, TextRange(1, 2));
    ASSERT_TRUE(anchored);
    EXPECT_EQ(anchored->range(), TextRange(1, 2));
    // Without anchoring bounds "^" means offset 0 of the whole text, which lies outside the range.
    EXPECT_FALSE(startAb.firstMatch(text, TextRange(1, 2), Regex::WithoutAnchoringBounds));
    // Opaque bounds (the default): "\b" sees the range edge as the text's edge.
    const Regex wordAb(QStringLiteral("\\bab"));
    EXPECT_TRUE(wordAb.firstMatch(text, TextRange(1, 6)));
    // With transparent bounds the x at 0 is seen, so there is no word boundary at 1 and the first
    // hit moves to the "ab" at 4.
    const auto transparent = wordAb.firstMatch(text, TextRange(1, 6), Regex::WithTransparentBounds);
    ASSERT_TRUE(transparent);
    EXPECT_EQ(transparent->range(), TextRange(4, 2));
    // No match reaches outside the range.
    EXPECT_FALSE(Regex(QStringLiteral("abx")).firstMatch(text, TextRange(0, 6)));
}

TEST(Regex, AnchoredSearchMatchesOnlyAtRangeStart)
{
    const Regex re(QStringLiteral("b+"));
    // An ordinary search would find "bb" at 1; anchored, it may only try offset 0, where the text
    // has an "a".
    EXPECT_FALSE(re.firstMatch(QStringLiteral("abb"), std::nullopt, Regex::Anchored));
    const auto m = re.firstMatch(QStringLiteral("abb"), TextRange(1, 2), Regex::Anchored);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->range(), TextRange(1, 2));
}

TEST(Regex, EmptyMatchesAdvance)
{
    const Regex re(QStringLiteral("x*"));
    // Empty matches at 0, 1 and at the end, 2. The search has to step forward after each one or it
    // would find the same place forever.
    EXPECT_EQ(re.numberOfMatches(QStringLiteral("ab")), 3);
}

TEST(Regex, ReplacementTemplates)
{
    struct Case {
        const char16_t *pattern, *text, *templ, *expected;
    } cases[] = {
        {u"(\\w+)@(\\w+)", u"me@home", u"$2 at $1", u"home at me"},
        {u"(a)", u"a", u"$12", u"a2"},      // only as many digits as name a group
        {u"(a)", u"a", u"\\$1", u"$1"},     // escaped dollar
        {u"(a)|(b)", u"b", u"[$1]", u"[]"}, // a group that did not take part is empty
        {u"a", u"banana", u"o", u"bonono"},
    };
    for (const auto &c : cases) {
        const Regex re{QString::fromUtf16(c.pattern)};
        EXPECT_EQ(re.replace(QString::fromUtf16(c.text), QString::fromUtf16(c.templ)), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.pattern).toStdString();
    }
}

TEST(Regex, EscapingRoundTrips)
{
    // Holds pattern metacharacters together with "#", space, "-" and "&", so one left unescaped in
    // a way that changes its meaning breaks the full match.
    const QString literal = QStringLiteral("a.b*(c)[d]{e}^$|?+\\ #-/ & x");
    const Regex re(Regex::escapedPattern(literal));
    ASSERT_TRUE(re.isValid()) << re.errorString().toStdString();
    EXPECT_TRUE(re.matchesEntirely(literal));
    // Unescaped, "$1" would be read as a group reference and the backslash as an escape; both must
    // come out as plain text.
    EXPECT_EQ(re.replace(literal, Regex::escapedTemplate(QStringLiteral("$1\\"))), QStringLiteral("$1\\"));
}

TEST(Regex, BadPatternReportsAndFindsNothing)
{
    const Regex bad(QStringLiteral("("));
    EXPECT_FALSE(bad.isValid());
    EXPECT_FALSE(bad.errorString().isEmpty());
    EXPECT_FALSE(bad.firstMatch(QStringLiteral("(")));
    // With an invalid pattern, replace() hands the text back unchanged.
    EXPECT_EQ(bad.replace(QStringLiteral("("), QStringLiteral("x")), QStringLiteral("("));
}

TEST(Regex, TimeLimitStopsCatastrophicBacktracking)
{
    Regex re(QStringLiteral("(a+)+$"));
    re.setTimeLimit(50);
    // The final "b" makes "$" fail, so the engine tries the exponentially many ways to split 64
    // letters between the inner and outer "+".
    const QString text = QString(64, QLatin1Char('a')) + QLatin1Char('b');
    bool sawMatch = false;
    const bool finished = re.forEachMatch(text, std::nullopt, Regex::NoMatchingOptions, [&](const Regex::Match &) {
        sawMatch = true;
        return true;
    });
    // False is what tells a search that was cut short from one that ran to its end without a
    // match.
    EXPECT_FALSE(finished);
    EXPECT_FALSE(sawMatch);
}

TEST(Regex, InterruptCheckStopsASingleBacktrackingMatch)
{
    // The check is asked in the middle of the one match attempt that backtracks; stopping it
    // reports failure and no match.
    Regex re(QStringLiteral("(a+)+$"));
    int asked = 0;
    // Answers false twice and true on the third call; the count checked at the end shows that the
    // check is not called again after it asked to stop.
    re.setInterruptCheck([&] { return ++asked >= 3; });
    const QString text = QString(64, QLatin1Char('a')) + QLatin1Char('b');
    bool sawMatch = false;
    const bool finished = re.forEachMatch(text, std::nullopt, Regex::NoMatchingOptions, [&](const Regex::Match &) {
        sawMatch = true;
        return true;
    });
    EXPECT_FALSE(finished);
    EXPECT_FALSE(sawMatch);
    EXPECT_EQ(asked, 3);
}

TEST(Regex, NamedGroupsAndSharedUseAcrossThreads)
{
    // One const object serves all four threads, so matching must keep its working state out of the
    // shared Regex.
    static const Regex re(QStringLiteral("(?<word>[a-z]+)(\\d)"));
    EXPECT_EQ(re.groupNumber(QStringLiteral("word")), 1);
    EXPECT_EQ(re.groupNumber(QStringLiteral("none")), -1);
    std::atomic<int> total = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i)
                total += int(re.numberOfMatches(QStringLiteral("ab1 cd2 ef3")));
        });
    // Joining comes before reading the total, and before the locals that the threads captured by
    // reference go away.
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(total, 4 * 200 * 3);
}
