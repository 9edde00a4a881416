/*
 * Builds the location and date texts for recent items. folder() works on path strings alone and
 * does not touch the disk. relativeDate() makes a working ICU calendar, compares the date with now
 * by calendar day, then formats it either with ICU's relative words or from a skeleton chosen by
 * distance. The calendar helpers overwrite the time of the calendar they are given, so each sets
 * it first and none relies on what an earlier one left.
 */
#include "Shared/UIComponents/WelcomeRecentText.h"

#include <QDir>

#include <memory>
#include <optional>
#include <pwd.h>
#include <unicode/calendar.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/udisplaycontext.h>
#include <unistd.h>

namespace WelcomeRecentText {

namespace {

QString toQString(const icu::UnicodeString &text)
{
    // The length is passed because the ICU buffer need not end in a null; QString copies the text.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

UDate toUDate(const QDateTime &date)
{
    // Both sides count milliseconds since the Unix epoch, so no scaling is needed.
    return UDate(date.toMSecsSinceEpoch());
}

// Absent when the calendar cannot place the date.
std::optional<std::pair<int32_t, int32_t>> yearAndDay(icu::Calendar &calendar, UDate date)
{
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(date, status);
    // The extended year runs on across eras, so together with the day of the year it identifies
    // one day.
    const int32_t year = calendar.get(UCAL_EXTENDED_YEAR, status);
    const int32_t day = calendar.get(UCAL_DAY_OF_YEAR, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return std::pair{year, day};
}

std::optional<UDate> addDays(icu::Calendar &calendar, UDate date, int days)
{
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(date, status);
    // Adds calendar days, not blocks of 24 hours, so a change to or from summer time does not
    // shift the result to another day.
    calendar.add(UCAL_DATE, days, status);
    const UDate moved = calendar.getTime(status);
    return U_SUCCESS(status) ? std::optional(moved) : std::nullopt;
}

std::optional<UDate> startOfDay(icu::Calendar &calendar, UDate date)
{
    // ICU calls do nothing once the status holds a failure, so one check at the end covers the
    // chain.
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(date, status);
    calendar.set(UCAL_HOUR_OF_DAY, 0);
    calendar.set(UCAL_MINUTE, 0);
    calendar.set(UCAL_SECOND, 0);
    calendar.set(UCAL_MILLISECOND, 0);
    const UDate start = calendar.getTime(status);
    return U_SUCCESS(status) ? std::optional(start) : std::nullopt;
}

QString format(icu::DateFormat &formatter, UDate date)
{
    icu::UnicodeString text;
    formatter.format(date, text);
    return toQString(text);
}

QString formatTemplate(const char *skeleton, const icu::Calendar &calendar, const icu::Locale &locale, UDate date)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    const icu::UnicodeString skeletonText = icu::UnicodeString::fromUTF8(skeleton);
    // A skeleton only names the fields; the locale decides order and punctuation, so "dMMM" gives
    // "Mar 5" in US English and "5 Mar" in British English. Without a generator the skeleton
    // itself serves as the pattern.
    icu::UnicodeString pattern = U_SUCCESS(status) ? generator->getBestPattern(skeletonText, status) : skeletonText;
    // Cleared because a failure left from the generator would make the formatter fail too.
    status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(pattern, locale, status);
    if (U_FAILURE(status))
        return QString();
    // Brings the caller's time zone along; the formatter would otherwise use the default one.
    formatter.setCalendar(calendar);
    return format(formatter, date);
}

} // namespace

const QString &realHome()
{
    static const QString home = [] {
        const passwd *entry = getpwuid(getuid());
        // A missing entry or an empty directory field falls back to Qt's answer.
        if (entry && entry->pw_dir && *entry->pw_dir)
            return QString::fromLocal8Bit(entry->pw_dir);
        return QDir::homePath();
    }();
    return home;
}

QString folder(const QUrl &url, const QString &home)
{
    QString path = url.path();
    // A folder URL may end in a slash: "/home/ana/Projects/demo/" must give the parent
    // "/home/ana/Projects", which with the home "/home/ana" becomes "~/Projects". The root "/" is
    // kept.
    if (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(u'/');
    // An item directly under the root, such as "/demo", has its only slash at 0 and gives "/"; a
    // path without a slash gives an empty text.
    const QString parent = slash > 0 ? path.left(slash) : (slash == 0 ? QStringLiteral("/") : QString());

    QString h = home;
    if (h.endsWith(u'/'))
        h.chop(1);
    // A home of "/" is empty by now, and nothing is shortened then; otherwise each absolute path
    // would gain a tilde.
    if (h.isEmpty())
        return parent;
    if (parent == h)
        return QStringLiteral("~");
    // The added slash keeps "/home/anabel" from matching the home "/home/ana".
    if (parent.startsWith(h + u'/'))
        return u'~' + parent.mid(h.size());
    return parent;
}

QString relativeDate(const QDateTime &date, const QDateTime &now, const icu::Calendar &calendar,
                     const icu::Locale &locale)
{
    UErrorCode status = U_ZERO_ERROR;
    // The calendar's own zone and kind, read in the given locale.
    icu::Locale calendarLocale(locale);
    calendarLocale.setKeywordValue("calendar", calendar.getType(), status);
    status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> cal(icu::Calendar::createInstance(calendar.getTimeZone(), calendarLocale, status));
    // If ICU cannot make the calendar for this locale, a copy of the caller's is used; the
    // caller's own is const and is not altered.
    if (U_FAILURE(status))
        cal.reset(calendar.clone());

    const UDate d = toUDate(date);
    const UDate n = toUDate(now);
    const auto day = yearAndDay(*cal, d);
    const auto today = yearAndDay(*cal, n);
    // If the step back fails this falls back to now, and the today test below wins.
    const UDate yesterdayMoment = addDays(*cal, n, -1).value_or(n);
    const auto yesterday = yearAndDay(*cal, yesterdayMoment);
    // The first test is needed because two absent values compare equal.
    const bool isToday = day && day == today;
    const bool isYesterday = day && day == yesterday;

    if (isToday || isYesterday) {
        std::unique_ptr<icu::DateFormat> relative(
            icu::DateFormat::createDateInstance(icu::DateFormat::kMediumRelative, locale));
        if (relative) {
            relative->setCalendar(*cal);
            status = U_ZERO_ERROR;
            relative->setContext(UDISPCTX_CAPITALIZATION_FOR_BEGINNING_OF_SENTENCE, status);
            // The relative words are chosen against the present moment, so that is what is formatted.
            const UDate present = icu::Calendar::getNow();
            // If now is a fixed past moment and the date lies one day before it, the real present
            // minus one day is formatted, which yields the word for yesterday.
            const UDate shown = addDays(*cal, present, isToday ? 0 : -1).value_or(d);
            return format(*relative, shown);
        }
    }

    const auto start = startOfDay(*cal, n);
    // With now on a Wednesday the range runs from the previous Thursday's midnight up to today's,
    // so no weekday name can mean the same day a week ago.
    const auto weekStart = start ? addDays(*cal, *start, -6) : std::nullopt;
    const char *skeleton = nullptr;
    if (start && weekStart && *weekStart <= d && d < *start)
        skeleton = "EEEE";
    else if (day && today && day->first == today->first)
        skeleton = "dMMM";
    else
        skeleton = "dMMMy";
    return formatTemplate(skeleton, *cal, locale, d);
}

} // namespace WelcomeRecentText
