/*
 * Reads a "tovel" URL into a route and writes a route back as URL text. fromUrl() picks the route
 * by host word and takes the payload from UrlText, or from VaultURL for a vault; absoluteString()
 * is the opposite direction and uses the same host words. A new route therefore has to be added to
 * both.
 */
#include "TovelCore/Url/TovelURL.h"

#include "TovelCore/Support/TextRules.h"
#include "TovelCore/Url/UrlText.h"
#include "TovelCore/Url/VaultURL.h"

std::optional<TovelURL> TovelURL::fromUrl(const QUrl &url)
{
    if (url.scheme().toLower() != scheme())
        return std::nullopt;
    const QString payload = UrlText::payload(url);
    // A path of slashes alone comes back as "/", which counts as no payload here.
    const bool present = !payload.isEmpty() && payload != QLatin1String("/");
    const QString host = url.host(QUrl::FullyEncoded).toLower();
    if (host.isEmpty())
        return std::nullopt;

    if (host == QLatin1String("note"))
        return present ? std::optional(note(payload)) : std::nullopt;
    if (host == QLatin1String("noteid"))
        return present ? std::optional(noteID(payload)) : std::nullopt;
    if (host == QLatin1String("daily"))
        return daily();
    // Search is the one route with an optional payload: without text it becomes an empty query.
    if (host == QLatin1String("search"))
        return search(present ? payload : QString());
    if (host == QLatin1String("tag")) {
        // A nested tag is one name across its slashes: "project/alpha", not "alpha".
        const QString whole = UrlText::wholePathPayload(url);
        if (whole.isEmpty())
            return std::nullopt;
        return tag(TextRules::trimmedOf(whole, u'#'));
    }
    if (host == QLatin1String("settings"))
        return settings();
    if (host == QLatin1String("export"))
        return present ? std::optional(export_(payload)) : std::nullopt;
    if (host == QLatin1String("vault")) {
        if (auto name = VaultURL::requestedName(url))
            return vault(*name);
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<TovelURL> TovelURL::fromString(const QString &urlText)
{
    return fromUrl(QUrl(urlText));
}

QString TovelURL::absoluteString() const
{
    QString path;
    switch (m_kind) {
    case Kind::note: path = QStringLiteral("note/"); break;
    case Kind::noteID: path = QStringLiteral("noteid/"); break;
    case Kind::search: path = m_payload.isEmpty() ? QStringLiteral("search") : QStringLiteral("search/"); break;
    case Kind::tag: path = QStringLiteral("tag/"); break;
    case Kind::export_: path = QStringLiteral("export/"); break;
    case Kind::vault: path = QStringLiteral("vault/"); break;
    case Kind::daily: path = QStringLiteral("daily"); break;
    case Kind::settings: path = QStringLiteral("settings"); break;
    }
    // Slashes are encoded as well, so the id "Work/Plan.md" becomes "noteid/Work%2FPlan%2Emd" and
    // stays a single path component for fromUrl() to read.
    if (m_kind != Kind::daily && m_kind != Kind::settings)
        path += UrlText::percentEncodedAlphanumerics(m_payload);
    return scheme() + QStringLiteral("://") + path;
}

QString TovelURL::titleFromId(const QString &id)
{
    const qsizetype slash = id.lastIndexOf(QLatin1Char('/'));
    QString name = slash < 0 ? id : id.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot in first place is part of the name: ".draft" stays whole, while "Work/plan.v2.md"
    // gives "plan.v2".
    if (dot > 0)
        name.truncate(dot);
    return name;
}
