/*
 * Turns the stored density into the spacing of headings and editor paragraphs. The preference is
 * read by density(), whose result goes to headingStyle() or editorLineSpacing(). Those two round
 * the fractional values of the table, so changes to the table should be checked after rounding. A
 * density that is missing or unknown ends up as normal.
 */
#include "Tovel/Editor/TovelSpacing.h"

#include "TovelCore/Support/Preferences.h"

#include <cmath>

namespace TovelSpacing {

std::optional<Density> Density::fromRawValue(const QString &rawValue)
{
    for (Density density : allCases()) {
        if (density.rawValue() == rawValue)
            return density;
    }
    return std::nullopt;
}

QString Density::rawValue() const
{
    switch (m_case) {
    case compact:
        return QStringLiteral("compact");
    case comfortable:
        return QStringLiteral("comfortable");
    case normal:
        break;
    }
    return QStringLiteral("normal");
}

QList<qreal> Density::headingSpacingBefore() const
{
    // Compact is 0.6 and comfortable 1.45 times the normal value: 34 becomes 20.4 and 49.3. The
    // spacing after headings and the editor's line spacing keep the same factors.
    switch (m_case) {
    case compact:
        return {20.4, 16.8, 12};
    case comfortable:
        return {49.3, 40.6, 29};
    case normal:
        break;
    }
    return {34, 28, 20};
}

qreal Density::headingSpacingAfter() const
{
    return m_case == compact ? 3.6 : m_case == comfortable ? 8.7 : 6;
}

qreal Density::headingLineSpacing() const
{
    // Whole numbers already, which is why headingStyle() takes them unrounded.
    return m_case == compact ? 2 : m_case == comfortable ? 4 : 3;
}

qreal Density::editorLineSpacing() const
{
    return m_case == compact ? 3 : m_case == comfortable ? 7.25 : 5;
}

Density density(const Preferences &defaults)
{
    const std::optional<QString> stored = defaults.stringValue(densityKey);
    if (stored == QStringLiteral("compact"))
        return Density::compact;
    if (stored == QStringLiteral("comfortable"))
        return Density::comfortable;
    return Density::normal;
}

MarkdownHighlighter::HeadingStyle headingStyle(qreal body, Density density)
{
    using MarkdownHighlighter::HeadingStyle;
    HeadingStyle style;
    const qsizetype levels = HeadingStyle::bodyMultiples().size();
    // Heading levels count from 1, so size number 0 in the list belongs to level 1.
    for (int level = 1; level <= levels; ++level)
        style.sizes.append(HeadingStyle::scaledSize(level, body));
    // Rounding turns the compact 20.4, 16.8 and 12 into 20, 17 and 12.
    for (qreal before : density.headingSpacingBefore())
        style.spacingBefore.append(std::round(before));
    style.lineSpacing = density.headingLineSpacing();
    style.spacingAfter = std::round(density.headingSpacingAfter());
    return style;
}

qreal editorLineSpacing(Density density)
{
    return std::round(density.editorLineSpacing());
}

} // namespace TovelSpacing
