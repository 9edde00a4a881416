#pragma once

#include "TovelCore/Index/NoteIndex.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class TitleRankingIndex;

// Ranks note titles against what the user types into the quick switcher. Exact titles come
// before titles containing the query, which come before titles holding its characters in order;
// inside a tier, matches at the start of the title or a word, recent edits and short titles win.
// Pure functions; the current date comes in as an argument.
namespace SearchRanking {

enum class Tier { exact = 30000, substring = 20000, subsequence = 10000 };
inline int rawValue(Tier tier) { return int(tier); }
std::optional<Tier> tierFromRawValue(int raw);

enum class Order { bestMatch, recentlyEdited, title };
QString rawValue(Order order);
std::optional<Order> orderFromRawValue(const QString &raw);
QString label(Order order);
inline constexpr Order allOrders[] = {Order::bestMatch, Order::recentlyEdited, Order::title};

inline constexpr double recencyWeight = 600;
inline constexpr double recencyHalfLifeDays = 14;
inline constexpr int positionAtStart = 400;
inline constexpr int positionAtWordBoundary = 250;
inline constexpr double brevityWeight = 60;
inline constexpr int maximumSoftScore = 1060;

struct Match {
    Tier tier = Tier::subsequence;
    int positionScore = 0;
    QList<int> offsets; // character offsets in the lower-cased title, ascending
    bool operator==(const Match &) const = default;
};

struct Hit {
    QString id;
    QString title;
    QString folder;
    std::optional<QDateTime> modified;
    QList<int> matchedOffsets;
    int score = 0;
    bool operator==(const Hit &) const = default;
};

QList<Hit> rank(const QString &query, const QList<NoteIndex::SearchEntry> &entries, int limit,
                Order order = Order::bestMatch, const QDateTime &now = QDateTime::currentDateTimeUtc());
// The same hits in the same order, from titles prepared once: what the quick switcher runs on
// every keystroke over a whole vault.
QList<Hit> rank(const QString &query, const TitleRankingIndex &titles, int limit,
                Order order = Order::bestMatch, const QDateTime &now = QDateTime::currentDateTimeUtc());
// Both arguments lower-cased already.
std::optional<Match> match(const QString &query, const QString &title);
int recencyScore(const std::optional<QDateTime> &modified, const QDateTime &now);
int brevityScore(int titleLength, int queryLength);

} // namespace SearchRanking
