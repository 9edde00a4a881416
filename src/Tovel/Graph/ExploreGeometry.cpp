/*
 * Computes chip styles, edge widths, filter changes and labels for the explore web. No function
 * here keeps state, so the results depend only on the arguments and can be worked out again at
 * each zoom step.
 */
#include "Tovel/Graph/ExploreGeometry.h"

#include <algorithm>
#include <cmath>

namespace ExploreGeometry {

qreal widthFactor(qreal scale) { return std::clamp(scale, 0.7, 1.3); }

qreal fontFactor(qreal scale) { return std::clamp(scale, 0.8, 1.3); }

ChipStyle chipStyle(bool isCentre, qsizetype nodeCount, qreal scale)
{
    // The centre is tested first, so a large web never shrinks it. With 16 nodes the others are
    // still 120 wide; with 17 they are 84.
    ChipStyle style;
    if (isCentre)
        style = {190, 13, 13, 8, true};
    else if (nodeCount > 16)
        style = {84, 10.5, 9, 5, false};
    else
        style = {120, 11.5, 9, 5, false};
    // Padding is not scaled. At scale 0.5 the factors stop at 0.7 and 0.8, so 120 becomes 84 and
    // 11.5 becomes 9.2.
    style.maxWidth *= widthFactor(scale);
    style.fontSize *= fontFactor(scale);
    return style;
}

qreal edgeWidth(int weight, bool touched)
{
    // Weights below 1 count as 1, since the logarithm needs a positive number. Weight 1 gives 1.2,
    // weight 4 gives 2.6, and from weight 6 the width stays at 3, or 4.2 when touched.
    const double length = 0.7 * std::log2(std::max(double(weight), 1.0));
    const qreal width = length < 1.8 ? length + 1.2 : 3.0;
    return touched ? width * 1.4 : width;
}

std::optional<QSet<QString>> toggledGroups(const std::optional<QSet<QString>> &current, const QStringList &all,
                                           const QString &name)
{
    const QSet<QString> every(all.cbegin(), all.cend());
    // No filter means every group is on. With a, b and c, clicking a leaves {b, c}; clicking it
    // again restores the full set, which is returned as no filter.
    QSet<QString> on = current.value_or(every);
    if (on.contains(name))
        on.remove(name);
    else
        on.insert(name);
    if (on.isEmpty() || on == every)
        return std::nullopt;
    return on;
}

QString groupChipText(const QString &name, int count)
{
    return (name.isEmpty() ? QStringLiteral("Vault root") : name) + QLatin1Char(' ') + QString::number(count);
}

std::optional<QString> hiddenText(int hiddenCount)
{
    if (hiddenCount < 1)
        return std::nullopt;
    return QStringLiteral("+") + QString::number(hiddenCount) + QStringLiteral(" more not shown");
}

} // namespace ExploreGeometry
