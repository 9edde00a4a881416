/*
 * Pins down how note titles are scored against a typed query. A match falls into a tier and gets
 * points for where it begins; ranking adds points for a recent edit and for a title hardly longer
 * than the query, then sorts in the requested order and cuts to the limit. The tests check the
 * sums first, then the parts one by one, and last the orders with their ties.
 */
#include "TovelCore/Search/SearchRanking.h"

#include "common/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// A fixed moment passed to the ranking, so that recency points do not depend on the day the tests
// run.
const QDateTime now = QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);

// Derives title and folder from the id, which must end in a three-character suffix such as ".md"
// because that much is cut off unseen. Without daysAgo the entry has no date.
NoteIndex::SearchEntry entry(const QString &id, std::optional<double> daysAgo = std::nullopt)
{
    // Without a slash this is -1, so the name starts at 0 and takes the whole id, while the folder
    // stays empty.
    const qsizetype slash = id.lastIndexOf(QLatin1Char('/'));
    QString name = id.mid(slash + 1);
    name.chop(3);
    std::optional<QDateTime> modified;
    if (daysAgo)
        modified = now.addMSecs(-qint64(*daysAgo * 86400000.0));
    return {id, name, slash < 0 ? QString() : id.left(slash), modified};
}

QStringList ids(const QList<SearchRanking::Hit> &hits)
{
    QStringList list;
    for (const auto &hit : hits)
        list.append(hit.id);
    return list;
}

} // namespace

TEST(SearchRanking, WorkedScores)
{
    const QList<NoteIndex::SearchEntry> dated{entry(QStringLiteral("Project Plan.md"), 3)};
    const QList<NoteIndex::SearchEntry> undated{entry(QStringLiteral("Project Plan.md"))};
    const QList<NoteIndex::SearchEntry> fresh{entry(QStringLiteral("Project Plan.md"), 0)};
    // 20000 for the substring tier, 400 for starting the title, 517 for an edit three days ago and
    // 34 for nine extra characters make 20951.
    EXPECT_EQ(SearchRanking::rank(QStringLiteral("pro"), dated, 10, SearchRanking::Order::bestMatch, now).value(0).score, 20951);
    // 20000 + 250 for the start of a later word + 36 for eight extra characters; without a date no
    // recency is added.
    EXPECT_EQ(SearchRanking::rank(QStringLiteral("plan"), undated, 10, SearchRanking::Order::bestMatch, now).value(0).score, 20286);
    const auto pjp = SearchRanking::rank(QStringLiteral("pjp"), undated, 10, SearchRanking::Order::bestMatch, now);
    // Scattered letters are worth 10000, plus 400 and 34 as for "pro". Even with full extra points
    // this stays below a substring match.
    EXPECT_EQ(pjp.value(0).score, 10434);
    EXPECT_EQ(pjp.value(0).matchedOffsets, (QList<int>{0, 3, 8}));
    // Spaces and tabs around the query are trimmed, so it equals the title: 30000 + 400 + 600 +
    // 60, the highest value of each part.
    EXPECT_EQ(SearchRanking::rank(QStringLiteral(" Project Plan\t"), fresh, 10, SearchRanking::Order::bestMatch, now).value(0).score,
              31060);
}

TEST(SearchRanking, MatchTiersAndPositions)
{
    using SearchRanking::Tier;
    struct Case {
        const char16_t *query, *title;
        std::optional<Tier> tier;
        int position;
        QList<int> offsets;
    };
    // Position points depend on the first matched character: 400 at the start of the title, 250 at
    // the start of a later word, 0 inside one; underscore and hyphen separate words. Scattered
    // matches take the earliest letters, so "aa" in banana gives 1 and 3. An accent makes a
    // different letter, and offsets count whole characters, so n after a decomposed é is at 1.
    const Case cases[] = {
        {u"plan", u"project plan", Tier::substring, 250, {8, 9, 10, 11}},
        {u"ject", u"project plan", Tier::substring, 0, {3, 4, 5, 6}},
        {u"prp", u"project plan", Tier::subsequence, 400, {0, 1, 8}},
        {u"aa", u"banana", Tier::subsequence, 0, {1, 3}},
        {u"xy", u"a_x-y", Tier::subsequence, 250, {2, 4}},
        {u"cafe", u"café", std::nullopt, 0, {}},
        {u"longer", u"long", std::nullopt, 0, {}},
        {u"e\u0301t\u00e9", u"\u00e9t\u00e9 x", Tier::substring, 400, {0, 1, 2}}, // composed and decomposed are one character
        {u"n", u"e\u0301n", Tier::substring, 0, {1}},
    };
    for (const Case &c : cases) {
        const auto found = SearchRanking::match(QString::fromUtf16(c.query), QString::fromUtf16(c.title));
        SCOPED_TRACE(QString::fromUtf16(c.query).toStdString());
        ASSERT_EQ(found.has_value(), c.tier.has_value());
        if (!found)
            continue;
        EXPECT_EQ(found->tier, *c.tier);
        EXPECT_EQ(found->positionScore, c.position);
        EXPECT_EQ(found->offsets, c.offsets);
    }
    EXPECT_EQ(SearchRanking::tierFromRawValue(20000), SearchRanking::Tier::substring);
    EXPECT_FALSE(SearchRanking::tierFromRawValue(20001));
}

TEST(SearchRanking, RecencyAndBrevityScores)
{
    // The points halve every 14 days: 600, 300, 150. An edit dated in the future is held at 600,
    // and after 144 days less than half a point is left, which gives 0.
    const std::pair<double, int> recency[] = {{0, 600}, {-5, 600}, {1, 571}, {3, 517}, {7, 424}, {14, 300},
                                              {28, 150}, {100, 4}, {144, 0}};
    for (auto [days, score] : recency)
        EXPECT_EQ(SearchRanking::recencyScore(now.addMSecs(-qint64(days * 86400000.0)), now), score) << days;
    EXPECT_EQ(SearchRanking::recencyScore(std::nullopt, now), 0);
    // The values follow 60 * 12 / (12 + extra) without the fraction: 9 extra characters give 720 /
    // 21, so 34. A title shorter than the query is treated as having none extra.
    const std::pair<int, int> brevity[] = {{0, 60}, {1, 55}, {6, 40}, {9, 34}, {12, 30}, {36, 15}, {100, 6}, {-3, 60}};
    for (auto [extra, score] : brevity)
        EXPECT_EQ(SearchRanking::brevityScore(10 + extra, 10), score) << extra;
}

TEST(SearchRanking, OrdersEndOnTheId)
{
    using Order = SearchRanking::Order;
    // The two Plan notes share title and date, so just the id can order them. Other.md is the
    // newest but does not match "plan", and must stay out of those lists.
    const QList<NoteIndex::SearchEntry> entries{
        entry(QStringLiteral("B/plan.md"), 2), entry(QStringLiteral("A/Plan.md"), 2), entry(QStringLiteral("Planet.md"), 1),
        entry(QStringLiteral("Undated plan.md")), entry(QStringLiteral("Other.md"), 0)};
    EXPECT_EQ(ids(SearchRanking::rank(QStringLiteral("plan"), entries, 10, Order::bestMatch, now)),
              (QStringList{QStringLiteral("A/Plan.md"), QStringLiteral("B/plan.md"), QStringLiteral("Planet.md"),
                           QStringLiteral("Undated plan.md")}));
    // Here the date comes before the quality of the match: Planet.md leads although it is the
    // weaker hit, and the undated note goes last.
    EXPECT_EQ(ids(SearchRanking::rank(QStringLiteral("plan"), entries, 10, Order::recentlyEdited, now)),
              (QStringList{QStringLiteral("Planet.md"), QStringLiteral("A/Plan.md"), QStringLiteral("B/plan.md"),
                           QStringLiteral("Undated plan.md")}));
    EXPECT_EQ(ids(SearchRanking::rank(QStringLiteral("plan"), entries, 10, Order::title, now)),
              (QStringList{QStringLiteral("A/Plan.md"), QStringLiteral("B/plan.md"), QStringLiteral("Planet.md"),
                           QStringLiteral("Undated plan.md")}));
    EXPECT_EQ(ids(SearchRanking::rank(QStringLiteral("plan"), entries, 2, Order::bestMatch, now)).size(), 2);
    EXPECT_TRUE(SearchRanking::rank(QStringLiteral("plan"), entries, 0, Order::bestMatch, now).isEmpty());
    // A line feed is not trimmed, so it must match literally.
    EXPECT_TRUE(SearchRanking::rank(QStringLiteral("plan\n"), entries, 10, Order::bestMatch, now).isEmpty());

    // A query of blanks lists the notes by latest edit, even though title order is asked for; by
    // title, Planet.md would follow both Plan notes. The limit of four cuts off the undated one.
    const auto blank = SearchRanking::rank(QStringLiteral(" \t "), entries, 4, Order::title, now);
    EXPECT_EQ(ids(blank), (QStringList{QStringLiteral("Other.md"), QStringLiteral("Planet.md"), QStringLiteral("A/Plan.md"),
                                       QStringLiteral("B/plan.md")}));
    // Nothing was matched, so there is no score and nothing to highlight.
    EXPECT_EQ(blank[0].score, 0);
    EXPECT_TRUE(blank[0].matchedOffsets.isEmpty());
    EXPECT_EQ(SearchRanking::label(Order::recentlyEdited), QStringLiteral("Recently Edited"));
    EXPECT_EQ(SearchRanking::orderFromRawValue(QStringLiteral("title")), Order::title);
}
