#include "Shared/CanvasBoardKit/CanvasLink.h"

#include <QRegularExpression>
#include <QStringList>

namespace CanvasLink {

namespace {

bool hasSpace(const QString &text)
{
    for (const QChar c : text)
        if (c.isSpace())
            return true;
    return false;
}

bool isWebScheme(const QString &scheme)
{
    const QString lower = scheme.toLower();
    return lower == u"http" || lower == u"https";
}

// Only lower-case ASCII letters, digits and inner hyphens pass, so the caller must lower the case
// first.
bool isLabel(const QString &label)
{
    if (label.isEmpty() || label.startsWith(u'-') || label.endsWith(u'-'))
        return false;
    for (const QChar c : label)
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-'))
            return false;
    return true;
}

} // namespace

bool isExplicitLink(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || hasSpace(trimmed))
        return false;
    const QUrl url(trimmed, QUrl::StrictMode);
    return url.isValid() && isWebScheme(url.scheme()) && !url.host().isEmpty();
}

bool looksLikeHost(const QString &text)
{
    const QStringList pieces = text.split(QRegularExpression(QStringLiteral("[/?#]")), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return false;
    QString authority = pieces.first();
    // Drops user information before the host; without an "@" lastIndexOf gives -1, so mid(0) keeps
    // everything.
    authority = authority.mid(authority.lastIndexOf(u'@') + 1);
    const QStringList parts = authority.split(u':');
    if (parts.size() > 2)
        return false;
    if (parts.size() == 2) {
        if (parts.at(1).isEmpty())
            return false;
        for (const QChar c : parts.at(1))
            if (c < u'0' || c > u'9')
                return false;
    }
    const QString host = parts.first().toLower();
    if (host == u"localhost")
        return true;
    const QStringList labels = host.split(u'.');
    if (labels.size() < 2)
        return false;
    for (const QString &label : labels)
        if (!isLabel(label))
            return false;
    // The letter-only ending keeps numbers and abbreviations from becoming links: "1.5" fails on
    // its digit, "e.g" on its single letter.
    const QString &last = labels.last();
    if (last.size() < 2)
        return false;
    for (const QChar c : last)
        if (c < u'a' || c > u'z')
            return false;
    return true;
}

std::optional<QUrl> openableURL(const QString &address)
{
    const QString text = address.trimmed();
    if (text.isEmpty() || hasSpace(text))
        return std::nullopt;
    if (text.contains(QLatin1StringView("://")) || text.startsWith(QLatin1StringView("mailto:"), Qt::CaseInsensitive)) {
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid())
            return std::nullopt;
        if (isWebScheme(url.scheme()) && !url.host().isEmpty())
            return url;
        if (url.scheme().toLower() == u"mailto")
            return url;
        return std::nullopt;
    }
    if (!looksLikeHost(text))
        return std::nullopt;
    const QUrl url(QStringLiteral("https://") + text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace CanvasLink
