/*
 * Puts the custom theme through its whole cycle: hex text becomes a colour, a colour becomes hex
 * text, and the theme is stored as JSON in preferences and read back. The storage tests share one
 * pattern: a sample theme is saved under the defaults key, and what load returns is compared with
 * it or expected to be empty. The last test turns a theme into contrast readings, which depend on
 * the same hex parser, so a colour that does not parse shows up there as a reading left out.
 */
#include "Shared/Themes/Legibility.h"
#include "ThemePreferencesFixture.h"
#include "Tovel/Theme/TovelCustomTheme.h"
#include "TovelCore/Support/Preferences.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Flattens the parse result to optional text, so that a refused input (nullopt) stays distinct
// from black, which comes out as "0,0,0,255".
std::optional<QString> parsed(const QString &hex)
{
    const std::optional<Color> colour = TovelCustomTheme::nsColor(hex);
    return colour ? std::optional<QString>(rgba(colour->resolved(Appearance::light))) : std::nullopt;
}

// A missing value or text that is no JSON object gives an empty object here, so a comparison with
// expected fields fails instead of crashing.
QJsonObject storedJson(const Preferences &defaults)
{
    return QJsonDocument::fromJson(defaults.stringValue(TovelCustomTheme::defaultsKey()).value_or(QString()).toUtf8()).object();
}

TEST(CustomTheme, ParsesSixHexDigitsOnly)
{
    // Spaces and tabs are trimmed at both ends and one leading "#" is taken off; exactly six
    // characters must remain. "##123456" therefore fails with seven left, while "0x1234" has the
    // right length but its "x" is no hex digit.
    const std::pair<const char *, std::optional<QString>> cases[] = {
        {"1d1d1f", "29,29,31,255"},
        {"#1D1D1F", "29,29,31,255"},
        {" \t#1d1D1f\t ", "29,29,31,255"},
        {"+000FF", "0,0,255,255"},    // the integer parser takes a sign: "+" then five digits
        {"-00000", "0,0,0,255"},      // and a minus sign only for zero
        {"-00001", std::nullopt},
        {"#FFF", std::nullopt},
        {"FF0000FF", std::nullopt},
        {"1D1D1F\n", std::nullopt},   // line breaks are not trimmed
        {"GGGGGG", std::nullopt},
        {"0x1234", std::nullopt},
        {"##123456", std::nullopt},
        {"+-1234", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(parsed(QString::fromLatin1(text)), expected) << text;
}

TEST(CustomTheme, FormatsAndLightens)
{
    EXPECT_EQ(TovelCustomTheme::hex(Color(Qt::white)), "FFFFFF");
    EXPECT_EQ(TovelCustomTheme::hex(Color(QColor(29, 29, 31))), "1D1D1F");
    // A colour that has no sRGB form is written as black, even though it was made from red.
    EXPECT_EQ(TovelCustomTheme::hex(Color::withoutSrgb(Qt::red)), "000000");
    // Components outside the gamut are clamped, so that what is written reads back.
    const QString wide = TovelCustomTheme::hex(Color(QColor::fromRgbF(1.2f, -0.1f, 0.5f)));
    // 1.2 is clamped to 1 and gives FF, -0.1 is clamped to 0 and gives 00, and 0.5 × 255 = 127.5
    // is rounded up to 128, which is 80 in hex.
    EXPECT_EQ(wide, "FF0080");
    EXPECT_TRUE(TovelCustomTheme::nsColor(wide).has_value());

    // Black has no brightness to scale, so lightening must do more than multiply: 0x57 is 87,
    // about 34 per cent of 255. In the red case below, saturation 0.82 leaves green and blue at
    // 255 × 0.18 = 45.9, rounded to 46, which is 2E.
    EXPECT_EQ(TovelCustomTheme::lightened(QStringLiteral("000000")), "575757");
    // Saturation down to 82 per cent, brightness already full.
    EXPECT_EQ(TovelCustomTheme::lightened(QStringLiteral("#ff0000")), "FF2E2E");
    // Text that does not parse comes back unchanged, so callers get no signal that nothing was
    // lightened.
    EXPECT_EQ(TovelCustomTheme::lightened(QStringLiteral("not a colour")), "not a colour");
}

TEST(CustomTheme, SavesCompactJsonAndLoadsItBack)
{
    Preferences defaults(QString{});
    TovelCustomTheme plain = sampleCustomTheme();
    plain.save(defaults);
    const QString text = defaults.stringValue(TovelCustomTheme::defaultsKey()).value_or(QString());
    EXPECT_FALSE(text.contains(u'\n'));
    // The comparison covers the whole object, so an unset override must be left out altogether;
    // writing it as null would add a key and fail here.
    const QJsonObject expected{{"windowBg", "EFE8D8"}, {"canvasBg", "FFFFFF"}, {"textPrimary", "1D1D1F"},
                               {"textSecondary", "6E6E73"}, {"divider", "D2D2D7"}, {"accent", "567195"},
                               {"prefersDark", false}};
    EXPECT_EQ(storedJson(defaults), expected);
    const std::optional<TovelCustomTheme> loaded = TovelCustomTheme::load(defaults);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_FALSE(loaded->accentLightOverride.has_value());
    EXPECT_FALSE(loaded->linkOverride.has_value());
    EXPECT_EQ(*loaded, plain);

    TovelCustomTheme full = sampleCustomTheme();
    full.accentLightOverride = QStringLiteral("#AABBCC");
    full.linkOverride = QStringLiteral("112233");
    full.prefersDark = true;
    // Saves over the first theme under the same key. Both overrides are set now, so they have to
    // appear in the JSON and survive the way back.
    full.save(defaults);
    EXPECT_EQ(storedJson(defaults).value("linkOverride").toString(), "112233");
    EXPECT_EQ(TovelCustomTheme::load(defaults), full);
}

TEST(CustomTheme, LoadsNothingFromWhatDoesNotDecode)
{
    Preferences defaults(QString{});
    const QString key = TovelCustomTheme::defaultsKey();
    sampleCustomTheme().save(defaults);
    const QJsonObject valid = storedJson(defaults);
    // Both helpers start from a copy of a theme that loads and change a single field, so a refusal
    // can be put down to that field alone.
    const auto without = [&](const char *field) {
        QJsonObject object = valid;
        object.remove(QString::fromLatin1(field));
        return QString::fromUtf8(QJsonDocument(object).toJson());
    };
    const auto with = [&](const char *field, const QJsonValue &value) {
        QJsonObject object = valid;
        object.insert(QString::fromLatin1(field), value);
        return QString::fromUtf8(QJsonDocument(object).toJson());
    };
    // The values differ in stored type as well as in content. The byte array holds perfectly valid
    // theme JSON and is refused because it is not text. A numeric linkOverride also refuses the
    // whole theme: an optional field may be absent, but not of the wrong type.
    const std::pair<const char *, QVariant> refused[] = {
        {"no prefersDark", without("prefersDark")},
        {"no accent", without("accent")},
        {"prefersDark as a number", with("prefersDark", 1)},
        {"accent as a number", with("accent", 5)},
        {"linkOverride as a number", with("linkOverride", 5)},
        {"not JSON", QStringLiteral("{\"windowBg\":")},
        {"an array", QStringLiteral("[]")},
        {"data, not text", QJsonDocument(valid).toJson()},
        {"a number", 42},
    };
    for (const auto &[what, value] : refused) {
        defaults.setValue(key, value);
        EXPECT_FALSE(TovelCustomTheme::load(defaults).has_value()) << what;
    }
    defaults.remove(key);
    EXPECT_FALSE(TovelCustomTheme::load(defaults).has_value());

    // A null override is an absent one, and keys it does not know are passed over.
    defaults.setValue(key, with("linkOverride", QJsonValue::Null));
    // The helper writes indented JSON, so this also shows that load does not depend on the compact
    // form that save produces.
    ASSERT_TRUE(TovelCustomTheme::load(defaults).has_value());
    EXPECT_FALSE(TovelCustomTheme::load(defaults)->linkOverride.has_value());
    defaults.setValue(key, with("somethingElse", true));
    EXPECT_EQ(TovelCustomTheme::load(defaults), sampleCustomTheme());
}

QStringList labels(const QList<TovelCustomTheme::Reading> &readings)
{
    QStringList result;
    for (const TovelCustomTheme::Reading &reading : readings)
        result << reading.label;
    return result;
}

TEST(CustomTheme, ReadingsOnlyForWhatParses)
{
    TovelCustomTheme theme = sampleCustomTheme();
    theme.linkOverride = QStringLiteral("0000FF");
    const QList<TovelCustomTheme::Reading> all = theme.readings();
    EXPECT_EQ(labels(all), (QStringList{"Text on the page", "Quiet text on the page", "Links on the page", "Selected row"}));
    ASSERT_EQ(all.size(), 4);
    // Dereferences the parsed colours without a check, so both arguments must be valid hex.
    const auto ratio = [](const char *a, const char *b) {
        return *Legibility::contrastRatio(*TovelCustomTheme::nsColor(a), *TovelCustomTheme::nsColor(b));
    };
    EXPECT_DOUBLE_EQ(all[0].ratio, ratio("1D1D1F", "FFFFFF"));
    // The link reading uses the override, 0000FF, against the page colour.
    EXPECT_DOUBLE_EQ(all[2].ratio, ratio("0000FF", "FFFFFF"));
    // The selected row is measured as light ink on the accent colour, and so does not depend on
    // the page at all.
    EXPECT_DOUBLE_EQ(all[3].ratio, *Legibility::contrastRatio(Legibility::lightInk(), *TovelCustomTheme::nsColor("567195")));

    // Three of the four readings are taken against the page, so an unreadable page colour removes
    // them together. The selected row needs just the accent and stays until that is broken too.
    theme.canvasBg = QStringLiteral("page");
    EXPECT_EQ(labels(theme.readings()), QStringList{"Selected row"});
    theme.accent = QStringLiteral("accent");
    EXPECT_TRUE(theme.readings().isEmpty());

    theme = sampleCustomTheme();
    theme.textSecondary = QStringLiteral("#12");
    // One bad text colour costs its own reading and no other. The link reading is present although
    // the sample sets no link override, so links have a colour to fall back on.
    EXPECT_EQ(labels(theme.readings()), (QStringList{"Text on the page", "Links on the page", "Selected row"}));
}

} // namespace
