// The switcher's derived values and labels: which rows each stage shows, in which order, and the
// texts they carry. Nothing here keeps state beyond what the view holds.
#include "Tovel/QuickSwitcher/QuickSwitcherView.h"

#include "TovelCore/Search/SearchQueryParser.h"

#include <QCollator>
#include <QDate>
#include <QSet>

#include <algorithm>

namespace {

// Ties are broken by the name, so the outcome doesn't depend on the order a QHash happens to yield
// its entries. With b:2, a:2 and c:5 the order is c, a, b, and at most offeredFilters names
// survive the cut. The list comes in by value because it is sorted in place.
QStringList topByCount(QList<std::pair<QString, int>> counted)
{
    std::sort(counted.begin(), counted.end(), [](const auto &a, const auto &b) {
        if (a.second != b.second)
            return a.second > b.second;
        return a.first < b.first;
    });
    QStringList kept;
    for (int i = 0; i < counted.size() && i < QuickSwitcherView::offeredFilters; ++i)
        kept.append(counted.at(i).first);
    return kept;
}

// Orders names without regard to case and reads digit runs as numbers, so "Week 2" comes before
// "week 10". Names that compare equal keep their incoming order, which is the order by count from
// topByCount.
void sortForPeople(QStringList &list)
{
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(list.begin(), list.end(), [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
}

} // namespace

// Works from its arguments alone and touches no view or store, which lets the constructor run it
// on a worker. The cut by count comes before the sort by name: the other way round, the menus
// would offer the alphabetically first entries instead of the most used.
QuickSwitcherView::FilterChoices QuickSwitcherView::FilterChoices::make(const QHash<QString, int> &tagCounts,
                                                                        const QHash<QString, QString> &displayNames,
                                                                        const QStringList &relativePaths)
{
    FilterChoices choices;
    QList<std::pair<QString, int>> tags;
    for (auto it = tagCounts.begin(); it != tagCounts.end(); ++it)
        tags.append({it.key(), it.value()});
    // A tag without a display name is shown by its key.
    for (const QString &tag : topByCount(tags))
        choices.tags.append(displayNames.value(tag, tag));
    sortForPeople(choices.tags);

    QHash<QString, int> folderCounts;
    for (const QString &path : relativePaths) {
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        // A note counts for its direct folder only: "a/b/c.md" adds one to "a/b" and nothing to
        // "a". A path without a slash gives -1 and adds no folder.
        if (slash > 0)
            ++folderCounts[path.left(slash)];
    }
    QList<std::pair<QString, int>> folders;
    for (auto it = folderCounts.begin(); it != folderCounts.end(); ++it)
        folders.append({it.key(), it.value()});
    choices.folders = topByCount(folders);
    sortForPeople(choices.folders);
    return choices;
}

// True when the query has text but parsing leaves nothing for the full-text search. An empty query
// is not filter-only.
bool QuickSwitcherView::isFilterOnly() const
{
    const QString query = m_store.overlayQuery();
    return !query.isEmpty() && SearchQueryParser::parse(query).ftsQuery.isEmpty();
}

// Title hits come first, then those text hits whose note has no title row yet. The position in
// this list is the row number that highlighting and opening use, so rebuildList must number its
// rows from the same list.
QList<QuickSwitcherView::QuickRow> QuickSwitcherView::quickRows() const
{
    QList<QuickRow> rows;
    QSet<QString> titled;
    for (const SearchRanking::Hit &hit : m_titleHits) {
        rows.append({hit});
        titled.insert(hit.id);
    }
    if (m_store.overlayQuery().isEmpty())
        return rows;
    for (const SearchIndex::Result &result : m_textHits) {
        if (!titled.contains(result.id))
            rows.append({result});
    }
    return rows;
}

QList<SearchOccurrences::Occurrence> QuickSwitcherView::visibleOccurrences(const MatchGroup &group) const
{
    if (m_expandedGroups.contains(group.id))
        return group.occurrences;
    return group.occurrences.mid(0, collapsedOccurrences);
}

// One row for each occurrence on show, in group order. Collapsed groups contribute only their
// visible part, so these indices match the row numbers rebuildList hands out.
QList<QuickSwitcherView::DeepRow> QuickSwitcherView::deepRows() const
{
    QList<DeepRow> rows;
    for (const MatchGroup &group : m_groups) {
        for (const SearchOccurrences::Occurrence &occurrence : visibleOccurrences(group))
            rows.append({group, occurrence.id});
    }
    return rows;
}

// The notes the footer's actions apply to, each group or row giving its note in display order.
QStringList QuickSwitcherView::resultNoteIds() const
{
    QStringList ids;
    if (m_stage == Stage::all) {
        for (const MatchGroup &group : m_groups)
            ids.append(group.id);
        return ids;
    }
    for (const QuickRow &row : quickRows()) {
        if (!ids.contains(row.id()))
            ids.append(row.id());
    }
    return ids;
}

QString QuickSwitcherView::day(const QDateTime &date, const QDateTime &now, const QLocale &locale)
{
    const QDate day = date.toTimeZone(now.timeZone()).date();
    const QDate today = now.date();
    if (day == today)
        return QStringLiteral("today");
    // Calendar days count here, not elapsed hours: 23:50 last night is "yesterday" at 00:10. Two
    // to six days back gives the weekday name; a date in the future makes d negative and falls
    // through to the written date.
    const qint64 d = day.daysTo(today);
    if (d == 1)
        return QStringLiteral("yesterday");
    if (d >= 2 && d <= 6)
        return locale.toString(day, QStringLiteral("dddd"));
    // The locale's own short date tells whether the month comes before the day.
    const QString shortFormat = locale.dateFormat(QLocale::ShortFormat);
    // "M/d/yy" has M at 0 and d at 2, giving "MMM d"; "dd.MM.yy" has them at 3 and 0, giving "d
    // MMM".
    const bool monthFirst = shortFormat.indexOf(QLatin1Char('M')) < shortFormat.indexOf(QLatin1Char('d'));
    QString format = monthFirst ? QStringLiteral("MMM d") : QStringLiteral("d MMM");
    if (day.year() != today.year())
        format += monthFirst ? QStringLiteral(", yyyy") : QStringLiteral(" yyyy");
    return locale.toString(day, format);
}

// The day is capitalised only when it stands alone: "Work · today" with a folder, "Today" without
// one. With neither folder nor date the result is empty.
QString QuickSwitcherView::subtitle(const SearchRanking::Hit &hit, const QDateTime &now, const QLocale &locale)
{
    const QString dayText = hit.modified ? day(*hit.modified, now, locale) : QString();
    if (!hit.folder.isEmpty())
        return dayText.isEmpty() ? hit.folder : hit.folder + QStringLiteral(" · ") + dayText;
    if (dayText.isEmpty())
        return {};
    return dayText.left(1).toUpper() + dayText.mid(1);
}

QString QuickSwitcherView::countedMatches(int count)
{
    return count == 1 ? QStringLiteral("1 match") : QString::number(count) + QStringLiteral(" matches");
}

QString QuickSwitcherView::countedNotes(int count)
{
    return count == 1 ? QStringLiteral("1 note") : QString::number(count) + QStringLiteral(" notes");
}

// A count that reaches the search window may have been cut off there, so it gets a plus sign.
QString QuickSwitcherView::textHitsCount(int count)
{
    QString text = QString::number(count);
    if (count >= VaultStore::searchResultWindow)
        text += QLatin1Char('+');
    return text + (count == 1 ? QStringLiteral(" note") : QStringLiteral(" notes"));
}

QString QuickSwitcherView::matchLabel(const QString &query, const SearchIndex::Result &result, const QString &body)
{
    return QuickSwitcherAnswers::matchLabel(query, result, body);
}
