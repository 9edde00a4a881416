#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace DateFormat {
class Formatter;
}

// The two formatters of the properties card, in "en_US_POSIX" and the time zone current when first
// used: date rows parse their text on every update, and opening an ICU formatter is costly.
namespace PropertyDateFormats {

// "yyyy-MM-dd"
const DateFormat::Formatter &date();
// "yyyy-MM-dd'T'HH:mm:ssXXXXX"
const DateFormat::Formatter &dateTime();

// The moment a date-time value names in any form a row takes for a date-time: "2024-01-02 10:30",
// "2024-01-02T10:30:15.5", "2024-01-02 10:30 +0100", "…Z". A value without a zone is a moment of
// the current time zone. Nothing for text that names no real moment.
std::optional<QDateTime> writtenMoment(const QString &text);

} // namespace PropertyDateFormats
