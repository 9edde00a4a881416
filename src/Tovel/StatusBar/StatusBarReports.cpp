/*
 * Turns the loosely typed maps the editor sends into optional values, and numbers into the texts
 * the bar shows. The readers share two strict helpers that look at a value's stored type before
 * converting it, so a missing key and a wrong type both come out as nullopt. The text functions
 * hold no state, and those that count use the singular for exactly 1.
 */
#include "Tovel/StatusBar/StatusBarReports.h"

#include <algorithm>
#include <limits>

namespace StatusBarReports {

namespace {

std::optional<QString> stringAt(const QVariantMap &userInfo, const QString &key)
{
    const QVariant value = userInfo.value(key);
    // A missing key gives an invalid QVariant, so absence and a wrong type leave by the same exit.
    // Without the type check toString() would turn the number 5 into "5".
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

// Whole numbers only: a boolean, a fraction or a numeric text is not a count.
std::optional<qint64> integerAt(const QVariantMap &userInfo, const QString &key)
{
    const QVariant value = userInfo.value(key);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toLongLong();
    case QMetaType::ULongLong: {
        bool ok = false;
        const qint64 number = value.toLongLong(&ok);
        return ok ? std::optional<qint64>(number) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

int clampedToInt(qint64 value)
{
    // Clamped before narrowing: 3,000,000,000 becomes 2,147,483,647 instead of wrapping to a
    // negative number.
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

std::optional<BlockFormat> blockFormat(const QVariantMap &userInfo)
{
    const std::optional<QString> raw = stringAt(userInfo, QStringLiteral("format"));
    return raw ? BlockFormat::fromRawValue(*raw) : std::nullopt;
}

std::optional<QString> readabilitySummary(const QVariantMap &userInfo)
{
    return stringAt(userInfo, QStringLiteral("summary"));
}

std::optional<QString> vimMode(const QVariantMap &userInfo)
{
    return stringAt(userInfo, QStringLiteral("label"));
}

std::optional<SelectionCount> selection(const QVariantMap &userInfo)
{
    const std::optional<qint64> words = integerAt(userInfo, QStringLiteral("words"));
    const std::optional<qint64> characters = integerAt(userInfo, QStringLiteral("characters"));
    // Both counts have to be valid: a map with 12 words and no characters gives nothing rather
    // than a half-filled selection.
    if (!words || !characters)
        return std::nullopt;
    return SelectionCount{clampedToInt(*words), clampedToInt(*characters)};
}

} // namespace StatusBarReports

namespace StatusBarText {

QString noteCount(qsizetype notes)
{
    return notes == 1 ? QStringLiteral("1 note") : QStringLiteral("%1 notes").arg(notes);
}

QString words(int words)
{
    return words == 1 ? QStringLiteral("1 word") : QStringLiteral("%1 words").arg(words);
}

QString characters(qsizetype characters)
{
    return characters == 1 ? QStringLiteral("1 character") : QStringLiteral("%1 characters").arg(characters);
}

QString readingSpeedHelp(qint64 wordsPerMinute)
{
    return QStringLiteral("At %1 words a minute. Change the speed in Settings > Writing.").arg(wordsPerMinute);
}

QString tagRenameNotice(int notes)
{
    return notes == 1 ? QStringLiteral("renamed in 1 note") : QStringLiteral("renamed in %1 notes").arg(notes);
}

} // namespace StatusBarText
