#include "Tovel/InstanceChannel.h"

#include "ShellTestSupport.h"

#include <QDir>
#include <QLocalSocket>
#include <QLockFile>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QtEndian>
#include <future>
#include <gtest/gtest.h>

namespace {

InstanceMessage message(const QString &type, const QStringList &items = {}, const QString &text = QString())
{
    return InstanceMessage{type, items, text};
}

// Waits for a call made on another thread while the channel serves on this one.
template <typename T> T served(std::future<T> &future)
{
    while (future.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return future.get();
}

// A running instance in its own runtime folder that answers every message with its type.
struct Instance {
    QTemporaryDir runtime{QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).filePath(QStringLiteral("instance-XXXXXX"))};
    InstanceChannel channel{runtime.path()};
    QList<InstanceMessage> received;
    Instance()
    {
        channel.setHandler([this](const InstanceMessage &message) {
            received.append(message);
            return message.type == InstanceMessage::addToDailyNote ? QStringLiteral("answer ") + message.text : QString();
        });
    }
};

} // namespace

TEST(InstanceMessage, CommandLinesBecomeRequests)
{
    const QString cwd = QStringLiteral("/home/me/work");
    const auto input = [] { return QStringLiteral("  selected text\n"); };
    const auto file = [](const QString &path) { return QUrl::fromLocalFile(path).toString(); };
    using Messages = std::optional<QList<InstanceMessage>>;
    const struct {
        QStringList arguments;
        Messages messages;
    } cases[] = {
        {{}, QList{message(InstanceMessage::reopen)}},
        {{QStringLiteral("tovel://open?title=A"), QStringLiteral("notes"), QStringLiteral("TOVEL:daily"), QStringLiteral("/abs/b.md")},
         QList{message(InstanceMessage::getUrl, {QStringLiteral("tovel://open?title=A")}),
               message(InstanceMessage::getUrl, {QStringLiteral("TOVEL:daily")}),
               message(InstanceMessage::open, {file(cwd + QStringLiteral("/notes")), file(QStringLiteral("/abs/b.md"))})}},
        {{QStringLiteral("file:///srv/vault")}, QList{message(InstanceMessage::open, {QStringLiteral("file:///srv/vault")})}},
        {{QStringLiteral("--open-vault"), QStringLiteral("v")}, QList{message(InstanceMessage::openVault, {file(cwd + QStringLiteral("/v"))})}},
        {{QStringLiteral("--open-vault")}, QList{message(InstanceMessage::openVault)}},
        {{QStringLiteral("--add-to-daily-note")}, QList{message(InstanceMessage::addToDailyNote, {}, input())}},
        {{QStringLiteral("--spotlight"), QStringLiteral("tovel://noteid/a.md")},
         QList{message(InstanceMessage::continueSpotlight, {}, QStringLiteral("tovel://noteid/a.md"))}},
        {{QStringLiteral("--add-to-daily-note"), QStringLiteral("x")}, std::nullopt},
        {{QStringLiteral("--frobnicate")}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.arguments.join(QLatin1Char(' '))));
        EXPECT_EQ(InstanceMessage::fromArguments(c.arguments, cwd, input), c.messages);
    }
}

TEST(InstanceMessage, DecodingDropsWhatIsNotAMessage)
{
    const InstanceMessage open = message(InstanceMessage::open, {QStringLiteral("file:///a")}, QStringLiteral("t"));
    EXPECT_EQ(InstanceMessage::decode(open.encode()), open);
    for (const char *bad : {"", "[]", "{}", "{\"type\":3}", "{\"type\":\"open\",\"items\":\"x\"}", "{\"type\":\"open\",\"items\":[1]}",
                            "{\"type\":\"open\",\"text\":[]}", "{\"type\":\"open\""})
        EXPECT_EQ(InstanceMessage::decode(bad), std::nullopt) << bad;
}

TEST(InstanceChannel, HandsRequestsToTheRunningInstanceInOrder)
{
    Instance instance;
    ASSERT_TRUE(instance.channel.becomePrimary());
    InstanceChannel later(instance.runtime.path());
    EXPECT_FALSE(later.takeLock()); // a live instance holds it

    const QList<InstanceMessage> messages{message(InstanceMessage::getUrl, {QStringLiteral("tovel://daily")}),
                                          message(InstanceMessage::addToDailyNote, {}, QStringLiteral("thought"))};
    auto sent = std::async(std::launch::async, [&] { return InstanceChannel::send(instance.runtime.path(), messages); });
    EXPECT_EQ(served(sent), (QStringList{QString(), QStringLiteral("answer thought")}));
    EXPECT_EQ(instance.received, messages);
    EXPECT_EQ(QFile::permissions(instance.channel.socketPath()) & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ReadGroup | QFileDevice::WriteGroup),
              QFileDevice::Permissions());
}

TEST(InstanceChannel, RefusesOversizedAndMalformedFramesAndIgnoresNothingElse)
{
    Instance instance;
    ASSERT_TRUE(instance.channel.becomePrimary());
    // Raw bytes on a connection of its own; true when the instance closed it.
    const auto closedAfter = [&](const QByteArray &bytes) {
        auto result = std::async(std::launch::async, [&] {
            QLocalSocket socket;
            socket.connectToServer(instance.channel.socketPath());
            if (!socket.waitForConnected(2000))
                return false;
            socket.write(bytes);
            socket.flush();
            while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(2000))
                socket.readAll();
            return socket.state() != QLocalSocket::ConnectedState;
        });
        return served(result);
    };
    QByteArray header(4, '\0');
    qToBigEndian<quint32>(quint32(InstanceFrame::maximumPayload + 1), header.data());
    EXPECT_TRUE(closedAfter(header + QByteArray(16, 'x'))); // refused unread
    EXPECT_TRUE(closedAfter(InstanceFrame::wrap("not json")));
    EXPECT_TRUE(instance.received.isEmpty());

    // A frame of exactly the limit is read; an unknown type reaches the handler, which ignores it.
    auto sent = std::async(std::launch::async, [&] {
        return InstanceChannel::send(instance.runtime.path(), {message(QStringLiteral("no-such-request"), {}, QString(int(InstanceFrame::maximumPayload) - 64, QLatin1Char('a')))});
    });
    EXPECT_EQ(served(sent), QStringList{QString()});
    ASSERT_EQ(instance.received.size(), 1);
}

TEST(InstanceChannel, TakesOverTheLockOfACrashedInstance)
{
    QTemporaryDir runtime(QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).filePath(QStringLiteral("crashed-XXXXXX")));
    // A lock file naming a process that no longer exists, and its socket file left behind.
    QFile stale(runtime.filePath(QStringLiteral("tovel-instance.lock")));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("2147483000\ntovel\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();
    QFile socketFile(runtime.filePath(QStringLiteral("tovel-instance")));
    ASSERT_TRUE(socketFile.open(QIODevice::WriteOnly));
    socketFile.close();

    InstanceChannel channel(runtime.path());
    EXPECT_TRUE(channel.becomePrimary());
    EXPECT_EQ(InstanceChannel::send(runtime.filePath(QStringLiteral("nobody-here")), {message(InstanceMessage::reopen)}, 200), std::nullopt);
}
