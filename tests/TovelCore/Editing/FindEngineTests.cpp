/*
 * Checks literal and regular-expression search and replacement against small texts whose results
 * can be counted by hand. A search returns a variant holding either ranges or a failure, and the
 * two helpers below unpack it so that a test can compare one side directly. Ranges are written as
 * location and length in UTF-16 units of the whole text, even when the search is limited to part
 * of it. Searches that could run into the time budget take a clock as their last argument, so most
 * limit checks do not depend on the speed of the machine.
 */
#include "TovelCore/Editing/FindEngine.h"

#include "TovelCore/Support/Clock.h"

#include <gtest/gtest.h>

namespace {

// A failed search is recorded as a test failure and yields an empty list. Expecting an empty
// result through this helper therefore still tells "found nothing" from "could not search".
QList<TextRange> rangesOf(const FindEngine::MatchesResult &result)
{
    const auto *ranges = std::get_if<QList<TextRange>>(&result);
    EXPECT_NE(ranges, nullptr) << "the search failed";
    return ranges ? *ranges : QList<TextRange>();
}

// Gives nullopt when the search succeeded, so comparing the result with a failure value also fails
// for an unexpected success.
std::optional<FindEngine::Failure> failureOf(const FindEngine::MatchesResult &result)
{
    const auto *failure = std::get_if<FindEngine::Failure>(&result);
    return failure ? std::optional(*failure) : std::nullopt;
}

// A clock whose every reading is a step later than the one before.
class TickingClock final : public Clock {
public:
    // The step must not be zero, because readings() divides by it.
    explicit TickingClock(qint64 step) : m_step(step) {}
    QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(monotonicMs(), Qt::UTC); }
    // The reading advances inside a const method, which is why m_now is mutable. now() goes
    // through here as well, so it also counts as a reading.
    qint64 monotonicMs() const override { return m_now += m_step; }
    // Exact because m_now starts at zero and grows only by whole steps: with a step of 10, a value
    // of 130 means 13 readings.
    int readings() const { return int(m_now / m_step); }

private:
    qint64 m_step;
    mutable qint64 m_now = 0;
};

struct FindCase {
    const char *name;
    QString query;
    QString text;
    FindOptions options;
    QList<TextRange> expected;
};

} // namespace

TEST(FindEngine, FindsTheExpectedRanges)
{
    // The option flags stand in the order case, whole words, regex, and those left out are off.
    // Expected lengths count units of the searched text, not of the query: the seven letters of
    // "strasse" match six units where the sharp s folds to two letters, and "cafe" covers five
    // units where the accent is a separate character.
    const QList<FindCase> cases = {
        {"literal ignores case and diacritics", "cafe", QStringLiteral("Caf\u00e9 and CAFE"), {}, {{0, 4}, {9, 4}}},
        {"literal with case matches units exactly", "cafe", QStringLiteral("Caf\u00e9 and CAFE cafe"), {true}, {{14, 4}}},
        {"a decomposed accent belongs to its letter", "cafe", QStringLiteral("cafe\u0301!"), {}, {{0, 5}}},
        {"an accented query finds the plain word", QStringLiteral("caf\u00e9"), "a cafe", {}, {{2, 4}}},
        {"matches never overlap", "aa", "aaaa", {}, {{0, 2}, {2, 2}}},
        {"whole words", "cat", "cat concat cat_ cat.", {false, true}, {{0, 3}, {16, 3}}},
        {"whole words see accented letters as word characters", "caf", QStringLiteral("caf\u00e9 caf"), {false, true}, {{5, 3}}},
        {"regex anchors match at line starts", "^b", "a\nb", {false, false, true}, {{2, 1}}},
        {"regex skips empty matches", "x*", "axxb", {false, false, true}, {{1, 2}}},
        {"regex ignores case unless asked", "A+", "aAb", {false, false, true}, {{0, 2}}},
        {"regex whole words", "ca[a-z]", "cat concat", {false, true, true}, {{0, 3}}},
        {"an empty query finds nothing", "", "abc", {}, {}},
        {"a lone accent folds to nothing and finds nothing", QStringLiteral("\u0301"), QStringLiteral("e\u0301"), {}, {}},
        {"full case folding matches a sharp s", "strasse", QStringLiteral("Stra\u00dfe STRASSE"), {}, {{0, 6}, {7, 7}}},
        {"never half of a folded sharp s", "s", QStringLiteral("\u00df"), {}, {}},
        {"final sigma folds like the others", QStringLiteral("\u03bf\u03b4\u03bf\u03c2"), QStringLiteral("\u039f\u0394\u039f\u03a3"), {}, {{0, 4}}},
        {"a dotted capital I finds itself", QStringLiteral("\u0130stanbul"), QStringLiteral("in \u0130stanbul"), {}, {{3, 8}}},
        {"a decomposed query finds the precomposed text", QStringLiteral("cafe\u0301"), QStringLiteral("Caf\u00e9"), {}, {{0, 4}}},
    };
    for (const FindCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rangesOf(FindEngine::matches(c.query, c.text, c.options)), c.expected);
    }
}

TEST(FindEngine, SearchesOnlyInsideTheGivenRange)
{
    const QString text = QStringLiteral("ab ab ab");
    // The range covers offsets 2 to 5, which is " ab ", so just the middle pair lies wholly
    // inside. Its location is 3, counted from the start of the text and not from the start of the
    // range.
    EXPECT_EQ(rangesOf(FindEngine::matches("ab", text, {}, TextRange(2, 4))), QList<TextRange>({{3, 2}}));
    EXPECT_TRUE(rangesOf(FindEngine::matches("ab", text, {}, TextRange(0, 0))).isEmpty());
    // A range that starts past the end is an empty search, not a failure.
    EXPECT_TRUE(rangesOf(FindEngine::matches("ab", text, {}, TextRange(50, 4))).isEmpty());
    // Look-behind sees the "a" before the range, and "^" does not match at the range's start.
    const FindOptions regex{false, false, true};
    // The range starts on the "b" at offset 4, whose "a" at 3 lies outside it. The match is found
    // only if the engine is given the whole text and told where to start, rather than a cut-out
    // piece.
    EXPECT_EQ(rangesOf(FindEngine::matches("(?<=a)b", text, regex, TextRange(4, 4))), QList<TextRange>({{4, 1}, {7, 1}}));
    EXPECT_TRUE(rangesOf(FindEngine::matches("^b", text, regex, TextRange(1, 4))).isEmpty());
}

TEST(FindEngine, ReportsInvalidPatternsAndLimits)
{
    const FindOptions regex{false, false, true};
    EXPECT_EQ(failureOf(FindEngine::matches("(", "(", regex)), FindEngine::Failure::invalidPattern);
    // An invalid pattern has to reach the caller of a replacement too. If the variant held a
    // result instead, std::get would throw and fail the test.
    const auto all = FindEngine::replacingAll("(", "x", "(", regex);
    EXPECT_EQ(std::get<FindEngine::Failure>(all), FindEngine::Failure::invalidPattern);

    // A clock that stands still keeps the time budget out of the count.
    const VirtualClock still;
    // One letter more than the limit, so the next two checks stand on either side of the boundary:
    // limit + 1 matches fail the whole search, exactly the limit succeeds.
    const QString many(FindEngine::matchLimit + 1, QLatin1Char('a'));
    EXPECT_EQ(failureOf(FindEngine::matches("a", many, regex, std::nullopt, still)), FindEngine::Failure::limitExceeded);
    EXPECT_EQ(rangesOf(FindEngine::matches("a", many.left(FindEngine::matchLimit), regex, std::nullopt, still)).size(),
              FindEngine::matchLimit);
    // Literal searches have no limit.
    EXPECT_EQ(rangesOf(FindEngine::matches("a", many)).size(), FindEngine::matchLimit + 1);
}

TEST(FindEngine, BacktrackingPatternStopsAtTheTimeBudget)
{
    // The one match attempt never ends on its own; the clock is read while it runs, and the
    // search gives up once the budget has passed.
    const FindOptions regex{false, false, true};
    // The "b" at the end keeps "$" from matching after the letters, and the nested plus signs can
    // divide a run of 40 letters into groups in 2^39 ways.
    const QString text = QString(40, QLatin1Char('a')) + QLatin1Char('b');
    TickingClock clock(10);
    EXPECT_EQ(failureOf(FindEngine::matches("(a+)+$", text, regex, std::nullopt, clock)),
              FindEngine::Failure::limitExceeded);
    // Thirteen readings at a step of 10 put the clock at 130 ms, 120 ms after the first reading.
    // The bound shows that the search stops soon after the budget has passed.
    EXPECT_LE(clock.readings(), 13);
    // The same on the real clock, which stops it after a tenth of a second.
    EXPECT_EQ(failureOf(FindEngine::matches("(a+)+$", text, regex)), FindEngine::Failure::limitExceeded);
}

TEST(FindEngine, ReplacementExpandsTemplatesOnlyForRegex)
{
    const QString text = QStringLiteral("name: x");
    const FindOptions regex{false, false, true};
    // The range {0, 5} is "name:", which the pattern matches in full, so $1 is "name". The next
    // check leaves regex off and keeps the same template literally.
    EXPECT_EQ(FindEngine::replacement({0, 5}, text, "(\\w+):", "[$1]", regex), QStringLiteral("[name]"));
    EXPECT_EQ(FindEngine::replacement({0, 5}, text, "(\\w+):", "[$1]", {}), QStringLiteral("[$1]"));
    // A range the pattern does not match exactly, or a bad pattern, takes the template as it is.
    EXPECT_EQ(FindEngine::replacement({0, 6}, text, "(\\w+):", "[$1]", regex), QStringLiteral("[$1]"));
    EXPECT_EQ(FindEngine::replacement({0, 5}, text, "(", "[$1]", regex), QStringLiteral("[$1]"));
    // Look-behind sees the text before the match.
    EXPECT_EQ(FindEngine::replacement({1, 1}, "ab", "(?<=(a))b", "<$1>", regex), QStringLiteral("<a>"));
}

TEST(FindEngine, ReplaceAll)
{
    EXPECT_EQ(std::get<FindEngine::ReplaceAllResult>(FindEngine::replacingAll("a", "bb", "aXa")),
              (FindEngine::ReplaceAllResult{"bbXbb", 2}));
    EXPECT_EQ(std::get<FindEngine::ReplaceAllResult>(FindEngine::replacingAll("z", "bb", "aXa")),
              (FindEngine::ReplaceAllResult{"aXa", 0}));
    const FindOptions regex{false, false, true};
    // Each match expands against the original text, and only inside the given range.
    EXPECT_EQ(std::get<FindEngine::ReplaceAllResult>(
                  FindEngine::replacingAll("(\\w)(\\w)", "$2$1", "ab cd ef", regex, TextRange(0, 5))),
              (FindEngine::ReplaceAllResult{"ba dc ef", 2}));
    EXPECT_EQ(FindEngine::escapedPattern("a.b(c)"), QStringLiteral("a\\.b\\(c\\)"));
}
