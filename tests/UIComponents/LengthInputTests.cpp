/*
 * Checks the parser behind length fields, which turns typed text into a number in the field's own
 * unit or into points. The text is split into number and unit, the unit is looked up by its
 * spellings, and a typed length is converted through points. A reading is all or nothing: text not
 * understood to its end gives an empty optional.
 */
#include "Shared/UIComponents/LengthInput.h"

#include <QSet>

#include <gtest/gtest.h>

#include <optional>

namespace {
// Points in a centimetre, 72 / 2.54.
constexpr double centimetre = 28.346456692913385;
const QString minus = QString(QChar(0x2212));
} // namespace

TEST(LengthInput, readsTypedLengthsIntoTheFieldsUnitAndPoints)
{
    struct Case {
        QString text;
        // Points per unit of the field, 1 for a field in points. Empty means a field without a
        // length unit, which accepts the listed symbols and refuses 50pt.
        std::optional<double> fieldUnit;
        QStringList symbols;
        std::optional<double> value;
    };
    // A bare number is already in the field's unit, so 5 stays 5 in a centimetre field, while 1in
    // becomes 72 / 28.35 = 2.54. A comma is a decimal sign, so 1,000 reads as 1. A typed length in
    // a field whose unit is 0 points has no answer, as it would mean dividing by zero.
    const Case cases[] = {
        {QStringLiteral("12"), 1, {}, 12},
        {QStringLiteral("1in"), 1, {}, 72},
        {QStringLiteral("2,54 cm"), 1, {}, 72},
        {QStringLiteral("1 pc"), 1, {}, 12},
        {QStringLiteral("3mm"), 1, {}, 8.503937007874017},
        {QStringLiteral(" 12PT\n"), 1, {}, 12},
        {QStringLiteral("12 Pt"), 1, {}, 12},
        {QStringLiteral("12 pts"), 1, {}, 12},
        {QStringLiteral("12''"), 1, {}, 864},
        {QStringLiteral("12") + QChar(0x2033), 1, {}, 864},
        {QStringLiteral("1in"), centimetre, {}, 2.54},
        {QStringLiteral("5"), centimetre, {}, 5},
        {QStringLiteral("50%"), std::nullopt, {QStringLiteral("%")}, 50},
        {QStringLiteral("50 %"), std::nullopt, {QStringLiteral("%")}, 50},
        {QStringLiteral("50pt"), std::nullopt, {QStringLiteral("%")}, std::nullopt},
        {QStringLiteral("5 mm"), 0, {}, std::nullopt},
        {QStringLiteral("-5 mm"), 1, {}, -14.173228346456693},
        {minus + QStringLiteral("5 mm"), 1, {}, -14.173228346456693},
        {QStringLiteral("1,000"), 1, {}, 1},
        {QStringLiteral("+5"), 1, {}, 5},
    };
    for (const Case &c : cases) {
        const std::optional<double> value = LengthInput::value(c.text, c.fieldUnit, c.symbols);
        ASSERT_EQ(value.has_value(), c.value.has_value()) << c.text.toStdString();
        if (value) {
            EXPECT_DOUBLE_EQ(*value, *c.value) << c.text.toStdString();
        }
    }
    EXPECT_DOUBLE_EQ(*LengthInput::points(QStringLiteral("1in"), centimetre, {}), 72);
    EXPECT_DOUBLE_EQ(*LengthInput::points(QStringLiteral("5"), centimetre, {}), 141.73228346456693);
    // A bare number needs no division, so a zero unit still gives an answer, 7 * 0.
    EXPECT_DOUBLE_EQ(*LengthInput::points(QStringLiteral("7"), 0, {}), 0);
    EXPECT_FALSE(LengthInput::points(QStringLiteral("7 pt"), 0, {}));
}

TEST(LengthInput, refusesTextItDoesNotUnderstandWhole)
{
    // The last text, 1 followed by 400 zeros, is beyond the range of a double.
    for (const QString &text : {QStringLiteral("1.5.2"), QStringLiteral("1,5,0"), QStringLiteral("1,000.5"), QStringLiteral("pt"),
                                QString(), QStringLiteral("   "), QStringLiteral("abc"), QStringLiteral("12 pt 3"),
                                QStringLiteral("1e3"), QStringLiteral("+-1"), QStringLiteral("5-"), QStringLiteral("."),
                                QStringLiteral("12pt6"), QStringLiteral("1") + QString(400, QLatin1Char('0'))})
        EXPECT_FALSE(LengthInput::value(text, 1, {})) << text.toStdString();
    // The number itself fits in a double, but dividing by 1e-300 overflows, and that must be
    // refused rather than returned as infinity.
    EXPECT_FALSE(LengthInput::value(QStringLiteral("1") + QString(300, QLatin1Char('0')) + QStringLiteral(" in"), 1e-300, {}));
}

TEST(LengthInput, splitsAtTheFirstCharacterThatIsNoPartOfANumber)
{
    using Split = LengthInput::Split;
    EXPECT_EQ(LengthInput::split(QStringLiteral("12 pt")), (Split{QStringLiteral("12"), QStringLiteral("pt")}));
    EXPECT_EQ(LengthInput::split(QStringLiteral("1.5in")), (Split{QStringLiteral("1.5"), QStringLiteral("in")}));
    EXPECT_EQ(LengthInput::split(QStringLiteral("12pt6")), (Split{QStringLiteral("12"), QStringLiteral("pt6")}));
    // Leading space is not skipped: it ends the number before it begins, and the rest, trimmed,
    // lands in the unit.
    EXPECT_EQ(LengthInput::split(QStringLiteral(" 12\t")), (Split{QString(), QStringLiteral("12")}));
    EXPECT_EQ(LengthUnit::named(QStringLiteral(" \tCentimeters ")), LengthUnit(LengthUnit::centimetre));
    EXPECT_EQ(LengthUnit::named(QStringLiteral("furlong")), std::nullopt);
    QStringList all;
    for (LengthUnit unit : LengthUnit::allCases())
        all += unit.spellings();
    // A spelling listed under two units would make the lookup by name ambiguous. The set drops
    // duplicates, so the sizes would then differ.
    EXPECT_EQ(all.size(), QSet<QString>(all.begin(), all.end()).size());
}
