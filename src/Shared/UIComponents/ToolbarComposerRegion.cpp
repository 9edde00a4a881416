/*
 * Converts window regions to and from their raw strings, and builds the objectName by which
 * ToolbarComposition::anchor() finds a region's widget, such as "toolbarComposer.card".
 */
#include "Shared/UIComponents/ToolbarComposerRegion.h"

namespace ToolbarComposerRegions {

QString rawValue(ToolbarComposerRegion region)
{
    return region == ToolbarComposerRegion::content ? QStringLiteral("content") : QStringLiteral("card");
}

std::optional<ToolbarComposerRegion> fromRawValue(const QString &raw)
{
    if (raw == QLatin1String("content"))
        return ToolbarComposerRegion::content;
    if (raw == QLatin1String("card"))
        return ToolbarComposerRegion::card;
    // The match is exact and case-sensitive, so "Card" or an empty string gives no region.
    return std::nullopt;
}

QString anchorIdentifier(ToolbarComposerRegion region)
{
    return QStringLiteral("toolbarComposer.") + rawValue(region);
}

} // namespace ToolbarComposerRegions
