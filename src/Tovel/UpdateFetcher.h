#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QUrl>
#include <functional>
#include <optional>

// Fetches one address for the update checker. `done` is called once, on the thread that called
// `fetch`, with the body the server sent (whatever its status), or nothing when no body came.
class UpdateFetcher {
public:
    using Done = std::function<void(std::optional<QByteArray> body)>;
    virtual ~UpdateFetcher() = default;
    virtual void fetch(const QUrl &url, Done done) = 0;
};

// A plain GET through Qt's network access. The body is outside input: one larger than
// `maximumBodySize` is cut off and counts as none, and a silent server is given up on after
// `timeoutMilliseconds`.
class NetworkUpdateFetcher final : public UpdateFetcher {
public:
    static constexpr qint64 maximumBodySize = 64 * 1024;
    static constexpr int timeoutMilliseconds = 30'000;

    void fetch(const QUrl &url, Done done) override;

private:
    QNetworkAccessManager m_manager;
};
