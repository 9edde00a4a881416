/*
 * Formats and parses dates through ICU's C interface and moves dates by calendar days in a time
 * zone. Text output runs through two helpers: open turns styles or a pattern into an ICU handle,
 * and write turns a handle and a moment into text. A Formatter holds one handle for its whole
 * life, while the free functions open one for a single call. A failed open leaves a null handle,
 * which later shows as empty text or an absent date.
 */
#include "TovelCore/Daily/DateFormat.h"

#include <QLocale>

#include <unicode/udat.h>
#include <unicode/utypes.h>

#include <memory>

std::optional<QDateTime> DateCalendar::addingDays(const QDateTime &date, int days) const
{
    // The zone conversion comes first because addDays keeps the wall-clock time of the zone the
    // value is in. In New York, 17:00 UTC on 9 March 2024 is 12:00 local; one day later 12:00
    // local is 16:00 UTC, not 17:00.
    const QDateTime moved = date.toTimeZone(timeZone).addDays(days);
    if (!moved.isValid())
        return std::nullopt;
    return moved.toUTC();
}

namespace DateFormat {

namespace {

struct FormatCloser {
    void operator()(UDateFormat *format) const { udat_close(format); }
};
using FormatPointer = std::unique_ptr<UDateFormat, FormatCloser>;

// The result points into the string's own buffer, so the string must outlive its use and stay
// unmodified.
const UChar *utf16(const QString &text)
{
    return reinterpret_cast<const UChar *>(text.utf16());
}

QString zoneId(const QTimeZone &timeZone)
{
    if (!timeZone.isValid())
        return QStringLiteral("UTC");
    return QString::fromLatin1(timeZone.id());
}

FormatPointer open(UDateFormatStyle timeStyle, UDateFormatStyle dateStyle, const QString &pattern,
                   const QTimeZone &timeZone, const QString &locale)
{
    // Named locals keep the zone and locale buffers alive while udat_open reads them.
    const QString zone = zoneId(timeZone);
    const QByteArray localeId = locale.toLatin1();
    UErrorCode status = U_ZERO_ERROR;
    const bool patterned = timeStyle == UDAT_PATTERN;
    UDateFormat *format = udat_open(timeStyle, dateStyle, localeId.constData(), utf16(zone), int32_t(zone.size()),
                                    patterned ? utf16(pattern) : nullptr, patterned ? int32_t(pattern.size()) : 0,
                                    &status);
    // U_FAILURE ignores ICU's warnings, so a locale that merely fell back to a broader one still
    // gives a usable handle.
    if (U_FAILURE(status)) {
        if (format)
            udat_close(format);
        return nullptr;
    }
    return FormatPointer(format);
}

QString write(UDateFormat *format, const QDateTime &date)
{
    const UDate moment = UDate(date.toMSecsSinceEpoch());
    UErrorCode status = U_ZERO_ERROR;
    // This first call has no buffer and only measures: ICU returns the needed length and reports
    // an overflow, which is therefore expected here. "2024-03-09" gives 10.
    int32_t length = udat_format(format, moment, nullptr, 0, nullptr, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return {};
    QString result(length, Qt::Uninitialized);
    // ICU functions do nothing when entered with a failure code, so the overflow must be cleared
    // before the second call.
    status = U_ZERO_ERROR;
    udat_format(format, moment, reinterpret_cast<UChar *>(result.data()), length, nullptr, &status);
    if (U_FAILURE(status))
        return {};
    return result;
}

} // namespace

// Ownership leaves the smart pointer here; from now on the destructor is what closes the handle.
Formatter::Formatter(const QString &pattern, const QTimeZone &timeZone, const QString &locale)
    : m_format(open(UDAT_PATTERN, UDAT_PATTERN, pattern, timeZone, locale).release())
{
}

Formatter::~Formatter()
{
    if (m_format)
        udat_close(static_cast<UDateFormat *>(m_format));
}

QString Formatter::format(const QDateTime &date) const
{
    return m_format ? write(static_cast<UDateFormat *>(m_format), date) : QString();
}

std::optional<QDateTime> Formatter::parse(const QString &text) const
{
    if (!m_format || text.isEmpty())
        return std::nullopt;
    auto *format = static_cast<UDateFormat *>(m_format);
    // A lenient parse would roll 30 February over into March instead of rejecting it.
    udat_setLenient(format, false);
    UErrorCode status = U_ZERO_ERROR;
    int32_t position = 0;
    const UDate moment = udat_parse(format, utf16(text), int32_t(text.size()), &position, &status);
    // ICU accepts a matching prefix and reports where it stopped. With "yyyy-MM-dd", "2024-03-09x"
    // stops at 10 of 11 and is refused.
    if (U_FAILURE(status) || position != text.size())
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(moment), Qt::UTC);
}

QString currentLocale()
{
    const QLocale locale;
    if (locale.language() == QLocale::C)
        return QStringLiteral("en_US_POSIX");
    return locale.name();
}

QString format(const QDateTime &date, const QString &pattern, const QTimeZone &timeZone, const QString &locale)
{
    return Formatter(pattern, timeZone, locale).format(date);
}

QString fullDate(const QDateTime &date, const QTimeZone &timeZone, const QString &locale)
{
    // With no pattern style requested, open ignores the empty pattern.
    const FormatPointer formatter = open(UDAT_NONE, UDAT_FULL, QString(), timeZone, locale);
    return formatter ? write(formatter.get(), date) : QString();
}

std::optional<QDateTime> parse(const QString &text, const QString &pattern, const QTimeZone &timeZone,
                               const QString &locale)
{
    return Formatter(pattern, timeZone, locale).parse(text);
}

} // namespace DateFormat
