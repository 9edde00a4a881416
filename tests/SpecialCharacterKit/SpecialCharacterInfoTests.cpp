/*
 * Checks the texts that describe a special character: its code points, its name, its tooltip, its
 * strip name and the short label for characters that cannot be seen. The inputs are mostly single
 * scalars, with a few longer entries and the empty string to show how parts are joined and what
 * nothing gives.
 */
#include "Shared/SpecialCharacterKit/SpecialCharacterInfo.h"

#include <gtest/gtest.h>

namespace {

QString cp(char32_t c) { return QString::fromUcs4(&c, 1); }
const QString euro = cp(0x20AC);
// One letter on screen but two scalars, so code points and names must list both parts.
const QString eAcute = QStringLiteral("e") + cp(0x0301);

} // namespace

TEST(SpecialCharacterInfo, CodePointsAreUpperCaseHexWithAtLeastFourDigits)
{
    EXPECT_EQ(SpecialCharacterInfo::codePoints(euro), QStringLiteral("U+20AC"));
    EXPECT_EQ(SpecialCharacterInfo::codePoints(eAcute), QStringLiteral("U+0065 U+0301"));
    // Above U+FFFF a QString holds two UTF-16 units, which must still come out as one code point
    // with five digits.
    EXPECT_EQ(SpecialCharacterInfo::codePoints(cp(0x1F600)), QStringLiteral("U+1F600"));
    EXPECT_EQ(SpecialCharacterInfo::codePoints(cp(0x10FFFD)), QStringLiteral("U+10FFFD"));
    EXPECT_EQ(SpecialCharacterInfo::codePoints(QString()), QString());
}

TEST(SpecialCharacterInfo, NamesAreTitleCasedPerScalar)
{
    EXPECT_EQ(SpecialCharacterInfo::name(euro), QStringLiteral("Euro Sign"));
    EXPECT_EQ(SpecialCharacterInfo::name(eAcute), QStringLiteral("Latin Small Letter E + Combining Acute Accent"));
    EXPECT_EQ(SpecialCharacterInfo::name(cp(0x00E9)), QStringLiteral("Latin Small Letter E With Acute"));
    EXPECT_EQ(SpecialCharacterInfo::name(QStringLiteral("->")), QStringLiteral("Hyphen-Minus + Greater-Than Sign"));
    // No name can be made of nothing: the (empty) code points stand in.
    EXPECT_EQ(SpecialCharacterInfo::name(QString()), QString());
}

TEST(SpecialCharacterInfo, TooltipAndStripNamePutTheCustomNameFirst)
{
    const QString twoLines = QStringLiteral("Euro Sign\nU+20AC");
    EXPECT_EQ(SpecialCharacterInfo::tooltip(euro), twoLines);
    // An empty custom name counts as none, so no blank first line appears.
    EXPECT_EQ(SpecialCharacterInfo::tooltip(euro, QString()), twoLines);
    EXPECT_EQ(SpecialCharacterInfo::tooltip(euro, QStringLiteral("Money")), QStringLiteral("Money\n") + twoLines);
    EXPECT_EQ(SpecialCharacterInfo::stripName(euro), QStringLiteral("Euro Sign"));
    EXPECT_EQ(SpecialCharacterInfo::stripName(euro, QString()), QStringLiteral("Euro Sign"));
    EXPECT_EQ(SpecialCharacterInfo::stripName(euro, QStringLiteral("Money")), QStringLiteral("Money (Euro Sign)"));
}

TEST(SpecialCharacterInfo, InvisibleLabels)
{
    // Four entries have a short name and the other labelled ones fall back to their four hex
    // digits. A label needs exactly one invisible character: one space gives 0020, while two
    // spaces give nothing.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {cp(0x00A0), QStringLiteral("NBSP")}, {cp(0x00AD), QStringLiteral("SHY")},
        {cp(0x202F), QStringLiteral("NNBSP")}, {cp(0x2060), QStringLiteral("WJ")},
        {cp(0x3000), QStringLiteral("3000")}, {QStringLiteral("\t"), QStringLiteral("0009")},
        {cp(0x2028), QStringLiteral("2028")}, {QString(QChar(0xFEFF)), QStringLiteral("FEFF")},
        {QStringLiteral(" "), QStringLiteral("0020")},
        {QStringLiteral("a"), std::nullopt}, {QStringLiteral("  "), std::nullopt},
        {euro, std::nullopt}, {QString(), std::nullopt},
    };
    for (const auto &[entry, label] : cases)
        EXPECT_EQ(SpecialCharacterInfo::invisibleLabel(entry), label) << SpecialCharacterInfo::codePoints(entry).toStdString();
}
