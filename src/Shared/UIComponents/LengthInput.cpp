/*
 * Turns typed text into a length. The leading run of digits, separators and signs is split from
 * the suffix, the number is parsed, and the suffix decides the conversion, which goes through
 * typographic points. A step that cannot make sense of its part gives an empty optional, which
 * passes up through value() and points().
 */
#include "Shared/UIComponents/LengthInput.h"
#include "TovelCore/Support/DecimalText.h"
#include "TovelCore/Support/TextRules.h"

#include <cmath>

namespace {


constexpr char16_t minusSign = u'\u2212';

bool isNumeric(char32_t scalar)
{
    return (scalar >= U'0' && scalar <= U'9') || scalar == U'.' || scalar == U',' || scalar == U'+' || scalar == U'-'
        || scalar == U'\u2212';
}

} // namespace

std::optional<LengthUnit> LengthUnit::named(const QString &text)
{
    const QString wanted = TextRules::trimmedSpacesAndTabs(text).toLower();
    for (LengthUnit unit : allCases()) {
        if (unit.spellings().contains(wanted))
            return unit;
    }
    return std::nullopt;
}

double LengthUnit::points() const
{
    switch (m_case) {
    case point:
        return 1;
    case inch:
        return 72;
    case centimetre:
        return 72 / 2.54;
    case millimetre:
        return 72 / 25.4;
    case pica:
        return 12;
    }
    return 1;
}

// named() lowers the text it looks up, so a spelling with a capital letter here would never match.
QStringList LengthUnit::spellings() const
{
    switch (m_case) {
    case point:
        return {QStringLiteral("pt"), QStringLiteral("pts"), QStringLiteral("point"), QStringLiteral("points")};
    case inch:
        return {QStringLiteral("in"), QStringLiteral("inch"), QStringLiteral("inches"), QStringLiteral("\""),
                QString(QChar(0x201D)), QString(QChar(0x2033)), QStringLiteral("''")};
    case centimetre:
        return {QStringLiteral("cm"), QStringLiteral("centimetre"), QStringLiteral("centimetres"), QStringLiteral("centimeter"),
                QStringLiteral("centimeters")};
    case millimetre:
        return {QStringLiteral("mm"), QStringLiteral("millimetre"), QStringLiteral("millimetres"), QStringLiteral("millimeter"),
                QStringLiteral("millimeters")};
    case pica:
        return {QStringLiteral("pi"), QStringLiteral("pc"), QStringLiteral("pica"), QStringLiteral("picas")};
    }
    return {};
}

namespace LengthInput {

// Just the first run counts: "12 pt" gives "12" and "pt", while "1 000" gives "1" and "000", which
// names no unit.
Split split(const QString &text)
{
    qsizetype at = 0;
    while (at < text.size()) {
        // Numeric characters are all in the basic plane, so a surrogate ends the number.
        if (!isNumeric(text[at].unicode()))
            break;
        ++at;
    }
    return {TextRules::trimmedSpacesAndTabs(text.left(at)), TextRules::trimmedSpacesAndTabs(text.mid(at))};
}

std::optional<double> parseNumber(const QString &text, const QLocale &)
{
    QString number = text;
    number.replace(QChar(minusSign), QLatin1Char('-'));
    if (number.isEmpty())
        return std::nullopt;
    // With two separators grouping cannot be told from decimals, so "1,234.5" is refused. A lone
    // comma is decimal, so "1,234" reads as 1.234.
    if (number.count(QLatin1Char(',')) + number.count(QLatin1Char('.')) >= 2)
        return std::nullopt;
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    const std::optional<double> result = DecimalText::parse(number, std::chars_format::fixed);
    if (!result || !std::isfinite(*result))
        return std::nullopt;
    return result;
}

std::optional<double> value(const QString &text, std::optional<double> fieldUnitPoints, const QStringList &fieldSymbols, const QLocale &locale)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const Split parts = split(trimmed);
    const std::optional<double> number = parseNumber(parts.number, locale);
    if (!number)
        return std::nullopt;
    if (parts.suffix.isEmpty())
        return number;
    // The field's own symbols come before the unit names, so they win a clash and also work in a
    // field whose unit is no length.
    for (const QString &symbol : fieldSymbols) {
        if (parts.suffix.compare(symbol, Qt::CaseInsensitive) == 0)
            return number;
    }
    // The negated test also turns away NaN, which a check for <= 0 would let through.
    if (!fieldUnitPoints || !(*fieldUnitPoints > 0))
        return std::nullopt;
    const std::optional<LengthUnit> unit = LengthUnit::named(parts.suffix);
    if (!unit)
        return std::nullopt;
    // For example, "1in" in a centimetre field is 1 * 72 / (72 / 2.54) = 2.54.
    const double result = *number * unit->points() / *fieldUnitPoints;
    if (!std::isfinite(result))
        return std::nullopt;
    return result;
}

std::optional<double> points(const QString &text, double fieldUnitPoints, const QStringList &fieldSymbols, const QLocale &locale)
{
    const std::optional<double> typed = value(text, fieldUnitPoints, fieldSymbols, locale);
    if (!typed)
        return std::nullopt;
    // value() answers in the field's unit, so a bare "12" in a millimetre field becomes about
    // 34.02 points.
    return *typed * fieldUnitPoints;
}

} // namespace LengthInput
