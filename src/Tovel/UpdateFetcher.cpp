/*
 * Fetches a URL asynchronously and reports the result from the finished handler, whether the
 * transfer succeeded, failed or was aborted for its size.
 */
#include "Tovel/UpdateFetcher.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

void NetworkUpdateFetcher::fetch(const QUrl &url, Done done)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMilliseconds);
    QNetworkReply *reply = m_manager.get(request);
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, tooLarge](qint64 received, qint64 total) {
        // The flag must be set before the abort, which can emit finished at once; that handler
        // then discards what was received.
        if (received > maximumBodySize || total > maximumBodySize) {
            *tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, tooLarge, done = std::move(done)] {
        reply->deleteLater();
        const QByteArray body = reply->readAll();
        if (*tooLarge || body.isEmpty())
            done(std::nullopt);
        else
            done(body);
    });
}
