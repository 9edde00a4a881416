/*
 * Supplies two shared date formatters and reads hand-written date-times into moments. Each
 * formatter is built on first use and then returned by reference for the rest of the run. The
 * reader uses neither of them: it takes the parts from a regular expression, checks them, and then
 * chooses the time zone.
 */
#include "Tovel/Properties/PropertyDateFormats.h"

#include "TovelCore/Daily/DateFormat.h"
#include "TovelCore/Support/Regex.h"

#include <QTimeZone>

namespace PropertyDateFormats {

const DateFormat::Formatter &date()
{
    static const DateFormat::Formatter formatter(QStringLiteral("yyyy-MM-dd"), QTimeZone::systemTimeZone(),
                                                 QStringLiteral("en_US_POSIX"));
    return formatter;
}

const DateFormat::Formatter &dateTime()
{
    static const DateFormat::Formatter formatter(QStringLiteral("yyyy-MM-dd'T'HH:mm:ssXXXXX"), QTimeZone::systemTimeZone(),
                                                 QStringLiteral("en_US_POSIX"));
    return formatter;
}

std::optional<QDateTime> writtenMoment(const QString &text)
{
    // The forms the row kind accepts as a date-time; blanks around the value are the row's own.
    static const Regex form(QStringLiteral("^\\s*(\\d{4})-(\\d{2})-(\\d{2})[T ](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d+))?)?"
                                           "\\s*(Z|([+-])(\\d{2}):?(\\d{2}))?\\s*$"));
    const std::optional<Regex::Match> match = form.firstMatch(text);
    if (!match)
        return std::nullopt;
    // toInt() gives 0 for empty text, so missing seconds count as 0.
    auto number = [&](int group) { return match->captured(text, group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    // Milliseconds: the fraction's first three digits, padded.
    const int milliseconds = match->captured(text, 7).left(3).leftJustified(3, u'0').toInt();
    // The fraction "5" becomes 500 ms and "12345" becomes 123, cut rather than rounded.
    const QTime time(number(4), number(5), number(6), milliseconds);
    // The pattern only counts digits; this turns away values such as 2024-02-30 or 25:00.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QString zone = match->captured(text, 8);
    if (zone.isEmpty())
        return QDateTime(date, time, QTimeZone::systemTimeZone());
    if (zone == u"Z")
        return QDateTime(date, time, QTimeZone::utc());
    const int sign = match->captured(text, 9) == u"-" ? -1 : 1;
    const int offsetMinutes = number(10) * 60 + number(11);
    if (number(10) > 23 || number(11) > 59)
        return std::nullopt;
    // "+0530" gives 5 * 60 + 30 = 330 minutes, so 19800 seconds; "-0530" gives -19800.
    return QDateTime(date, time, QTimeZone(sign * offsetMinutes * 60));
}

} // namespace PropertyDateFormats
