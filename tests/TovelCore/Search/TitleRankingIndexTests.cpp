/*
 * Compares two ways of ranking titles: over a plain list of entries, and over an index that
 * prepares the titles beforehand. The plain ranking serves as the reference, so both get the same
 * entries, query, limit, order and moment, and must return equal hits. The remaining tests check
 * the title ranks the index hands out and an index without entries.
 */
#include "TovelCore/Search/SearchRanking.h"
#include "TovelCore/Search/TitleRankingIndex.h"

#include "common/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// One fixed moment for both rankings; reading the clock twice could give them different recency
// points.
const QDateTime now = QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);

// The title is given separately from the id, so that a note can have an empty title or several ids
// can share one.
NoteIndex::SearchEntry entry(const QString &id, const QString &title, std::optional<int> hoursAgo)
{
    const qsizetype slash = id.lastIndexOf(QLatin1Char('/'));
    std::optional<QDateTime> modified;
    if (hoursAgo)
        modified = now.addSecs(-qint64(*hoursAgo) * 3600);
    return {id, title, slash < 0 ? QString() : id.left(slash), modified};
}

// Titles that tie on every key but the note order, differ only in case or composition, hold
// characters outside the basic range, or are empty; then a few hundred generated ones with
// shared words and repeated dates, so that ties run across the cut at the limit.
QList<NoteIndex::SearchEntry> fixture()
{
    QList<NoteIndex::SearchEntry> entries{
        entry(u"b/Plan.md"_qs, u"Plan"_qs, 5),
        entry(u"a/Plan.md"_qs, u"Plan"_qs, 5),
        entry(u"plan.md"_qs, u"plan"_qs, 5),
        entry(u"PLAN 2.md"_qs, u"PLAN 2"_qs, std::nullopt),
        entry(u"Café.md"_qs, u"Caf\u00e9"_qs, 1),
        entry(u"Cafe\u0301 menu.md"_qs, u"Cafe\u0301 menu"_qs, 1),
        entry(u"emoji.md"_qs, u"\U0001F642 smile \U0001F44D\U0001F3FD"_qs, 2),
        entry(u"Straße.md"_qs, u"Stra\u00dfe"_qs, std::nullopt),
        entry(u"empty.md"_qs, QString(), 3),
        entry(u"x/project-plan_final.v2.md"_qs, u"project-plan_final.v2"_qs, 0),
        entry(u"p.md"_qs, u"p"_qs, 400),
    };
    const QStringList words{u"plan"_qs, u"project"_qs, u"garden"_qs, u"notes"_qs, u"Pläne"_qs, u"review"_qs, u"a"_qs};
    // A fixed seed yields the same entries on every run, so a failure can be repeated.
    quint32 state = 7;
    const auto next = [&state](quint32 bound) {
        // Unsigned arithmetic wraps at 32 bits by definition. The upper half is used because the
        // low bits of such a generator repeat after a short cycle. The result lies in 0 to bound -
        // 1, so bound must not be 0.
        state = state * 1103515245u + 12345u;
        return (state >> 16) % bound;
    };
    for (int i = 0; i < 300; ++i) {
        QString title;
        // The count is drawn once, in the loop head, and gives titles of one to three words.
        for (quint32 w = 0, count = 1 + next(3); w < count; ++w)
            title += (w ? u" "_qs : QString()) + words[next(quint32(words.size()))];
        // With seven words and four suffixes the same id can come up more than once, which puts
        // both rankings to the test on full ties.
        const QString id = QStringLiteral("gen/%1 %2.md").arg(title).arg(next(4));
        // About one entry in five has no date; the others fall on one of six whole days, so equal
        // dates are common.
        entries.append(entry(id, title, next(5) == 0 ? std::nullopt : std::optional<int>(int(next(6)) * 24)));
    }
    return entries;
}

} // namespace

// The prepared titles only turn away titles that cannot match; what remains is ranked and cut to
// the limit exactly as the plain ranking sorts and cuts every title.
TEST(TitleRankingIndex, SameHitsAsTheUnfilteredRanking)
{
    const QList<NoteIndex::SearchEntry> entries = fixture();
    const TitleRankingIndex titles(entries);
    // Covers blank queries, single characters, both spellings of é, emoji, letters scattered over
    // a title, a query longer than the title it begins with, and one without hits.
    const QStringList queries{QString(),          u"  "_qs,       u"p"_qs,         u"pl"_qs,
                              u"plan"_qs,         u"PLAN"_qs,     u"plan 2"_qs,    u"pp"_qs,
                              u"pjp"_qs,          u"caf\u00e9"_qs, u"cafe\u0301"_qs, u"e"_qs,
                              u"\U0001F642"_qs,   u"\U0001F44D"_qs, u"stra\u00dfe"_qs, u"ä"_qs,
                              u"garden review"_qs, u"zq"_qs,       u"project-plan_final.v2"_qs,
                              u"project-plan_final.v2 and more"_qs, u"a"_qs, u"_"_qs};
    // The fixture has 311 entries, so 1000 returns every hit, while the small limits cut through
    // groups of ties.
    const int limits[] = {0, 1, 6, 50, 1000};
    for (const QString &query : queries) {
        for (SearchRanking::Order order : SearchRanking::allOrders) {
            for (int limit : limits) {
                SCOPED_TRACE(qPrintable(QStringLiteral("%1 / %2 / %3").arg(query, SearchRanking::rawValue(order)).arg(limit)));
                // Whole hits are compared in sequence, so a wrong order fails as much as a missing
                // title does.
                EXPECT_EQ(SearchRanking::rank(query, titles, limit, order, now),
                          SearchRanking::rank(query, entries, limit, order, now));
            }
        }
    }
}

TEST(TitleRankingIndex, EqualTitlesShareARankAndOrderFollowsTheCollator)
{
    const QList<NoteIndex::SearchEntry> entries{entry(u"1.md"_qs, u"Beta"_qs, 1), entry(u"2.md"_qs, u"alpha"_qs, 1),
                                                entry(u"3.md"_qs, u"beta"_qs, 1), entry(u"4.md"_qs, u"Alpha 10"_qs, 1)};
    const TitleRankingIndex titles(entries);
    // titleRank takes the position in the entry list. Beta and beta get the same rank, which
    // leaves their order to the later keys; a rank that told them apart would decide too early.
    EXPECT_EQ(titles.titleRank(0), titles.titleRank(2));
    EXPECT_LT(titles.titleRank(1), titles.titleRank(3));
    EXPECT_LT(titles.titleRank(3), titles.titleRank(0));
}

TEST(TitleRankingIndex, EmptyIndexRanksNothing)
{
    // An index built without entries must be usable at once, both for a query and for the blank
    // one that would otherwise list every note.
    const TitleRankingIndex titles;
    EXPECT_TRUE(SearchRanking::rank(u"a"_qs, titles, 10).isEmpty());
    EXPECT_TRUE(SearchRanking::rank(QString(), titles, 10).isEmpty());
}
