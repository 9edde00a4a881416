#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// One route of the application's own "tovel" URL scheme, read from or written to a URL.
//
// The payload of a route (a title, a note id, a query, ...) is plain text for the caller to look
// up among the loaded notes or the index; it is never a file path and must not be used as one.
class TovelURL {
public:
    // One case per route; the host word of each is its raw value. `export_` is the "export"
    // route (the word itself is reserved in C++).
    enum class Kind { note, noteID, search, tag, export_, vault, daily, settings };

    static TovelURL note(QString title) { return TovelURL(Kind::note, std::move(title)); }
    static TovelURL noteID(QString id) { return TovelURL(Kind::noteID, std::move(id)); }
    static TovelURL search(QString query) { return TovelURL(Kind::search, std::move(query)); }
    static TovelURL tag(QString name) { return TovelURL(Kind::tag, std::move(name)); }
    static TovelURL export_(QString formatWord) { return TovelURL(Kind::export_, std::move(formatWord)); }
    static TovelURL vault(QString name) { return TovelURL(Kind::vault, std::move(name)); }
    static TovelURL daily() { return TovelURL(Kind::daily, {}); }
    static TovelURL settings() { return TovelURL(Kind::settings, {}); }

    // The route a URL names, or nothing when it is not one: another scheme, no host, an unknown
    // host word, or a route that needs a payload and has none. Scheme and host are read without
    // regard to case; the payload keeps its case and spaces.
    static std::optional<TovelURL> fromUrl(const QUrl &url);
    static std::optional<TovelURL> fromString(const QString &urlText);

    // The URL text of the route: "tovel://" and the host word, then "/" and the payload with every
    // UTF-8 byte but ASCII letters and digits percent-encoded. The text is ASCII only.
    QString absoluteString() const;
    // The same as a URL. Prefer absoluteString() where the exact text matters: QUrl shows some
    // encoded characters (such as "%2D") decoded.
    QUrl url() const { return QUrl(absoluteString(), QUrl::StrictMode); }

    // The title by which a note id can be looked up: the id's last component without extension.
    static QString titleFromId(const QString &id);

    static QString scheme() { return QStringLiteral("tovel"); }

    Kind kind() const { return m_kind; }
    // The route's text; empty for `daily` and `settings`.
    const QString &payload() const { return m_payload; }

    bool operator==(const TovelURL &) const = default;

private:
    TovelURL(Kind kind, QString payload) : m_kind(kind), m_payload(std::move(payload)) {}

    Kind m_kind;
    QString m_payload;
};
