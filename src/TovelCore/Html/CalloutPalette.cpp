/*
 * Resolves the word typed on a callout to a colour and hands that lookup to a renderer as
 * callbacks. A word is lowercased, reduced to a canonical kind, matched to a light and dark pair
 * and written as a hex string. The style sheets for exported pages sit alongside, and the dark
 * rules rely on the --callout-dark property.
 */
#include "TovelCore/Html/CalloutPalette.h"

#include "TovelCore/Html/MarkdownHTMLRenderer.h"

#include <QHash>

namespace CalloutPalette {

const QStringList &kinds()
{
    static const QStringList list{"note",    "abstract", "info",    "todo",   "tip",
                                  "important", "success", "question", "warning", "caution",
                                  "failure", "danger",   "bug",     "example", "quote"};
    return list;
}

std::optional<QString> kind(const QString &word)
{
    // Keys must be in lower case, as the word is lowercased before the lookup: "TLDR" becomes
    // "tldr" and gives "abstract".
    static const QHash<QString, QString> aliases{
        {"summary", "abstract"}, {"tldr", "abstract"},  {"hint", "tip"},        {"check", "success"},
        {"done", "success"},     {"help", "question"},  {"faq", "question"},    {"attention", "warning"},
        {"fail", "failure"},     {"missing", "failure"}, {"error", "danger"},   {"cite", "quote"},
    };
    const QString lower = word.toLower();
    if (const auto alias = aliases.constFind(lower); alias != aliases.cend())
        return *alias;
    if (kinds().contains(lower))
        return lower;
    return std::nullopt;
}

// Expects a canonical kind, so an alias such as "hint" gets the grey pair. "quote" has no entry
// and takes its grey from the same fallback.
Colours rgb(const QString &kind)
{
    static const QHash<QString, Colours> colours{
        {"note", {0x4D6585, 0x889DBA}},     {"tip", {0x177232, 0x3FB950}},      {"important", {0x7447C6, 0xAB7DF8}},
        {"warning", {0x865A00, 0xD29922}},  {"caution", {0xBC202A, 0xF85D56}},  {"abstract", {0x557094, 0x557094}},
        {"info", {0x557094, 0x557094}},     {"todo", {0x5B6BC6, 0x5B6BC6}},     {"question", {0x5B6BC6, 0x5B6BC6}},
        {"success", {0x1E9E49, 0x1E9E49}},  {"example", {0xC67700, 0xC67700}},  {"failure", {0xD83A2D, 0xD83A2D}},
        {"danger", {0xD83A2D, 0xD83A2D}},   {"bug", {0xD83A2D, 0xD83A2D}},
    };
    return colours.value(kind, Colours{0x72727A, 0x72727A});
}

QString hex(int colour)
{
    // The mask drops bits above the 24 colour bits and the padding keeps six digits: 0x1234 gives
    // "#001234".
    return QStringLiteral("#%1").arg(colour & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

std::optional<QString> hex(const QString &word, bool dark)
{
    // Aliases must be resolved before the colour lookup, which does not know them.
    const auto canonical = kind(word);
    if (!canonical)
        return std::nullopt;
    const Colours colours = rgb(*canonical);
    return hex(dark ? colours.dark : colours.light);
}

void tint(MarkdownHTMLRenderer &renderer, std::optional<bool> darkPage)
{
    if (!darkPage) {
        renderer.calloutTint = [](const QString &kind) { return hex(kind, false); };
        renderer.calloutTintDark = [](const QString &kind) { return hex(kind, true); };
        return;
    }
    // Copied into the callback, which may run after this function has returned.
    const bool dark = *darkPage;
    renderer.calloutTint = [dark](const QString &kind) { return hex(kind, dark); };
    // Clears a dark callback left by an earlier call, so a reused renderer does not keep writing
    // both tints.
    renderer.calloutTintDark = nullptr;
}

const QString &stylesheet()
{
    static const QString css = QStringLiteral(
        ".callout { border-left: 3px solid; padding: 10px 14px; border-radius: 0 8px 8px 0; margin: 0 0 1rem; }\n"
        ".callout-title { font-weight: 600; display: block; margin-bottom: 0.3rem; }\n"
        ".callout p { margin: 0 0 0.5rem; }\n"
        ".callout p:last-child { margin-bottom: 0; }");
    return css;
}

// The selectors match elements that carry an inline style. !important is needed because an inline
// declaration would otherwise win over a style sheet rule.
const QString &darkRules()
{
    static const QString css = QStringLiteral(
        ".callout[style] { border-left-color: var(--callout-dark) !important;\n"
        "  background: color-mix(in srgb, var(--callout-dark) 12%, transparent) !important; }\n"
        ".callout-title[style] { color: var(--callout-dark) !important; }");
    return css;
}

} // namespace CalloutPalette
