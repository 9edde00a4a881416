/*
 * An update checker is tested in three layers: its pure decisions about versions, addresses, feeds
 * and due times, then whole checks against a fake fetcher, then the real fetcher against a small
 * server on the loopback. A check asks the fetcher for the feed, decodes the body, records the
 * time and reports an update through a callback. With the fake, nothing comes back until the test
 * calls answer(), so a test can change or release things while a request is open. The real fetcher
 * needs a running event loop, which also drives the server.
 */
#include "Tovel/UpdateChecker.h"
#include "Tovel/UpdateFetcher.h"
#include "TovelCore/Support/Preferences.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Hands each request's answer over when the test says so, as a network would later.
class FakeFetcher final : public UpdateFetcher {
public:
    void fetch(const QUrl &url, Done done) override
    {
        // The address list only grows, so its size is the total number of requests made, answered
        // or not.
        requested.append(url);
        pending.append(std::move(done));
    }
    // Answers go out in the order of the requests, one for each call. Without an open request the
    // test is marked as failed and no callback runs.
    void answer(std::optional<QByteArray> body)
    {
        ASSERT_FALSE(pending.isEmpty());
        // The callback leaves the list before it runs, so a new request made from inside it is
        // queued cleanly behind the others.
        pending.takeFirst()(std::move(body));
    }

    QList<QUrl> requested;
    QList<Done> pending;
};

const QUrl feedUrl(QStringLiteral("https://updates.example.org/tovel.json"));
const QUrl fallbackUrl(QStringLiteral("https://example.org/download"));

// Builds a feed body by plain insertion. Nothing is escaped, so neither argument may contain
// quotes or backslashes.
QByteArray feed(const QString &version, const QString &download = {})
{
    QString json = QStringLiteral("{\"version\": \"%1\"").arg(version);
    // An empty address leaves the key out altogether, and the checker then has to use the fallback
    // address.
    if (!download.isEmpty())
        json += QStringLiteral(", \"downloadURL\": \"%1\"").arg(download);
    return (json + QStringLiteral("}")).toUtf8();
}

// The order of the members matters: the store and the fetcher are handed to the checker, so they
// are built before it and destroyed after it. The pointer lets a test release the checker early
// while both live on.
struct CheckerFixture {
    Preferences defaults{QString()};
    FakeFetcher fetcher;
    std::unique_ptr<UpdateChecker> checker;

    explicit CheckerFixture(const QString &current = QStringLiteral("3.0"), bool prefersFallback = false)
        : checker(std::make_unique<UpdateChecker>(current, feedUrl, fallbackUrl, prefersFallback, defaults, fetcher))
    {
    }
};

} // namespace

TEST(UpdateChecker, ComparesVersionsByTheNumbersOfTheirPieces)
{
    // Pieces are compared as numbers from left to right, with missing ones counted as 0: 1.10
    // beats 1.9 because 10 is more than 9, and 1.2.0 equals 1.2.
    struct Case {
        const char *current;
        const char *feed;
        bool newer;
    };
    const Case cases[] = {
        {"1.2", "1.2.0", false},
        {"1.9", "1.10", true},
        {"2.0", "2.0b3", true},   // the feed's pieces read 2 and 3
        {"", "0.0.1", true},
        {"1.10", "1.9", false},
        {"1..2", "1.2", false},   // empty pieces are dropped
        {"1.x", "1.0.1", true},   // a piece without digits is 0
        {"1.99999999999999999999", "1.1", true}, // too large to read: 0
    };
    for (const Case &c : cases) {
        EXPECT_EQ(UpdateChecker::isOlder(QString::fromUtf8(c.current), QString::fromUtf8(c.feed)), c.newer)
            << c.current << " against " << c.feed;
        // The second route has to agree with the first: an update is offered exactly when the
        // current version is older than the feed's.
        EXPECT_EQ(UpdateChecker::updateAvailable(QString::fromUtf8(c.current), {QString::fromUtf8(c.feed), std::nullopt},
                                                 fallbackUrl, false)
                      .has_value(),
                  c.newer);
    }
}

TEST(UpdateChecker, ChoosesTheDownloadAddress)
{
    struct Case {
        std::optional<QString> download;
        bool prefersFallback;
        QUrl expected;
    };
    const QUrl direct(QStringLiteral("https://example.org/Tovel-4.0.tar.gz"));
    // The feed's own address is used only if it is a web address and the fallback is not
    // preferred. A missing, malformed or relative one gives way to the fallback, but the update is
    // still offered.
    const Case cases[] = {
        {direct.toString(), false, direct},
        {direct.toString(), true, fallbackUrl},
        {std::nullopt, false, fallbackUrl},
        {QStringLiteral("http://[broken"), false, fallbackUrl},
        // An address from the network never opens a local file or runs anything.
        {QStringLiteral("file:///usr/bin/xterm"), false, fallbackUrl},
        {QStringLiteral("javascript:alert(1)"), false, fallbackUrl},
        {QStringLiteral("/tmp/Tovel-4.0.tar.gz"), false, fallbackUrl},
    };
    for (const Case &c : cases) {
        const auto update = UpdateChecker::updateAvailable(QStringLiteral("3.0"), {QStringLiteral("4.0"), c.download},
                                                           fallbackUrl, c.prefersFallback);
        // 4.0 is newer than 3.0 in every row, so there has to be an update; it is dereferenced
        // next.
        ASSERT_TRUE(update.has_value());
        EXPECT_EQ(*update, (UpdateChecker::Update{QStringLiteral("4.0"), c.expected})) << c.download.value_or(QStringLiteral("none")).toStdString();
    }
}

TEST(UpdateChecker, DecodesOnlyAnObjectWithAStringVersion)
{
    using Feed = UpdateChecker::Feed;
    // A null address counts as absent, and keys the checker does not know are ignored.
    EXPECT_EQ(Feed::decode(R"({"version":"4.0","downloadURL":null,"notes":[1]})"), (Feed{QStringLiteral("4.0"), std::nullopt}));
    EXPECT_EQ(Feed::decode(R"({"version":"4.0","downloadURL":"https://x.org/a"})"),
              (Feed{QStringLiteral("4.0"), QStringLiteral("https://x.org/a")}));
    // A wrong type spoils the whole feed. With 7 as the address it is rejected, although null or
    // no address at all would pass.
    for (const char *body : {"", "[]", "\"4.0\"", R"({"version":4})", R"({"downloadURL":"https://x.org"})",
                             R"({"version":"4.0","downloadURL":7})", "<html>503</html>", R"({"version":"4.0")"})
        EXPECT_FALSE(Feed::decode(body).has_value()) << body;
}

TEST(UpdateChecker, AutomaticCheckIsDueAfterTwentyThreeHoursAndWhenEnabled)
{
    const QDateTime now = QDateTime::fromString(QStringLiteral("2026-03-01T12:00:00Z"), Qt::ISODate);
    EXPECT_TRUE(UpdateChecker::autoCheckIsDue(now, std::nullopt));
    // The limit is 23 hours, or 23 * 3600 = 82,800 seconds. One second less is too early, and
    // exactly 82,800 is due.
    EXPECT_FALSE(UpdateChecker::autoCheckIsDue(now, now.addSecs(-82'799)));
    EXPECT_TRUE(UpdateChecker::autoCheckIsDue(now, now.addSecs(-82'800)));

    CheckerFixture f;
    // The time of the last check is stored as ISO text with milliseconds, and here it is one
    // second short of due.
    f.defaults.setValue(UpdateChecker::lastCheckKey, now.addSecs(-82'799).toString(Qt::ISODateWithMs));
    f.checker->autoCheckIfDue(now, [](const UpdateChecker::Update &) {});
    EXPECT_TRUE(f.fetcher.requested.isEmpty());
    // A value that is no date counts as no check at all.
    f.defaults.setValue(UpdateChecker::lastCheckKey, QStringLiteral("yesterday"));
    f.checker->autoCheckIfDue(now, [](const UpdateChecker::Update &) {});
    EXPECT_EQ(f.fetcher.requested, QList<QUrl>{feedUrl});

    f.defaults.setValue(UpdateChecker::lastCheckKey, QVariant());
    f.defaults.setValue(UpdateChecker::enabledKey, false);
    EXPECT_FALSE(UpdateChecker::isAutoCheckEnabled(f.defaults));
    // No usable last check is left, so only the switch can hold this request back. The count stays
    // at the one request made above.
    f.checker->autoCheckIfDue(now, [](const UpdateChecker::Update &) {});
    EXPECT_EQ(f.fetcher.requested.size(), 1);
    EXPECT_TRUE(UpdateChecker::enabledKey.startsWith(QStringLiteral("app.tovel.")));
}

TEST(UpdateChecker, CheckNowRecordsTheCheckOnlyWhenTheFeedDecodes)
{
    CheckerFixture f;
    QList<std::optional<UpdateChecker::Update>> reports;
    // The callback takes an optional because a manual check also reports when there is nothing to
    // offer. The automatic one is called only with an update.
    const auto record = [&reports](std::optional<UpdateChecker::Update> update) { reports.append(update); };

    f.checker->checkNow(record);
    // No value stands for a failed transfer, as opposed to a body that arrived but does not
    // decode.
    f.fetcher.answer(std::nullopt); // no network
    f.checker->checkNow(record);
    f.fetcher.answer(QByteArray("Service Unavailable"));
    // Both failures are reported as no update, and neither counts as a check.
    EXPECT_EQ(reports, (QList<std::optional<UpdateChecker::Update>>{std::nullopt, std::nullopt}));
    EXPECT_FALSE(f.defaults.contains(UpdateChecker::lastCheckKey));

    // The body is what counts, whatever status it was served with.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    f.checker->checkNow(record);
    f.fetcher.answer(feed(QStringLiteral("3.1")));
    ASSERT_EQ(reports.size(), 3);
    EXPECT_EQ(reports.last(), (UpdateChecker::Update{QStringLiteral("3.1"), fallbackUrl}));
    const QDateTime stored =
        QDateTime::fromString(f.defaults.stringValue(UpdateChecker::lastCheckKey).value_or(QString()), Qt::ISODateWithMs);
    // A second of slack on either side keeps the comparison clear of rounding. A missing entry
    // would parse as an invalid date and fail the first condition.
    EXPECT_TRUE(stored.isValid() && stored >= before && stored <= QDateTime::currentDateTimeUtc().addSecs(1));

    // Not newer: decoded, so recorded, but nothing to report.
    f.defaults.remove(UpdateChecker::lastCheckKey);
    // The entry was removed just before, so finding it again afterwards proves that this check
    // wrote it.
    f.checker->checkNow(record);
    f.fetcher.answer(feed(QStringLiteral("3.0")));
    EXPECT_EQ(reports.last(), std::nullopt);
    EXPECT_TRUE(f.defaults.contains(UpdateChecker::lastCheckKey));
}

TEST(UpdateChecker, AutomaticCheckReportsEachVersionOnce)
{
    CheckerFixture f;
    QStringList reported;
    const auto check = [&] {
        // The clock runs two days ahead, 172,800 seconds, so each check is due even though the one
        // before has just recorded its time.
        f.checker->autoCheckIfDue(QDateTime::currentDateTimeUtc().addDays(2),
                                  [&reported](const UpdateChecker::Update &update) { reported.append(update.version); });
    };
    check();
    f.fetcher.answer(feed(QStringLiteral("3.1")));
    check();
    // The same version arrives a second time and is not reported again. Only the differing 3.2
    // gets through.
    f.fetcher.answer(feed(QStringLiteral("3.1")));
    EXPECT_EQ(reported, QStringList{QStringLiteral("3.1")});
    check();
    f.fetcher.answer(feed(QStringLiteral("3.2")));
    EXPECT_EQ(reported, (QStringList{QStringLiteral("3.1"), QStringLiteral("3.2")}));
    // Just the latest reported version is remembered, not a list of them.
    EXPECT_EQ(f.defaults.stringValue(UpdateChecker::notifiedVersionKey), QStringLiteral("3.2"));
}

TEST(UpdateChecker, ACheckerReleasedBeforeTheAnswerCallsNothingAndStoresNothing)
{
    CheckerFixture f;
    int calls = 0;
    // Both kinds of check are started and left open, so two callbacks wait in the fetcher when the
    // checker goes.
    f.checker->checkNow([&calls](std::optional<UpdateChecker::Update>) { ++calls; });
    f.checker->autoCheckIfDue(QDateTime::currentDateTimeUtc(), [&calls](const UpdateChecker::Update &) { ++calls; });
    f.checker.reset();
    // 9.0 is newer than 3.0, so a living checker would report it and write to the store. The
    // waiting callbacks have to notice that theirs is gone.
    f.fetcher.answer(feed(QStringLiteral("9.0")));
    f.fetcher.answer(feed(QStringLiteral("9.0")));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(f.defaults.keys().isEmpty());
}

#include <QCoreApplication>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// A server on the loopback that answers every request with `response`, verbatim.
class CannedHttpServer {
public:
    // The handlers run on the event loop of the thread that created the server, so a request is
    // answered only while a test is spinning a loop.
    explicit CannedHttpServer(QByteArray response) : m_response(std::move(response))
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                // The blank line ends the request's headers. A read without it gets no answer.
                if (!socket->readAll().contains("\r\n\r\n"))
                    return;
                socket->write(m_response);
                // The socket closes only after the written bytes have gone out, so the response is
                // not cut short.
                socket->disconnectFromHost();
            });
        });
        // With no port given the system picks a free one, which url() then reads back. Tests run
        // side by side do not collide.
        m_server.listen(QHostAddress::LocalHost);
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/feed.json").arg(m_server.serverPort())); }

private:
    QTcpServer m_server;
    QByteArray m_response;
};

QByteArray httpResponse(const QByteArray &status, const QByteArray &body)
{
    // The length is taken from the body, so even the oversized response is well formed and can be
    // refused only for its size.
    return "HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// Turns the fetcher's callback into a plain return value by spinning a local event loop until the
// answer is in.
std::optional<QByteArray> fetched(NetworkUpdateFetcher &fetcher, const QUrl &url)
{
    std::optional<QByteArray> body;
    bool done = false;
    QEventLoop loop;
    fetcher.fetch(url, [&](std::optional<QByteArray> answer) {
        body = std::move(answer);
        done = true;
        loop.quit();
    });
    // After ten seconds the loop ends anyway, so a lost answer shows up as a failed check and not
    // as a test that hangs.
    QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
    // A callback that ran inside fetch() has already called quit(), which has no effect on a loop
    // not yet started. Entering it then would wait for the timeout.
    if (!done)
        loop.exec();
    EXPECT_TRUE(done);
    return body;
}

} // namespace

TEST(NetworkUpdateFetcher, HandsOverTheBodyWhateverTheStatusButNotAnOversizedOne)
{
    NetworkUpdateFetcher fetcher;
    const QByteArray json = feed(QStringLiteral("4.0"));
    CannedHttpServer failing(httpResponse("503 Service Unavailable", json));
    // The status is 503, yet the body has to come through unchanged.
    EXPECT_EQ(fetched(fetcher, failing.url()), json);

    Preferences defaults{QString()};
    // The same server again, now through the whole checker: the feed carries no address, so 4.0 is
    // offered with the fallback.
    UpdateChecker checker(QStringLiteral("3.0"), failing.url(), fallbackUrl, false, defaults, fetcher);
    std::optional<UpdateChecker::Update> update;
    QEventLoop loop;
    checker.checkNow([&](std::optional<UpdateChecker::Update> answer) {
        update = answer;
        loop.quit();
    });
    QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(update, (UpdateChecker::Update{QStringLiteral("4.0"), fallbackUrl}));

    // The padding alone is one byte over the limit. Spaces before an object are valid JSON, so the
    // body would decode if it were let through, and only its size can be the reason for having no
    // value.
    CannedHttpServer flooding(httpResponse("200 OK", QByteArray(NetworkUpdateFetcher::maximumBodySize + 1, ' ') + json));
    EXPECT_EQ(fetched(fetcher, flooding.url()), std::nullopt);
}
