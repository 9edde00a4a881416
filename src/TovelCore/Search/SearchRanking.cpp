/*
 * Ranks notes by how well their titles match a typed query. An empty query lists notes newest
 * first; otherwise match finds a title's tier, position score and matched characters, and rank
 * adds recency and brevity, then sorts and cuts to the limit. One rank overload takes plain
 * entries and sorts all hits; the other takes a TitleRankingIndex, filters titles before matching
 * and sorts only the best candidates. Both add up the same score, so a change to one needs the
 * same change in the other.
 */
#include "TovelCore/Search/SearchRanking.h"

#include "TovelCore/Search/TextCharacters.h"
#include "TovelCore/Search/TitleRankingIndex.h"
#include "TovelCore/Support/LocalizedCompare.h"
#include "TovelCore/Vault/FrontmatterCodec.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace SearchRanking {

namespace {

// Looks at whole characters, so a space carrying a combining mark, being more than one unit, is no
// separator.
bool isSeparator(QStringView character)
{
    static const QString separators = QStringLiteral(" -_/.,");
    return character.size() == 1 && separators.contains(character.front());
}

std::optional<QList<int>> subsequenceOffsets(const TextCharacters &needle, const TextCharacters &haystack)
{
    QList<int> offsets;
    offsets.reserve(needle.count());
    qsizetype position = 0;
    for (qsizetype i = 0; i < needle.count(); ++i) {
        // Taking the earliest fitting character leaves the most room for the rest, so if this
        // fails no other choice would work. "mtg" in "meeting" gives 0, 3 and 6.
        while (position < haystack.count() && !haystack.equal(position, needle, i))
            ++position;
        if (position >= haystack.count())
            return std::nullopt;
        offsets.append(int(position));
        ++position;
    }
    return offsets;
}

QList<int> range(qsizetype from, qsizetype count)
{
    QList<int> offsets(count);
    for (qsizetype i = 0; i < count; ++i)
        offsets[i] = int(from + i);
    return offsets;
}

std::optional<Match> match(const TextCharacters &query, const TextCharacters &title)
{
    if (query.text() == title.text())
        return Match{Tier::exact, positionAtStart, range(0, title.count())};
    const qsizetype at = title.indexOf(query);
    if (at >= 0) {
        // "plan" in "weekly plan" starts at 7 after a space and scores as a word boundary; in
        // "explanation" it starts at 2 after "x" and scores 0.
        const int position = at == 0 ? positionAtStart : isSeparator(title.at(at - 1)) ? positionAtWordBoundary : 0;
        return Match{Tier::substring, position, range(at, query.count())};
    }
    std::optional<QList<int>> offsets = subsequenceOffsets(query, title);
    if (!offsets)
        return std::nullopt;
    int position = 0;
    // An empty query yields no offsets, so isEmpty must be asked before first.
    if (offsets->isEmpty() || offsets->first() == 0)
        position = positionAtStart;
    else if (isSeparator(title.at(offsets->first() - 1)))
        position = positionAtWordBoundary;
    return Match{Tier::subsequence, position, *offsets};
}

const QDateTime &distantPast()
{
    static const QDateTime past = QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    return past;
}

// Absent and invalid dates both become the first day of year 1, so such notes sort behind dated
// ones when the newest come first.
QDateTime dateOrPast(const std::optional<QDateTime> &date)
{
    return date && date->isValid() ? *date : distantPast();
}

int compareTitles(const QString &a, const QString &b)
{
    return LocalizedCompare::caseInsensitiveTextCompare(a, b);
}

} // namespace

std::optional<Tier> tierFromRawValue(int raw)
{
    for (Tier tier : {Tier::exact, Tier::substring, Tier::subsequence}) {
        if (int(tier) == raw)
            return tier;
    }
    return std::nullopt;
}

QString rawValue(Order order)
{
    switch (order) {
    case Order::bestMatch: return QStringLiteral("bestMatch");
    case Order::recentlyEdited: return QStringLiteral("recentlyEdited");
    case Order::title: return QStringLiteral("title");
    }
    return {};
}

std::optional<Order> orderFromRawValue(const QString &raw)
{
    // Reads a name back by trying rawValue on allOrders, so an order missing from that list cannot
    // be read back.
    for (Order order : allOrders) {
        if (rawValue(order) == raw)
            return order;
    }
    return std::nullopt;
}

QString label(Order order)
{
    switch (order) {
    case Order::bestMatch: return QStringLiteral("Best Match");
    case Order::recentlyEdited: return QStringLiteral("Recently Edited");
    case Order::title: return QStringLiteral("Title");
    }
    return {};
}

std::optional<Match> match(const QString &query, const QString &title)
{
    return match(TextCharacters(query), TextCharacters(title));
}

int recencyScore(const std::optional<QDateTime> &modified, const QDateTime &now)
{
    if (!modified || !modified->isValid())
        return 0;
    // A date in the future counts as now and gets the full weight.
    const double seconds = std::max<qint64>(0, modified->msecsTo(now)) / 1000.0;
    const double days = seconds / 86400.0;
    // The factor halves with each recencyHalfLifeDays: half the weight after one such span, a
    // quarter after two, then rounded to a whole score.
    return int(std::lround(recencyWeight * std::exp(-std::log(2.0) * days / recencyHalfLifeDays)));
}

int brevityScore(int titleLength, int queryLength)
{
    const int extra = std::max(0, titleLength - queryLength);
    // Equal lengths give the full weight. A title of 16 characters for a query of 4 has extra 12,
    // and 12 / 24 gives half of it.
    return int(std::lround(brevityWeight * 12.0 / (extra + 12)));
}

QList<Hit> rank(const QString &query, const QList<NoteIndex::SearchEntry> &entries, int limit, Order order,
                const QDateTime &now)
{
    // A negative limit counts as 0, so the cut at the end never asks for a negative size.
    limit = std::max(0, limit);
    const QString trimmed = FrontmatterCodec::trimmed(query);
    QList<Hit> hits;
    // With nothing typed, all notes are candidates and order is not consulted; equal dates fall
    // back to title and then id.
    if (trimmed.isEmpty()) {
        QList<const NoteIndex::SearchEntry *> sorted;
        sorted.reserve(entries.size());
        for (const NoteIndex::SearchEntry &entry : entries)
            sorted.append(&entry);
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto *a, const auto *b) {
            const QDateTime da = dateOrPast(a->modified);
            const QDateTime db = dateOrPast(b->modified);
            if (da != db)
                return da > db;
            if (const int c = compareTitles(a->title, b->title); c != 0)
                return c < 0;
            return a->id < b->id;
        });
        for (qsizetype i = 0; i < std::min<qsizetype>(limit, sorted.size()); ++i)
            hits.append({sorted[i]->id, sorted[i]->title, sorted[i]->folder, sorted[i]->modified, {}, 0});
        return hits;
    }

    const TextCharacters lowered(trimmed.toLower());
    hits.reserve(std::min<qsizetype>(512, entries.size()));
    for (const NoteIndex::SearchEntry &entry : entries) {
        const TextCharacters title(entry.title.toLower());
        std::optional<Match> found = match(lowered, title);
        if (!found)
            continue;
        // The tier's number is the base and the other three parts add to it; lengths are counted
        // in characters of the lower-cased strings.
        const int score = rawValue(found->tier) + found->positionScore + recencyScore(entry.modified, now) +
                          brevityScore(int(title.count()), int(lowered.count()));
        hits.append({entry.id, entry.title, entry.folder, entry.modified, std::move(found->offsets), score});
    }

    const auto byTitleThenId = [](const Hit &a, const Hit &b) {
        if (const int c = compareTitles(a.title, b.title); c != 0)
            return c < 0;
        return a.id < b.id;
    };
    switch (order) {
    case Order::bestMatch:
        std::stable_sort(hits.begin(), hits.end(), [&](const Hit &a, const Hit &b) {
            if (a.score != b.score)
                return a.score > b.score;
            return byTitleThenId(a, b);
        });
        break;
    case Order::recentlyEdited:
        std::stable_sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) {
            const QDateTime da = dateOrPast(a.modified);
            const QDateTime db = dateOrPast(b.modified);
            if (da != db)
                return da > db;
            // With a query, equal dates go straight to the id, unlike the empty query, which
            // compares titles first.
            return a.id < b.id;
        });
        break;
    case Order::title:
        std::stable_sort(hits.begin(), hits.end(), byTitleThenId);
        break;
    }
    if (hits.size() > limit)
        hits.resize(limit);
    return hits;
}

namespace {

qint64 instantOrPast(const std::optional<QDateTime> &date)
{
    // Milliseconds compare as plain integers; a missing date becomes a large negative number and
    // still sorts as the oldest.
    return dateOrPast(date).toMSecsSinceEpoch();
}

// One title that matched, before it becomes a hit: only the best `limit` ever do.
struct Candidate {
    qsizetype index = 0;
    int score = 0;
    // Filled for the empty query and for recentlyEdited; the other orders leave it 0, so nothing
    // may sort by it there.
    qint64 modified = 0;
    QList<int> offsets;
};

// The unprepared ranking sorts stably, so its ties fall back to the notes' order; the entry
// index as the last key makes that explicit and lets a partial sort pick the same first hits.
template <class Less>
void keepBest(std::vector<Candidate> &candidates, int limit, Less less)
{
    // less is asked both ways, since only a refusal in both directions is a tie that the index may
    // decide.
    const auto total = [&less](const Candidate &a, const Candidate &b) {
        if (less(a, b))
            return true;
        if (less(b, a))
            return false;
        return a.index < b.index;
    };
    // limit must not be negative here, as size_t would turn it into a huge number; rank clamps it
    // first.
    const size_t kept = std::min(candidates.size(), size_t(limit));
    // Only the first kept places are sorted: with 5000 candidates and a limit of 50, the other
    // 4950 stay unordered and are dropped.
    std::partial_sort(candidates.begin(), candidates.begin() + qsizetype(kept), candidates.end(), total);
    candidates.resize(kept);
}

} // namespace

QList<Hit> rank(const QString &query, const TitleRankingIndex &titles, int limit, Order order, const QDateTime &now)
{
    limit = std::max(0, limit);
    const QList<NoteIndex::SearchEntry> &entries = titles.entries();
    const QString trimmed = FrontmatterCodec::trimmed(query);
    std::vector<Candidate> candidates;
    const auto byTitleThenId = [&](const Candidate &a, const Candidate &b) {
        // Compares ready numbers where the other overload calls compareTitles for each pair.
        const int ra = titles.titleRank(a.index);
        const int rb = titles.titleRank(b.index);
        if (ra != rb)
            return ra < rb;
        return entries[a.index].id < entries[b.index].id;
    };

    if (trimmed.isEmpty()) {
        candidates.reserve(size_t(entries.size()));
        for (qsizetype i = 0; i < entries.size(); ++i)
            candidates.push_back({i, 0, instantOrPast(entries[i].modified), {}});
        keepBest(candidates, limit, [&](const Candidate &a, const Candidate &b) {
            if (a.modified != b.modified)
                return a.modified > b.modified;
            return byTitleThenId(a, b);
        });
    } else {
        const TextCharacters lowered(trimmed.toLower());
        const quint64 summary = TitleRankingIndex::characterSummary(lowered);
        for (qsizetype i = 0; i < entries.size(); ++i) {
            // The query's summary and length let mayMatch turn titles down before match runs. It
            // must not refuse a title that match accepts, or the two overloads would return
            // different hits.
            if (!titles.mayMatch(i, summary, lowered.count()))
                continue;
            const TextCharacters &title = titles.loweredTitle(i);
            std::optional<Match> found = match(lowered, title);
            if (!found)
                continue;
            const int score = rawValue(found->tier) + found->positionScore + recencyScore(entries[i].modified, now) +
                              brevityScore(int(title.count()), int(lowered.count()));
            candidates.push_back({i, score, 0, std::move(found->offsets)});
        }
        switch (order) {
        case Order::bestMatch:
            keepBest(candidates, limit, [&](const Candidate &a, const Candidate &b) {
                if (a.score != b.score)
                    return a.score > b.score;
                return byTitleThenId(a, b);
            });
            break;
        case Order::recentlyEdited:
            // The matching loop stored 0 as the date, so the real dates must be filled in before
            // this sort.
            for (Candidate &candidate : candidates)
                candidate.modified = instantOrPast(entries[candidate.index].modified);
            keepBest(candidates, limit, [&](const Candidate &a, const Candidate &b) {
                if (a.modified != b.modified)
                    return a.modified > b.modified;
                return entries[a.index].id < entries[b.index].id;
            });
            break;
        case Order::title:
            keepBest(candidates, limit, byTitleThenId);
            break;
        }
    }

    QList<Hit> hits;
    hits.reserve(qsizetype(candidates.size()));
    for (Candidate &candidate : candidates) {
        const NoteIndex::SearchEntry &entry = entries[candidate.index];
        // The offsets are moved out, so a candidate can be turned into a hit only once.
        hits.append({entry.id, entry.title, entry.folder, entry.modified, std::move(candidate.offsets), candidate.score});
    }
    return hits;
}

} // namespace SearchRanking
