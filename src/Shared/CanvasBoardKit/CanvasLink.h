#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace CanvasLink {

// A complete web address: one word that parses with the scheme "http" or "https" and a host.
bool isExplicitLink(const QString &text);

// The URL a link card may open: a web address with a host, a mail address, or a bare host name
// (with an optional port and path) taken as "https://"; nothing for text with white space inside
// or any other scheme.
std::optional<QUrl> openableURL(const QString &address);

// Whether the text up to its path is a host name ("localhost" or dotted labels ending in a
// letter-only label of two or more), with a numeric port at most.
bool looksLikeHost(const QString &text);

} // namespace CanvasLink
