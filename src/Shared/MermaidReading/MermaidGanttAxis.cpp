/*
 * Supplies the time axis of a Gantt chart: which instants get a tick and how their labels read. A
 * written interval becomes a unit and step through tickInterval, and tickDates walks the calendar
 * with that or with a built-in list of steps. format then renders an instant through a "%"
 * pattern. The three functions share no changing state, and the calendar work is left to floored,
 * adding and parts.
 */
#include "Shared/MermaidReading/MermaidGantt.h"

#include "TovelCore/Support/Regex.h"

#include <array>
#include <limits>

std::optional<MermaidGantt::Tick> MermaidGantt::tickInterval(const QString &text)
{
    // The match is case-sensitive and covers the whole text. Milliseconds fit the pattern but have
    // no branch below, so they come out as absent.
    static const Regex pattern(QStringLiteral(R"(^(\d+)\s*(millisecond|second|minute|hour|day|week|month)s?$)"));
    const auto match = pattern.firstMatch(text);
    if (!match)
        return std::nullopt;
    bool ok = false;
    const qint64 number = match->captured(text, 1).toLongLong(&ok);
    // Rejects zero, which would never advance the axis, and digits too many for a 64-bit integer.
    if (!ok || number <= 0)
        return std::nullopt;
    const QString unit = match->captured(text, 2);
    if (unit == u"second")
        return Tick{CalendarUnit::second, number};
    if (unit == u"minute")
        return Tick{CalendarUnit::minute, number};
    if (unit == u"hour")
        return Tick{CalendarUnit::hour, number};
    if (unit == u"day")
        return Tick{CalendarUnit::day, number};
    if (unit == u"month")
        return Tick{CalendarUnit::month, number};
    // A week count whose day count passes a 64-bit integer is unreadable.
    if (unit == u"week" && number <= std::numeric_limits<qint64>::max() / 7)
        return Tick{CalendarUnit::day, number * 7};
    return std::nullopt;
}

QList<MermaidGantt::Instant> MermaidGantt::tickDates(Instant from, Instant to, std::optional<Tick> fixed, int maximum)
{
    // Ordered from finest to coarsest; tickDates takes the first entry that fits, so a new entry
    // has to keep this order.
    static const QList<Tick> automatic{
        {CalendarUnit::minute, 1}, {CalendarUnit::minute, 5}, {CalendarUnit::minute, 15}, {CalendarUnit::minute, 30},
        {CalendarUnit::hour, 1},   {CalendarUnit::hour, 3},   {CalendarUnit::hour, 6},    {CalendarUnit::hour, 12},
        {CalendarUnit::day, 1},    {CalendarUnit::day, 2},    {CalendarUnit::day, 7},     {CalendarUnit::day, 14},
        {CalendarUnit::month, 1},  {CalendarUnit::month, 3},  {CalendarUnit::month, 6},   {CalendarUnit::year, 1},
        {CalendarUnit::year, 5},   {CalendarUnit::year, 10},  {CalendarUnit::year, 50},
    };
    const QList<Tick> candidates = fixed ? QList<Tick>{*fixed} : automatic;
    for (const Tick &candidate : candidates) {
        QList<Instant> ticks;
        // Starting at the unit's own boundary gives round ticks. From 10:40 with a step of 3 hours
        // the walk goes 10:00 (before the range, so not kept), 13:00, 16:00. Only the unit is
        // aligned, not the step, so weekly ticks fall on the weekday of the first day.
        Instant t = floored(from, candidate.first);
        // The round limit bounds the work when a fine step meets a long range, such as minutes
        // over several years.
        for (int round = 0; t <= to && round < 400; ++round) {
            if (t >= from)
                ticks.append(t);
            const std::optional<Instant> next = adding(t, candidate.first, candidate.second);
            // Ends the walk when the calendar cannot take the step or the step does not move
            // forward.
            if (!next || *next <= t)
                break;
            t = *next;
        }
        if (ticks.size() <= maximum || fixed)
            return ticks.mid(0, 200);
    }
    // Even the coarsest step gives too many ticks, so just the two ends are marked.
    return {from, to};
}

QString MermaidGantt::format(Instant instant, const QString &pattern)
{
    static const std::array<const char *, 12> months{"January", "February", "March",     "April",   "May",      "June",
                                                     "July",    "August",   "September", "October", "November", "December"};
    static const std::array<const char *, 7> weekdays{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                      "Thursday", "Friday", "Saturday"};
    // An instant the calendar cannot place formats as all zeros.
    const DateParts p = parts(instant).value_or(DateParts{});
    // The clamp keeps the index within the table when the parts are all zeros; the names are then
    // January and Sunday.
    const QString month = QLatin1String(months[size_t(std::clamp(p.month, 1, 12) - 1)]);
    const QString weekday = QLatin1String(weekdays[size_t(std::clamp(p.weekday, 1, 7) - 1)]);
    const auto two = [](int value) { return QString::asprintf("%02d", value); };
    QString result;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != u'%') {
            result += pattern[i];
            continue;
        }
        // A lone "%" at the end of the pattern is dropped.
        if (++i >= pattern.size())
            break;
        switch (pattern[i].unicode()) {
        case u'Y': result += QString::number(p.year); break;
        case u'y': result += two(p.year % 100); break;
        case u'm': result += two(p.month); break;
        case u'd': result += two(p.day); break;
        case u'e': result += QString::number(p.day); break;
        case u'b': result += month.left(3); break;
        case u'B': result += month; break;
        case u'a': result += weekday.left(3); break;
        case u'A': result += weekday; break;
        case u'H': result += two(p.hour); break;
        // Maps 24-hour values onto 12 to 11: 0 gives 12, 12 gives 12 and 13 gives 1.
        case u'I': result += two((p.hour + 11) % 12 + 1); break;
        case u'p': result += p.hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"); break;
        case u'M': result += two(p.minute); break;
        case u'S': result += two(p.second); break;
        case u'j': result += QString::asprintf("%03d", p.dayOfYear); break;
        case u'%': result += u'%'; break;
        // An unknown token is kept as written, with its percent sign.
        default: result += u'%' + QString(pattern[i]); break;
        }
    }
    return result;
}
