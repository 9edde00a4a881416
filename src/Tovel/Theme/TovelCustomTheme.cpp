/*
 * Stores a user-made theme as one JSON text in the preferences, reads it back, and converts
 * between its hex strings and colours. Decoding checks only the types of the values; whether a
 * string is a readable colour is found out when `nsColor` parses it. `lightened` goes from hex
 * through hue, saturation and brightness back to hex, and `readings` uses the same parser to
 * measure the contrast of the theme's main colour pairs.
 */
#include "Tovel/Theme/TovelCustomTheme.h"

#include "Shared/Themes/ColorExtensions.h"
#include "Shared/Themes/Legibility.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Support/TextRules.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

const QString kWindowBg = QStringLiteral("windowBg");
const QString kCanvasBg = QStringLiteral("canvasBg");
const QString kTextPrimary = QStringLiteral("textPrimary");
const QString kTextSecondary = QStringLiteral("textSecondary");
const QString kDivider = QStringLiteral("divider");
const QString kAccent = QStringLiteral("accent");
const QString kAccentLightOverride = QStringLiteral("accentLightOverride");
const QString kPrefersDark = QStringLiteral("prefersDark");
const QString kLinkOverride = QStringLiteral("linkOverride");

// Gives 0 to 15, 'C' being 2 + 10 = 12, or -1 for a character outside the set. Lower-case letters
// count as outside, which is why `nsColor` converts to upper case before parsing.
int hexDigit(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

// An unsigned hexadecimal integer as the standard integer parser reads it: digits only, except
// for a leading sign; a minus sign is only good for zero. The text is already upper case.
std::optional<quint32> parseUnsignedHex(QStringView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    quint32 value = 0;
    for (const QChar c : text) {
        const int digit = hexDigit(c);
        if (digit < 0)
            return std::nullopt;
        // `nsColor` passes exactly six characters, so the value stays at or below 0xFFFFFF and
        // cannot overflow; text of more than eight digits could wrap around.
        value = value * 16 + quint32(digit);
    }
    if (negative && value != 0)
        return std::nullopt;
    return value;
}

QJsonObject encoded(const TovelCustomTheme &theme)
{
    QJsonObject object{{kWindowBg, theme.windowBg},         {kCanvasBg, theme.canvasBg},
                       {kTextPrimary, theme.textPrimary},   {kTextSecondary, theme.textSecondary},
                       {kDivider, theme.divider},           {kAccent, theme.accent},
                       {kPrefersDark, theme.prefersDark}};
    // An unset override is left out of the object rather than written as null; `optionalString`
    // reads the missing key back as unset, so the round trip keeps it.
    if (theme.accentLightOverride)
        object.insert(kAccentLightOverride, *theme.accentLightOverride);
    if (theme.linkOverride)
        object.insert(kLinkOverride, *theme.linkOverride);
    return object;
}

// A required string: present and a string. An optional one may also be missing or null, but a
// value of another type spoils the whole theme, as a strict decoder would have it.
bool requiredString(const QJsonObject &object, const QString &key, QString &out)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

bool optionalString(const QJsonObject &object, const QString &key, std::optional<QString> &out)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        out.reset();
        return true;
    }
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

std::optional<TovelCustomTheme> decoded(const QJsonObject &object)
{
    TovelCustomTheme theme;
    const QJsonValue prefersDark = object.value(kPrefersDark);
    if (!prefersDark.isBool())
        return std::nullopt;
    theme.prefersDark = prefersDark.toBool();
    // All or nothing: the chain stops at the first key that fails, and the partly filled theme is
    // dropped. Keys that are not asked for here are ignored.
    const bool ok = requiredString(object, kWindowBg, theme.windowBg) && requiredString(object, kCanvasBg, theme.canvasBg)
        && requiredString(object, kTextPrimary, theme.textPrimary)
        && requiredString(object, kTextSecondary, theme.textSecondary)
        && requiredString(object, kDivider, theme.divider) && requiredString(object, kAccent, theme.accent)
        && optionalString(object, kAccentLightOverride, theme.accentLightOverride)
        && optionalString(object, kLinkOverride, theme.linkOverride);
    if (!ok)
        return std::nullopt;
    return theme;
}

} // namespace

QString TovelCustomTheme::defaultsKey()
{
    return QStringLiteral("TovelCustomTheme");
}

void TovelCustomTheme::save(Preferences &defaults) const
{
    const QByteArray json = QJsonDocument(encoded(*this)).toJson(QJsonDocument::Compact);
    if (json.isEmpty())
        return;
    defaults.setValue(defaultsKey(), QString::fromUtf8(json));
}

std::optional<TovelCustomTheme> TovelCustomTheme::load(const Preferences &defaults)
{
    const std::optional<QString> text = defaults.stringValue(defaultsKey());
    if (!text)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    // The object check is separate because a top-level array is valid JSON and raises no parse
    // error.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return decoded(document.object());
}

std::optional<Color> TovelCustomTheme::nsColor(const QString &hex)
{
    // Spaces of every kind and tabs go; a line break stays and makes the text unreadable.
    QString text = TextRules::trimmedHorizontally(hex).toUpper();
    // Only one leading '#' is dropped, before the length check, so "#1A2B3C" and "1A2B3C" both
    // pass, while three-digit and eight-digit forms are refused.
    if (text.startsWith(u'#'))
        text.remove(0, 1);
    if (text.size() != 6)
        return std::nullopt;
    const std::optional<quint32> value = parseUnsignedHex(text);
    if (!value)
        return std::nullopt;
    // Red is the top byte and blue the lowest: "1A2B3C" gives 26, 43 and 60, each divided by 255.
    // Alpha is always 1.
    return zanthSRGB(((*value >> 16) & 0xFF) / 255.0, ((*value >> 8) & 0xFF) / 255.0, (*value & 0xFF) / 255.0, 1);
}

QString TovelCustomTheme::hex(const Color &color)
{
    // A colour with no sRGB form is written as black, so a caller that must tell the two apart has
    // to test `toSrgb` first, as `lightened` does.
    const std::optional<QColor> srgb = color.toSrgb();
    if (!srgb)
        return QStringLiteral("000000");
    // Clamped, so that a colour from outside the sRGB gamut is still written as six digits and
    // reads back; within the gamut this changes nothing.
    const auto byte = [](float component) { return std::clamp(int(std::round(component * 255.0)), 0, 255); };
    // Two upper-case digits a channel, without '#'; a component of 0.5 is 127.5, rounds to 128 and
    // is written "80". Alpha is not written.
    return QString::asprintf("%02X%02X%02X", byte(srgb->redF()), byte(srgb->greenF()), byte(srgb->blueF()));
}

QString TovelCustomTheme::lightened(const QString &hex)
{
    const std::optional<Color> color = nsColor(hex);
    // Text that is no readable colour comes back unchanged, not as black.
    if (!color || !color->toSrgb())
        return hex;
    const HsbComponents hsb = zanthHSB(*color);
    const qreal saturation = std::max<qreal>(hsb.saturation * 0.82, 0);
    // Closes 34% of the gap to full brightness, so 0.5 becomes 0.67 and 1 stays 1; with saturation
    // cut to 82%, a colour already at full brightness still turns paler.
    const qreal brightness = std::min<qreal>(hsb.brightness + (1 - hsb.brightness) * 0.34, 1);
    return TovelCustomTheme::hex(Color(QColor::fromHsvF(float(hsb.hue), float(saturation), float(brightness), float(hsb.alpha))));
}

QList<TovelCustomTheme::Reading> TovelCustomTheme::readings() const
{
    QList<Reading> result;
    const auto add = [&result](const QString &label, const std::optional<Color> &foreground,
                               const std::optional<Color> &background) {
        // A pair with an unreadable colour, or with no contrast ratio, is left out, so the list
        // can be shorter than four and callers should go by the label, not the position.
        if (!foreground || !background)
            return;
        if (const std::optional<qreal> ratio = Legibility::contrastRatio(*foreground, *background))
            result.append({label, *ratio});
    };
    const std::optional<Color> page = nsColor(canvasBg);
    const std::optional<Color> accentColour = nsColor(accent);
    add(QStringLiteral("Text on the page"), nsColor(textPrimary), page);
    add(QStringLiteral("Quiet text on the page"), nsColor(textSecondary), page);
    // The accent stands in only when no link override is set; an override that is set but
    // unreadable drops this reading.
    add(QStringLiteral("Links on the page"), nsColor(linkOverride.value_or(accent)), page);
    // The check has to come first because the accent is dereferenced to choose the ink that is
    // measured against it.
    if (accentColour)
        add(QStringLiteral("Selected row"), Legibility::automaticInk(*accentColour), accentColour);
    return result;
}
