#pragma once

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

} // namespace PropertyDateFormats
