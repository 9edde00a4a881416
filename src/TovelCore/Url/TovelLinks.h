#pragma once

#include <QString>
#include <optional>

// The application's outward web links and the flags that decide which of them are offered.
namespace TovelLinks {

inline const QString site = QStringLiteral("https://tovel.app");
inline const QString help = QStringLiteral("https://tovel.app/help");
inline const QString privacy = QStringLiteral("https://tovel.app/privacy");
inline const QString terms = QStringLiteral("https://tovel.app/terms");
inline const QString complaints = QStringLiteral("https://tovel.app/complaints");
inline const QString donate = QStringLiteral("https://tovel.app/donate");
inline const QString review = QStringLiteral("https://apps.apple.com/app/tovel/id0000000000?action=write-review");
inline const QString halvo = QStringLiteral("https://halvo.app");
inline const QString otherApp = QStringLiteral("https://tovel.app/more");

// This build is not the store-distributed one, so the review link is never offered.
inline constexpr bool isOnAppStore = false;

// Where a store-installed build keeps its receipt; nothing for builds that have none (every
// Linux build).
std::optional<QString> receiptLocation();

// Whether the donation link is offered: unless a receipt file exists at `receipt`. Only shows or
// hides the link; nothing is validated or unlocked.
bool showsDonateLink(const std::optional<QString> &receipt);
// The same for this build's receipt location; reads the file system every time.
bool showsDonateLink();

} // namespace TovelLinks
