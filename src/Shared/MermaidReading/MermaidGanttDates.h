#pragma once

#include <QSet>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <vector>

// The calendar arithmetic of gantt charts: everything in UTC on one Gregorian calendar.
namespace MermaidGantt {

// Milliseconds since 1970-01-01 00:00 UTC, as the calendar counts them (never rounded to an integer).
using Instant = double;

enum class CalendarUnit { year, month, day, hour, minute, second };

// The fields of an instant on the calendar; weekday 1 is Sunday.
struct DateParts {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 0;
    int dayOfYear = 0;
};

// Absent when the calendar cannot place the instant.
std::optional<DateParts> parts(Instant instant);
// The instant `amount` units later; absent when the calendar gives no date.
std::optional<Instant> adding(Instant instant, CalendarUnit unit, qint64 amount);
// The instant truncated to the start of its unit; the instant itself when the calendar cannot.
Instant floored(Instant instant, CalendarUnit unit);

// Days left out of day and week durations.
struct Excludes {
    // 1 = Sunday … 7 = Saturday.
    QSet<int> weekdays;
    // Days exactly as written, compared with "yyyy-mm-dd" renderings.
    QSet<QString> dates;

    // Adds the words of one "excludes" directive.
    void add(const QString &text);
    // Whether the instant's day is left out.
    bool excludes(Instant instant) const;
    bool isEmpty() const { return weekdays.isEmpty() && dates.isEmpty(); }

    friend bool operator==(const Excludes &, const Excludes &) = default;
};

// Reads the dates of a chart: its own format first, then three fixed ISO forms. Strict: the
// whole text must be read. Holds its date formatters, so it is moved, not copied.
class DateParser {
public:
    explicit DateParser(const QString &format);
    ~DateParser();
    DateParser(DateParser &&) noexcept;
    DateParser &operator=(DateParser &&) noexcept;

    // The chart's format tokens ("YYYY-MM-DD") as a date pattern ("yyyy-MM-dd").
    static QString convert(const QString &format);
    std::optional<Instant> date(const QString &text) const;

    // Seconds per unit when the format is a Unix timestamp ("X" seconds, "x" milliseconds).
    std::optional<double> epochScale;

private:
    struct Formatters;
    std::unique_ptr<Formatters> m_formatters;
};

// A duration such as "3d" or "1.5 h".
struct Span {
    // At most 100,000.
    double value = 0;
    // "ms", "s", "m", "h", "d", "w", "M" (months) or "y".
    QString unit;

    // The duration a text spells, or absent.
    static std::optional<Span> read(const QString &text);
    // The instant the duration after `start`, skipping excluded days in day and week durations.
    Instant added(Instant start, const Excludes &excludes) const;
};

} // namespace MermaidGantt
