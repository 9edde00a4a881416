#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// What a window's toolbar composition keeps centred: the centre group, the groups that stay
// together (the first stands right of the centre spacer), an optional pair whose gap each reading
// reports, and the smallest gap between the leading items and the centre group.
struct ToolbarCompositionSpec {
    ToolbarCompositionSpec() = default;
    ToolbarCompositionSpec(QStringList centre, QList<QStringList> segments,
                           std::optional<std::pair<QString, QString>> fixedGapPair = std::nullopt)
        : centre(std::move(centre)), segments(std::move(segments)), fixedGapPair(std::move(fixedGapPair))
    {
    }

    QStringList centre;
    QList<QStringList> segments;
    std::optional<std::pair<QString, QString>> fixedGapPair;
    double minimumGap = 8;

    bool operator==(const ToolbarCompositionSpec &) const = default;
};
