#pragma once

#include <QList>
#include <QString>
#include <optional>

// The two panes of the editor area.
enum class TovelPane { primary, secondary };

namespace TovelPanes {
inline const QList<TovelPane> &allCases()
{
    static const QList<TovelPane> cases{TovelPane::primary, TovelPane::secondary};
    return cases;
}
inline bool isSecondary(TovelPane pane) { return pane == TovelPane::secondary; }
QString rawValue(TovelPane pane);
// Exactly "primary" or "secondary"; any other text gives nothing.
std::optional<TovelPane> fromRawValue(const QString &raw);
} // namespace TovelPanes

inline size_t qHash(TovelPane pane, size_t seed = 0) { return ::qHash(int(pane), seed); }
