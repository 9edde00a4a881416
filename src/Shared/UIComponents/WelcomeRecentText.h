#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <unicode/calendar.h>
#include <unicode/locid.h>

// The two texts a list of recently opened folders shows beside a name: where the item lies, with
// the home folder as a tilde, and a short date relative to now.
namespace WelcomeRecentText {

// The user's home folder from the user database, which stays right when the process runs with a
// different HOME; QDir::homePath() when the database has none. Read once.
const QString &realHome();

// The folder that holds `url`, with `home` written as "~". Works on the path text as given.
QString folder(const QUrl &url, const QString &home);

// "Today", "Yesterday", a weekday within the last week, else day and short month (with the year
// outside now's year), in `locale` and on `calendar`. The words for today and yesterday name the
// real present day, whatever `now` is.
QString relativeDate(const QDateTime &date, const QDateTime &now, const icu::Calendar &calendar,
                     const icu::Locale &locale);

} // namespace WelcomeRecentText
