#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <optional>

// The calendar that day arithmetic and date formatting follow: the civil calendar of a time zone.
// Adding days keeps the wall-clock time in that zone, so "one day before" midnight on 1 January is
// midnight on 31 December, whatever the offset or a daylight-saving change in between.
struct DateCalendar {
    QTimeZone timeZone = QTimeZone::systemTimeZone();

    // The user's calendar: the system time zone.
    static DateCalendar current() { return {}; }
    // `date` moved by `days` calendar days in this calendar's zone; absent when that is no valid date.
    std::optional<QDateTime> addingDays(const QDateTime &date, int days) const;

    friend bool operator==(const DateCalendar &, const DateCalendar &) = default;
};

// Dates written and read with Unicode (ICU) date patterns such as "EEEE, MMMM d" or "yyyy-MM-dd",
// through ICU's own formatter, so that patterns mean what users of other platforms expect.
// Locales are ICU locale ids ("en_US", "de_DE", "en_US_POSIX").
namespace DateFormat {

// One compiled pattern for writing many dates; opening an ICU formatter costs far more than
// using it.
class Formatter {
public:
    Formatter(const QString &pattern, const QTimeZone &timeZone, const QString &locale);
    ~Formatter();
    Formatter(const Formatter &) = delete;
    Formatter &operator=(const Formatter &) = delete;
    // Empty text when ICU rejected the pattern.
    QString format(const QDateTime &date) const;
    // The moment `text` names when read strictly with the pattern: the whole text must be
    // consumed. Absent when it does not parse (or the pattern is unusable).
    std::optional<QDateTime> parse(const QString &text) const;

private:
    void *m_format = nullptr;
};

// The user's locale as an ICU id: the application's default QLocale ("C" is "en_US_POSIX").
QString currentLocale();

// `date` written with `pattern` in `timeZone` and `locale`. A pattern ICU rejects gives empty text.
QString format(const QDateTime &date, const QString &pattern, const QTimeZone &timeZone,
               const QString &locale = currentLocale());

// `date` in the locale's full date style (weekday, day, month name, year), without a time.
QString fullDate(const QDateTime &date, const QTimeZone &timeZone, const QString &locale = currentLocale());

// The moment `text` names when read strictly with `pattern`: the whole text must be consumed.
// Absent when it does not parse (or the pattern is unusable).
std::optional<QDateTime> parse(const QString &text, const QString &pattern, const QTimeZone &timeZone,
                               const QString &locale = currentLocale());

} // namespace DateFormat
