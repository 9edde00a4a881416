#include "Shared/CanvasBoardKit/CanvasLink.h"

namespace CanvasLink {

std::optional<QUrl> openableURL(const QString &address)
{
    QString text;
    text.reserve(address.size());
    for (const QChar c : address)
        if (!c.isSpace())
            text.append(c);
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https" && scheme != u"mailto")
        return std::nullopt;
    return url;
}

} // namespace CanvasLink
