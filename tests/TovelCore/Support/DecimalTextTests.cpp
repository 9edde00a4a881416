/*
 * Parses decimal numbers from text, where anything but a complete number in the allowed format
 * yields no value.
 */
#include "TovelCore/Support/DecimalText.h"

#include <QString>
#include <gtest/gtest.h>

TEST(DecimalText, ReadsTheWholeTextInTheCLocale)
{
    struct Case {
        const char *text;
        std::chars_format format;
        std::optional<double> value;
    };
    // One leading plus is accepted, a second sign is not. Number-like beginnings are not enough:
    // "3px" and "12,5" fail for what is left over, and "1e2" is 100 in general format but fails in
    // fixed, which has no exponent.
    const Case cases[] = {
        {"12.5", std::chars_format::general, 12.5},
        {"+3", std::chars_format::general, 3},
        {"-3", std::chars_format::general, -3},
        {"1e2", std::chars_format::general, 100},
        {"1e2", std::chars_format::fixed, std::nullopt},
        {"+-3", std::chars_format::general, std::nullopt},
        {"++3", std::chars_format::general, std::nullopt},
        {"+", std::chars_format::general, std::nullopt},
        {"", std::chars_format::general, std::nullopt},
        {" 3", std::chars_format::general, std::nullopt},
        {"3px", std::chars_format::general, std::nullopt},
        {"12,5", std::chars_format::general, std::nullopt},
        {"0x10", std::chars_format::general, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DecimalText::parse(QString::fromUtf8(c.text), c.format), c.value) << c.text;
}
