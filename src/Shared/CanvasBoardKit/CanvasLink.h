#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace CanvasLink {

// The address of a link card as a URL it may open: white space trimmed and removed within, and
// only web (http, https) or mail (mailto) addresses; nothing for anything else.
std::optional<QUrl> openableURL(const QString &address);

} // namespace CanvasLink
