#pragma once

#include <QString>
#include <optional>

// The regions of a window that the toolbar composition centres over: the content, and the card
// whose left edge ends that area on the right.
enum class ToolbarComposerRegion { content, card };

namespace ToolbarComposerRegions {
QString rawValue(ToolbarComposerRegion region);
std::optional<ToolbarComposerRegion> fromRawValue(const QString &raw);
// "toolbarComposer." followed by the raw value: the objectName of the region's anchor widget.
QString anchorIdentifier(ToolbarComposerRegion region);
} // namespace ToolbarComposerRegions
