/*
 * Holds the fixed table of callout kinds and answers for each its name, symbol and colours. A
 * `CalloutKind` is an index into that table, so lookups by name search it and the accessors read
 * the row directly. Colours come from `CalloutPalette`, asked by the kind's raw name.
 */
#include "MarkdownRenderer.h"

#include "TovelCore/Html/CalloutPalette.h"

#include <array>

namespace MarkdownRenderer {

namespace {
struct KindInfo {
    const char *rawValue;
    const char *symbol;
};
// A row's position is the kind's `Value`, so rows and values must keep the same order.
constexpr std::array<KindInfo, 15> kindInfo{{
    {"note", "info.circle"},
    {"abstract", "list.bullet.clipboard"},
    {"info", "info.circle.fill"},
    {"todo", "checkmark.circle"},
    {"tip", "lightbulb"},
    {"important", "exclamationmark.bubble"},
    {"success", "checkmark.circle.fill"},
    {"question", "questionmark.circle.fill"},
    {"warning", "exclamationmark.triangle"},
    {"caution", "exclamationmark.octagon"},
    {"failure", "xmark.circle.fill"},
    {"danger", "bolt.fill"},
    {"bug", "ant.fill"},
    {"example", "list.bullet"},
    {"quote", "quote.opening"},
}};

// Splits 0xRRGGBB into opaque channels: 0xFF8000 gives red 1, green 128/255 (about 0.5) and blue
// 0.
QColor fromRgb(int rgb)
{
    return QColor::fromRgbF(float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f,
                            float(rgb & 0xFF) / 255.0f, 1.0f);
}
} // namespace

// The match is exact, so letter case matters here.
std::optional<CalloutKind> CalloutKind::fromRawValue(const QString &rawValue)
{
    for (std::size_t i = 0; i < kindInfo.size(); ++i) {
        if (rawValue == QLatin1StringView(kindInfo[i].rawValue))
            return CalloutKind(Value(i));
    }
    return std::nullopt;
}

// The palette first maps the word to a raw name, which then has to be in the table; failing either
// gives none.
std::optional<CalloutKind> CalloutKind::named(const QString &word)
{
    const auto kind = CalloutPalette::kind(word);
    return kind ? fromRawValue(*kind) : std::nullopt;
}

// Built on the first call, in table order, and shared by later callers.
const QList<CalloutKind> &CalloutKind::allCases()
{
    static const QList<CalloutKind> all = [] {
        QList<CalloutKind> kinds;
        for (std::size_t i = 0; i < kindInfo.size(); ++i)
            kinds.append(CalloutKind(Value(i)));
        return kinds;
    }();
    return all;
}

QString CalloutKind::rawValue() const { return QString::fromLatin1(kindInfo[m_value].rawValue); }
QString CalloutKind::symbol() const { return QString::fromLatin1(kindInfo[m_value].symbol); }

Color CalloutKind::tint() const
{
    const auto colours = CalloutPalette::rgb(rawValue());
    return Color(fromRgb(colours.light), fromRgb(colours.dark));
}

// The tint at 12 per cent opacity, so the fill follows it in light and dark.
Color CalloutKind::fill() const { return tint().withAlpha(0.12); }
QString CalloutKind::hex() const { return CalloutPalette::hex(CalloutPalette::rgb(rawValue()).light); }
QString CalloutKind::darkHex() const { return CalloutPalette::hex(CalloutPalette::rgb(rawValue()).dark); }

} // namespace MarkdownRenderer
