#pragma once

#include "TovelCore/Daily/TemplateTokens.h"

#include <QLocale>
#include <QTimeZone>

// Sets the application's default locale for one test and puts the previous one back.
class LocaleScope {
public:
    explicit LocaleScope(const QLocale &locale) : m_previous(QLocale()) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(m_previous); }
    LocaleScope(const LocaleScope &) = delete;
    LocaleScope &operator=(const LocaleScope &) = delete;

private:
    QLocale m_previous;
};

inline QDateTime utc(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

// A template context at 09:30:05 UTC on 14 January 2025, for the note "Projects/Plan.md".
inline TemplateTokens::Context sampleContext()
{
    return TemplateTokens::Context{QStringLiteral("Plan"), utc(2025, 1, 14, 9, 30, 5), QStringLiteral("Projects"),
                                   QStringLiteral("Projects/Plan.md"), {}, DateCalendar{QTimeZone::utc()}};
}
