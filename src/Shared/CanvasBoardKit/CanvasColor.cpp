/*
 * Turns the colour value stored with a card or edge into something drawable, and makes the values
 * of the custom hue wheel. `color` and `resolved` both try the presets first and then hand the
 * text to `platformHexColor`; they differ in whether the appearance is chosen at drawing time or
 * by the caller. `darkForm` derives the dark variant for both, so a custom colour looks alike in
 * either form. The `Custom` functions work the other way, from a step on the wheel to a hue and
 * then to hexadecimal text.
 */
#include "Shared/CanvasBoardKit/CanvasColor.h"

#include "Shared/Themes/ColorExtensions.h"
#include "Shared/Themes/ZanthTheme.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace CanvasColor {

namespace {

struct PresetColors {
    QRgb light;
    QRgb dark;
};

// Same order as `presets()`.
constexpr PresetColors presetColors[] = {
    {0xA6685E, 0xC98C81}, {0xA0813C, 0xC4A45E}, {0x5E8463, 0x84AC89},
    {0x567195, 0x889DBA}, {0x7E6494, 0xA489B8}, {0x6B7280, 0x9AA1AC},
};

const QString accentPreset = QStringLiteral("4");

// The index of a preset value, or -1.
int presetIndex(const QString &value)
{
    static const QSet<QString> values = [] {
        QSet<QString> set;
        for (const Preset &preset : presets())
            set.insert(preset.value);
        return set;
    }();
    if (!values.contains(value))
        return -1;
    // The index comes from the digit itself, so "4" gives 3. This needs the preset values to stay
    // single, consecutive digits from "1", in the order of `presetColors`. The membership test
    // above also keeps an empty string from reaching `at(0)`.
    return value.at(0).unicode() - u'1';
}

// `QColor::fromRgb` ignores the alpha byte, so the table's values, which carry none, come out
// opaque.
QColor srgb(QRgb rgb)
{
    return QColor::fromRgb(rgb).toRgb();
}

bool isSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

// The accent role read at every resolution, so that an override installed after the colour was
// handed out still shows. One shared provider keeps the colours equal to each other.
const Color &themeAccent()
{
    static const Color accent = Color::dynamic([](Appearance appearance) {
        return ZanthTheme::tovelAccent().resolved(appearance);
    });
    return accent;
}

// The remainder keeps the sign of `step` in C++, so a negative one is lifted by a full turn: -1
// becomes 11, -12 becomes 0 and 13 becomes 1. The result is a valid index into `names()`, which
// must therefore hold `steps` entries.
qsizetype wrapped(int step)
{
    int r = step % Custom::steps;
    if (r < 0)
        r += Custom::steps;
    return r;
}

} // namespace

const QList<Preset> &presets()
{
    static const QList<Preset> table = {
        {QStringLiteral("1"), QStringLiteral("Clay")},  {QStringLiteral("2"), QStringLiteral("Ochre")},
        {QStringLiteral("3"), QStringLiteral("Sage")},  {QStringLiteral("4"), QStringLiteral("Steel")},
        {QStringLiteral("5"), QStringLiteral("Plum")},  {QStringLiteral("6"), QStringLiteral("Slate")},
    };
    return table;
}

std::optional<QColor> platformHexColor(const QString &value)
{
    qsizetype begin = 0;
    qsizetype end = value.size();
    while (begin < end && isSpaceOrTab(value.at(begin)))
        ++begin;
    while (end > begin && isSpaceOrTab(value.at(end - 1)))
        --end;
    QStringView digits = QStringView(value).mid(begin, end - begin);
    if (digits.startsWith(u'#'))
        digits = digits.mid(1);
    // One "#" at most has been removed by now, so short forms, forms with alpha digits and an
    // empty string all fail here.
    if (digits.size() != 6)
        return std::nullopt;
    QRgb rgb = 0;
    for (QChar c : digits) {
        const int digit = QStringLiteral("0123456789abcdef").indexOf(c, 0, Qt::CaseInsensitive);
        // The search ignores case, so the range test keeps characters outside ASCII from matching
        // through case folding.
        if (c.unicode() >= 0x80 || digit < 0)
            return std::nullopt;
        // Each digit moves the earlier ones up four bits: "A6" gives 0xA, then 0xA6.
        rgb = (rgb << 4) | QRgb(digit);
    }
    return srgb(rgb);
}

QColor darkForm(const QColor &color)
{
    const HsbComponents hsb = zanthHSB(Color(color));
    const qreal saturation = std::max<qreal>(0, hsb.saturation * 0.88);
    // A brightness of 0.3 is raised to 0.7, 0.82 stays as it is and 1.0 is lowered to 0.92.
    const qreal brightness = std::min<qreal>(std::max<qreal>(hsb.brightness, 0.7), 0.92);
    return QColor::fromHsvF(float(hsb.hue), float(saturation), float(brightness), float(hsb.alpha)).toRgb();
}

std::optional<Color> hexColor(const QString &value)
{
    const std::optional<QColor> parsed = platformHexColor(value);
    if (!parsed)
        return std::nullopt;
    return Color(*parsed, darkForm(*parsed));
}

std::optional<Color> color(const std::optional<QString> &value)
{
    if (!value || value->isEmpty())
        return std::nullopt;
    // Must come before the table lookup, which would also accept this value and return its fixed
    // pair instead of the accent.
    if (*value == accentPreset)
        return themeAccent();
    const int index = presetIndex(*value);
    if (index >= 0)
        return Color(srgb(presetColors[index].light), srgb(presetColors[index].dark));
    return hexColor(*value);
}

std::optional<QColor> resolved(const std::optional<QString> &value, bool dark)
{
    if (!value || value->isEmpty())
        return std::nullopt;
    // No special case for the accent here: "4" gives index 3, so 0x567195 in light and 0x889DBA in
    // dark.
    const int index = presetIndex(*value);
    if (index >= 0)
        return srgb(dark ? presetColors[index].dark : presetColors[index].light);
    const std::optional<QColor> parsed = platformHexColor(*value);
    if (!parsed)
        return std::nullopt;
    return dark ? darkForm(*parsed) : *parsed;
}

namespace Custom {

const QList<QString> &names()
{
    static const QList<QString> table = {
        QStringLiteral("Scarlet"), QStringLiteral("Flame"),   QStringLiteral("Gold"),      QStringLiteral("Lime"),
        QStringLiteral("Emerald"), QStringLiteral("Spring"),  QStringLiteral("Turquoise"), QStringLiteral("Azure"),
        QStringLiteral("Cobalt"),  QStringLiteral("Violet"),  QStringLiteral("Magenta"),   QStringLiteral("Cerise"),
    };
    return table;
}

double hue(int step)
{
    // Step 3 gives 0.25. Wrapping first keeps the result below 1.
    return double(wrapped(step)) / steps;
}

QString name(int step)
{
    return names().at(wrapped(step));
}

QString hexForHue(double hue)
{
    const RgbComponents rgb = zanthRGB(Color(QColor::fromHsvF(float(hue), float(saturation), float(brightness), 1.0f)));
    QString text = QStringLiteral("#");
    // Padding keeps two digits for small components, so 10 becomes "0A". Hue 0 has components of
    // about 0.82, 0.213 and 0.213, which round to 209, 54 and 54 and give "#D13636".
    for (qreal component : {rgb.red, rgb.green, rgb.blue})
        text += QString::number(int(std::round(component * 255)), 16).toUpper().rightJustified(2, u'0');
    return text;
}

QString hex(int step)
{
    return hexForHue(hue(step));
}

// True for any hexadecimal colour that parses, whether or not it lies on the wheel.
bool isCustom(const std::optional<QString> &value)
{
    if (!value || value->isEmpty() || presetIndex(*value) >= 0)
        return false;
    return platformHexColor(*value).has_value();
}

} // namespace Custom

} // namespace CanvasColor
