#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// The sizes and texts of the explore web that depend only on the graph and the camera.
namespace ExploreGeometry {

// Chip width and title size follow the zoom, within bounds.
qreal widthFactor(qreal scale);
qreal fontFactor(qreal scale);

struct ChipStyle {
    qreal maxWidth = 0;
    qreal fontSize = 0;
    qreal paddingX = 0;
    qreal paddingY = 0;
    bool semibold = false;
};
// The chip of a node at camera `scale`; other chips shrink once the web holds more than 16 nodes.
ChipStyle chipStyle(bool isCentre, qsizetype nodeCount, qreal scale);

// The stroke width of an edge of `weight`; a touched edge (one end traced) is wider.
qreal edgeWidth(int weight, bool touched);

// The group filter after the chip of `name` is clicked: none when every group or none would be on.
std::optional<QSet<QString>> toggledGroups(const std::optional<QSet<QString>> &current, const QStringList &all,
                                           const QString &name);

// "name count", with "Vault root" for the folder without a name.
QString groupChipText(const QString &name, int count);

// "+N more not shown", none for 0.
std::optional<QString> hiddenText(int hiddenCount);

} // namespace ExploreGeometry
