/*
 * Does the date work behind Gantt charts, with instants held as milliseconds since 1970 in UTC.
 * Splitting, adding and flooring go through a private ICU calendar, and written dates go through
 * ICU formatters owned by a DateParser. Exclusions are collected by Excludes and turned into a
 * DayFilter, which answers from plain integer arithmetic so that a Span can walk over thousands of
 * days cheaply. Failures come back as an absent value or as the unchanged instant, not as an
 * error.
 */
#include "Shared/MermaidReading/MermaidGanttDates.h"

#include "Shared/MermaidReading/MermaidNumber.h"
#include "TovelCore/Support/Regex.h"

#include <QStringList>
#include <cmath>
#include <limits>
#include <unicode/ucal.h>
#include <unicode/udat.h>

namespace {

using MermaidGantt::CalendarUnit;
using MermaidGantt::Instant;

constexpr double dayMs = 86400000.0;
// The span of instants the calendar can place (about 5.8 million years either way).
constexpr double calendarLimit = 1.8e17;

const UChar *utc()
{
    return u"UTC";
}

// One private copy of the shared calendar for one operation: calendars are not shared between
// threads.
class Calendar {
public:
    // The shared calendar is opened once, on first use, and is only ever cloned. If opening or
    // cloning fails the handle stays null, which setInstant reports as false.
    Calendar()
    {
        static const UCalendar *shared = [] {
            UErrorCode status = U_ZERO_ERROR;
            UCalendar *calendar = ucal_open(utc(), -1, "en_US_POSIX", UCAL_GREGORIAN, &status);
            return U_FAILURE(status) ? nullptr : calendar;
        }();
        UErrorCode status = U_ZERO_ERROR;
        if (shared)
            m_calendar = ucal_clone(shared, &status);
        if (U_FAILURE(status))
            m_calendar = nullptr;
    }
    ~Calendar()
    {
        if (m_calendar)
            ucal_close(m_calendar);
    }
    Calendar(const Calendar &) = delete;
    Calendar &operator=(const Calendar &) = delete;

    UCalendar *get() const { return m_calendar; }

    // Has to succeed before get, field or instant is used: it is the one place that checks for a
    // null handle.
    bool setInstant(Instant instant) const
    {
        // Past its span the calendar would quietly clamp the instant to its last date.
        if (!m_calendar || !std::isfinite(instant) || std::abs(instant) > calendarLimit)
            return false;
        UErrorCode status = U_ZERO_ERROR;
        ucal_setMillis(m_calendar, instant, &status);
        return U_SUCCESS(status);
    }
    std::optional<Instant> instant() const
    {
        UErrorCode status = U_ZERO_ERROR;
        const UDate value = ucal_getMillis(m_calendar, &status);
        return U_SUCCESS(status) ? std::optional<Instant>(value) : std::nullopt;
    }
    // Clears ok on failure but never sets it, so a caller can start with true, read several fields
    // and check once.
    int field(UCalendarDateFields which, bool &ok) const
    {
        UErrorCode status = U_ZERO_ERROR;
        const int value = ucal_get(m_calendar, which, &status);
        ok = ok && U_SUCCESS(status);
        return value;
    }

private:
    UCalendar *m_calendar = nullptr;
};

UCalendarDateFields field(CalendarUnit unit)
{
    switch (unit) {
    case CalendarUnit::year:
        return UCAL_YEAR;
    case CalendarUnit::month:
        return UCAL_MONTH;
    case CalendarUnit::day:
        return UCAL_DATE;
    case CalendarUnit::hour:
        return UCAL_HOUR_OF_DAY;
    case CalendarUnit::minute:
        return UCAL_MINUTE;
    case CalendarUnit::second:
        break;
    }
    return UCAL_SECOND;
}

// Rounds toward negative infinity, where C++ division rounds toward zero. For -1 and 7 the
// quotient is 0 with a remainder, and the signs differ, so the result is -1. Days before the
// starting point of a cycle need this to land in the cycle before.
qint64 floorDivide(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// The calendar's year (of its era), month and day of a day number since 1970-01-01: Gregorian
// from 15 October 1582, Julian before, as the calendar switches.
void civilDate(qint64 days, int &year, int &month, int &day)
{
    constexpr qint64 gregorianStart = -141427;
    qint64 y;
    if (days >= gregorianStart) {
        // Counts from 1 March of year 0 in cycles of 400 years (146097 days). Years that begin in
        // March put the leap day last, so month lengths follow one formula. Day 0 gives era 4,
        // year 369 of the era and day 306 of that year, hence month 1, day 1 and, with the added
        // year for January and February, 1970.
        const qint64 z = days + 719468;
        const qint64 era = floorDivide(z, 146097);
        const qint64 doe = z - era * 146097;
        const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
        const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
        const qint64 mp = (5 * doy + 2) / 153;
        day = int(doy - (153 * mp + 2) / 5 + 1);
        month = int(mp < 10 ? mp + 3 : mp - 9);
        y = yoe + era * 400 + (month <= 2 ? 1 : 0);
    } else {
        // The same March-based scheme with the Julian rule of a leap year every four years, 1461
        // days. Day -141428, the last before the switch, gives 4 October 1582.
        const qint64 c = days + 2440588 + 32082;
        const qint64 d = floorDivide(4 * c + 3, 1461);
        const qint64 e = c - floorDivide(1461 * d, 4);
        const qint64 m = floorDivide(5 * e + 2, 153);
        day = int(e - floorDivide(153 * m + 2, 5) + 1);
        month = int(m + 3 - 12 * floorDivide(m, 10));
        y = d - 4800 + floorDivide(m, 10);
    }
    // Years before 1 count back from 1 in the era before.
    year = int(y > 0 ? y : 1 - y);
}

// The excluded days in a form the day walk asks cheaply: a weekday mask and the excluded dates
// as numbers. The answers are the calendar's: weekdays and dates follow from the day number
// (1970-01-01 was a Thursday), and a date written in any form other than the calendar's own
// rendering never matches.
class DayFilter {
public:
    explicit DayFilter(const MermaidGantt::Excludes &excludes)
    {
        // Weekday n, from 1 for Sunday to 7 for Saturday, sets bit n. The range check keeps the
        // shift within the mask.
        for (int weekday : excludes.weekdays)
            if (weekday >= 1 && weekday <= 7)
                m_weekdays |= 1u << weekday;
        for (const QString &date : excludes.dates) {
            const QStringList parts = date.split(u'-');
            if (parts.size() != 3)
                continue;
            bool ok[3] = {false, false, false};
            const int year = parts[0].toInt(&ok[0]);
            const int month = parts[1].toInt(&ok[1]);
            const int day = parts[2].toInt(&ok[2]);
            // Writing the numbers back out and comparing rejects other spellings: "2024-1-5" would
            // be "2024-01-05" and so is not stored.
            if (ok[0] && ok[1] && ok[2] && QString::asprintf("%04d-%02d-%02d", year, month, day) == date)
                m_dates.insert(key(year, month, day));
        }
        m_empty = excludes.isEmpty();
    }

    bool excludes(Instant instant) const
    {
        if (m_empty || !std::isfinite(instant) || std::abs(instant) > calendarLimit)
            return false;
        // Floor, not truncation, puts an instant just before 1970 into day -1 instead of day 0.
        const qint64 days = qint64(std::floor(instant / dayMs));
        // Day 0 gives 4 + 1 = 5, Thursday when Sunday is 1. The second modulo brings negative
        // remainders back into 0 to 6.
        const int weekday = int(((days + 4) % 7 + 7) % 7) + 1;
        if (m_weekdays & (1u << weekday))
            return true;
        if (m_dates.isEmpty())
            return false;
        int year, month, day;
        civilDate(days, year, month, day);
        return m_dates.contains(key(year, month, day));
    }

private:
    // Packs a date into one number, so 2024-01-05 becomes 20240105. Storing and looking up must
    // both use it.
    static qint64 key(qint64 year, qint64 month, qint64 day) { return (year * 100 + month) * 100 + day; }

    unsigned m_weekdays = 0;
    QSet<qint64> m_dates;
    bool m_empty = true;
};

} // namespace

std::optional<MermaidGantt::DateParts> MermaidGantt::parts(Instant instant)
{
    const Calendar calendar;
    if (!calendar.setInstant(instant))
        return std::nullopt;
    bool ok = true;
    DateParts p;
    p.year = calendar.field(UCAL_YEAR, ok);
    // ICU counts months from 0, while DateParts counts from 1.
    p.month = calendar.field(UCAL_MONTH, ok) + 1;
    p.day = calendar.field(UCAL_DATE, ok);
    p.hour = calendar.field(UCAL_HOUR_OF_DAY, ok);
    p.minute = calendar.field(UCAL_MINUTE, ok);
    p.second = calendar.field(UCAL_SECOND, ok);
    p.weekday = calendar.field(UCAL_DAY_OF_WEEK, ok);
    p.dayOfYear = calendar.field(UCAL_DAY_OF_YEAR, ok);
    return ok ? std::optional<DateParts>(p) : std::nullopt;
}

std::optional<Instant> MermaidGantt::adding(Instant instant, CalendarUnit unit, qint64 amount)
{
    // ucal_add takes a 32-bit amount, so a larger one is refused instead of being cut to a
    // different number.
    if (amount < std::numeric_limits<int32_t>::min() || amount > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    const Calendar calendar;
    if (!calendar.setInstant(instant))
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // The calendar handles uneven lengths: a month added to 31 January gives the last day of
    // February.
    ucal_add(calendar.get(), field(unit), int32_t(amount), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    return calendar.instant();
}

// Reads the fields, clears the calendar and sets back only those down to the unit, so the smaller
// ones, milliseconds included, fall to their lowest value. 14:37:20 floored to the hour is
// 14:00:00. An instant the calendar cannot place is returned unchanged.
Instant MermaidGantt::floored(Instant instant, CalendarUnit unit)
{
    const Calendar calendar;
    if (!calendar.setInstant(instant))
        return instant;
    bool ok = true;
    const int era = calendar.field(UCAL_ERA, ok);
    const int values[] = {calendar.field(UCAL_YEAR, ok), calendar.field(UCAL_MONTH, ok), calendar.field(UCAL_DATE, ok),
                          calendar.field(UCAL_HOUR_OF_DAY, ok), calendar.field(UCAL_MINUTE, ok),
                          calendar.field(UCAL_SECOND, ok)};
    if (!ok)
        return instant;
    const UCalendarDateFields fields[] = {UCAL_YEAR, UCAL_MONTH, UCAL_DATE, UCAL_HOUR_OF_DAY, UCAL_MINUTE, UCAL_SECOND};
    // Relies on CalendarUnit running from year to second in the same order as the fields array.
    const int kept = int(unit) + 1;
    ucal_clear(calendar.get());
    // Clearing also removes the era, and the year counts within its era. Without this a year
    // before 1 would come back as one after it.
    ucal_set(calendar.get(), UCAL_ERA, era);
    for (int i = 0; i < kept; ++i)
        ucal_set(calendar.get(), fields[i], values[i]);
    return calendar.instant().value_or(instant);
}

// Takes words separated by commas or blanks and adds them to what earlier calls gathered. Weekday
// names are matched in any case and numbered from 1 for Sunday. Other words are kept as dates
// without a check; DayFilter later ignores those that are not in its form.
void MermaidGantt::Excludes::add(const QString &text)
{
    static const QStringList names{QStringLiteral("sunday"),   QStringLiteral("monday"), QStringLiteral("tuesday"),
                                   QStringLiteral("wednesday"), QStringLiteral("thursday"), QStringLiteral("friday"),
                                   QStringLiteral("saturday")};
    QString separated = text;
    separated.replace(u',', u' ');
    for (const QString &piece : separated.split(u' ', Qt::SkipEmptyParts)) {
        const QString lower = piece.toLower();
        if (lower == u"weekends") {
            weekdays.insert(7);
            weekdays.insert(1);
        } else if (const qsizetype day = names.indexOf(lower); day >= 0) {
            weekdays.insert(int(day) + 1);
        } else {
            dates.insert(piece);
        }
    }
}

// Builds a filter for a single question. For many days, build one DayFilter and keep it, as
// Span::added does.
bool MermaidGantt::Excludes::excludes(Instant instant) const
{
    return DayFilter(*this).excludes(instant);
}

// Owns the ICU formatters and closes them when the parser goes away.
struct MermaidGantt::DateParser::Formatters {
    std::vector<UDateFormat *> formats;

    ~Formatters()
    {
        for (UDateFormat *format : formats)
            udat_close(format);
    }
};

MermaidGantt::DateParser::DateParser(const QString &format) : m_formatters(std::make_unique<Formatters>())
{
    // The scale is the number of seconds in one unit of the written number: "X" is seconds, "x"
    // milliseconds.
    if (format == u"X")
        epochScale = 1;
    else if (format == u"x")
        epochScale = 0.001;
    // The diagram's own format comes first, so it decides when a text would also fit one of the
    // fixed ISO forms.
    const QString patterns[] = {convert(format), QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"), QStringLiteral("yyyy-MM-dd HH:mm"),
                                QStringLiteral("yyyy-MM-dd")};
    for (const QString &pattern : patterns) {
        UErrorCode status = U_ZERO_ERROR;
        UDateFormat *formatter = udat_open(UDAT_PATTERN, UDAT_PATTERN, "en_US_POSIX", utc(), -1,
                                           reinterpret_cast<const UChar *>(pattern.utf16()), int32_t(pattern.size()), &status);
        if (U_FAILURE(status)) {
            // A format the formatter cannot take (an unbalanced quote) reads nothing.
            if (formatter)
                udat_close(formatter);
            continue;
        }
        // A strict formatter refuses dates that do not exist, such as 31 February, instead of
        // rolling them into the next month.
        udat_setLenient(formatter, false);
        m_formatters->formats.push_back(formatter);
    }
}

// Defaulted here rather than in the class because destroying the owned Formatters needs its full
// definition. A parser that has been moved from must not read dates, as its formatters are gone.
MermaidGantt::DateParser::~DateParser() = default;
MermaidGantt::DateParser::DateParser(DateParser &&) noexcept = default;
MermaidGantt::DateParser &MermaidGantt::DateParser::operator=(DateParser &&) noexcept = default;

// Rewrites the diagram's tokens as an ICU pattern, so "DD/MM/YYYY" becomes "dd/MM/yyyy". The case
// change matters: in ICU "D" is the day of the year and "Y" the year of the week.
QString MermaidGantt::DateParser::convert(const QString &format)
{
    // The first match wins, so a longer token must stand before its own prefix, as "MMMM" does
    // before "MM".
    static const std::pair<const char16_t *, const char16_t *> tokens[] = {
        {u"YYYY", u"yyyy"}, {u"YY", u"yy"}, {u"MMMM", u"MMMM"}, {u"MMM", u"MMM"}, {u"MM", u"MM"},
        {u"M", u"M"},       {u"DD", u"dd"}, {u"D", u"d"},       {u"HH", u"HH"},   {u"H", u"H"},
        {u"hh", u"hh"},     {u"h", u"h"},   {u"mm", u"mm"},     {u"m", u"m"},     {u"ss", u"ss"},
        {u"s", u"s"},       {u"SSS", u"SSS"}, {u"A", u"a"},     {u"a", u"a"},
    };
    QString pattern;
    qsizetype i = 0;
    while (i < format.size()) {
        const QStringView rest = QStringView(format).mid(i);
        bool matched = false;
        for (const auto &[token, replacement] : tokens) {
            if (rest.startsWith(QStringView(token))) {
                pattern += QStringView(replacement);
                i += QStringView(token).size();
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        const QChar c = format[i++];
        // Quotes letters that are no token, so the "T" between date and time is read literally and
        // not as an ICU field.
        if (c.isLetter())
            pattern += u'\'' + QString(c) + u'\'';
        else
            pattern += c;
    }
    return pattern;
}

std::optional<Instant> MermaidGantt::DateParser::date(const QString &text) const
{
    if (epochScale) {
        // A text that is not a number still goes on to the date formats below.
        if (const auto number = MermaidNumber::decimal(text))
            return *number * *epochScale * 1000;
    }
    for (UDateFormat *format : m_formatters->formats) {
        UErrorCode status = U_ZERO_ERROR;
        int32_t position = 0;
        const UDate date =
            udat_parse(format, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()), &position, &status);
        // Parsing may stop early and still succeed, so the whole text must be used up. This keeps
        // the date-only pattern from accepting "2024-01-05 10:00" and losing its time.
        if (U_SUCCESS(status) && position == text.size())
            return date;
    }
    return std::nullopt;
}

std::optional<MermaidGantt::Span> MermaidGantt::Span::read(const QString &text)
{
    // Case matters here: "m" is minutes and "M" is months. Signs do not match, so a span is never
    // negative.
    static const Regex pattern(QStringLiteral(R"(^(\d+(?:\.\d+)?)\s*(ms|s|m|h|d|w|M|y)$)"));
    const auto match = pattern.firstMatch(text);
    if (!match)
        return std::nullopt;
    const auto value = MermaidNumber::decimal(match->captured(text, 1));
    if (!value)
        return std::nullopt;
    // The cap bounds how far a single span can push the schedule.
    return Span{std::min(*value, 100000.0), match->captured(text, 2)};
}

// Only days and weeks step around excluded days; the smaller units, months and years run straight
// through them.
Instant MermaidGantt::Span::added(Instant start, const Excludes &excludes) const
{
    const auto days = [&](double count) {
        if (excludes.isEmpty())
            return start + count * dayMs;
        const DayFilter filter(excludes);
        Instant current = start;
        double remaining = count;
        // Each step moves the time on, but only a day that is not excluded uses up the count. Two
        // days from a Friday with weekends excluded count Friday, pass Saturday and Sunday, count
        // Monday and end on Tuesday. The step limit ends the walk when all weekdays are excluded
        // and the count would never fall.
        for (int steps = 0; remaining > 0 && steps < 20000; ++steps) {
            const double step = std::min(remaining, 1.0);
            if (!filter.excludes(current))
                remaining -= step;
            current += step * dayMs;
        }
        return current;
    };
    if (unit == u"ms")
        return start + value;
    if (unit == u"s")
        return start + value * 1000;
    if (unit == u"m")
        return start + value * 60000;
    if (unit == u"h")
        return start + value * 3600000;
    if (unit == u"M")
        return adding(start, CalendarUnit::month, qint64(value)).value_or(start);
    if (unit == u"y")
        return adding(start, CalendarUnit::year, qint64(value)).value_or(start);
    if (unit == u"w")
        return days(value * 7);
    return days(value);
}
