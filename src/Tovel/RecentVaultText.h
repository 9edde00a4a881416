#pragma once

#include <QString>
#include <optional>

// The texts of the launcher's recent-vault section.
namespace RecentVaultText {

inline const QString notConnectedHelp = QStringLiteral("Not connected. Connect the disk or network drive, then open it again.");

// "1 vault", "2 vaults"; absent for an empty list.
std::optional<QString> count(qsizetype vaults);
// The path with the home folder shown as "~" when the path lies inside it by whole components.
QString shownPath(const QString &path, const QString &home);
// The full path, and for a vault whose disk is not connected, a line saying so.
QString helpTag(const QString &path, bool isAvailable);

} // namespace RecentVaultText
