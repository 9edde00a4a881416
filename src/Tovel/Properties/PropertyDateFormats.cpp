#include "Tovel/Properties/PropertyDateFormats.h"

#include "TovelCore/Daily/DateFormat.h"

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

} // namespace PropertyDateFormats
