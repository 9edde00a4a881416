/*
 * Exercises the path of a request from a later process to the running instance: command-line
 * arguments become messages, messages are encoded and framed, and a local socket carries them to
 * the channel that holds the lock, whose handler's answers travel back. The receiving side answers
 * on the test thread's event loop, so a blocking send runs on another thread while served() keeps
 * events moving here. becomePrimary() has to succeed before anything is sent. The remaining cases
 * cover what happens when frames are malformed or too large, a lock is stale, or a capture could
 * not be delivered.
 */
#include "Tovel/InstanceChannel.h"
#include "Tovel/InstanceHandOver.h"

#include "ShellTestSupport.h"

#include <QDir>
#include <QEventLoop>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QTextStream>
#include <QTimer>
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
    // The sender blocks until this thread answers it, so a plain get() here would leave both sides
    // waiting. Short waits alternate with event processing until the result is in.
    while (future.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return future.get();
}

// A running instance in its own runtime folder that answers every message with its type.
struct Instance {
    // Declared before the channel, so the folder exists when the channel is given its path and is
    // removed after the channel is gone. The X's are replaced by a unique suffix, which keeps
    // instances apart.
    QTemporaryDir runtime{QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).filePath(QStringLiteral("instance-XXXXXX"))};
    InstanceChannel channel{runtime.path()};
    QList<InstanceMessage> received;
    Instance()
    {
        // The handler captures this, so the Instance has to stay at its address while the channel
        // can still call it.
        channel.setHandler([this](const InstanceMessage &message) {
            received.append(message);
            // An empty answer means the request was taken. Only a capture gets text back, "answer
            // " and its own words, which the hand-over test below relies on as a refusal.
            return message.type == InstanceMessage::addToDailyNote ? QStringLiteral("answer ") + message.text : QString();
        });
    }
};

} // namespace

TEST(InstanceMessage, CommandLinesBecomeRequests)
{
    const QString cwd = QStringLiteral("/home/me/work");
    // Takes the place of standard input. The surrounding blanks and the newline must survive,
    // since the expected message holds the same text untrimmed.
    const auto input = [] { return QStringLiteral("  selected text\n"); };
    const auto file = [](const QString &path) { return QUrl::fromLocalFile(path).toString(); };
    using Messages = std::optional<QList<InstanceMessage>>;
    // In the second case the two links become a getUrl message apiece, in argument order and in
    // their own spelling, upper-case scheme included. The two paths are gathered into a single
    // open message that follows them, although "notes" stood between the links.
    const struct {
        QStringList arguments;
        // std::nullopt means the command line is refused, as for an unknown option or for an extra
        // argument after --add-to-daily-note. An empty command line is valid and asks to reopen.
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
    // Type, items and text are all filled, so a field lost in the round trip makes the comparison
    // fail.
    const InstanceMessage open = message(InstanceMessage::open, {QStringLiteral("file:///a")}, QStringLiteral("t"));
    EXPECT_EQ(InstanceMessage::decode(open.encode()), open);
    // Covers empty input, a wrong top-level value, a missing or mistyped field, a list with a
    // non-string item, and JSON that is cut short. One bad field rejects the whole message instead
    // of leaving a partly filled one.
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

    // Two types in one send, because the result holds one answer per message in sending order: an
    // empty one for the link, then "answer thought" for the capture.
    const QList<InstanceMessage> messages{message(InstanceMessage::getUrl, {QStringLiteral("tovel://daily")}),
                                          message(InstanceMessage::addToDailyNote, {}, QStringLiteral("thought"))};
    auto sent = std::async(std::launch::async, [&] { return InstanceChannel::send(instance.runtime.path(), messages); });
    EXPECT_EQ(served(sent), (QStringList{QString(), QStringLiteral("answer thought")}));
    EXPECT_EQ(instance.received, messages);
    // Masks out everything but the read and write bits of group and others, which must all be
    // clear: the socket is for its owner alone.
    EXPECT_EQ(QFile::permissions(instance.channel.socketPath()) & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ReadGroup | QFileDevice::WriteGroup),
              QFileDevice::Permissions());
}

TEST(InstanceChannel, RefusesOversizedAndMalformedFramesAndIgnoresNothingElse)
{
    Instance instance;
    ASSERT_TRUE(instance.channel.becomePrimary());
    // Raw bytes on a connection of its own; what the instance answered, or absent when it kept
    // the connection open.
    const auto closedAfter = [&](const QByteArray &bytes) {
        // The socket is created and used entirely on the worker thread, where its blocking waits
        // work without an event loop.
        auto result = std::async(std::launch::async, [&]() -> std::optional<QByteArray> {
            QLocalSocket socket;
            socket.connectToServer(instance.channel.socketPath());
            if (!socket.waitForConnected(2000))
                return std::nullopt;
            socket.write(bytes);
            socket.flush();
            QByteArray answered;
            // Ends when the instance closes the connection or when two seconds pass without data.
            while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(2000))
                answered += socket.readAll();
            // Picks up bytes that arrived together with the close, after which the wait above
            // reports no further data.
            answered += socket.readAll();
            if (socket.state() == QLocalSocket::ConnectedState)
                return std::nullopt;
            return answered;
        });
        return served(result);
    };
    // A frame starts with its payload length as four big-endian bytes. This one claims a byte more
    // than the limit and only 16 bytes follow, so the refusal has to come from the header.
    QByteArray header(4, '\0');
    qToBigEndian<quint32>(quint32(InstanceFrame::maximumPayload + 1), header.data());
    // Refused unread, with the reason for the sender to show.
    const std::optional<QByteArray> refused = closedAfter(header + QByteArray(16, 'x'));
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->contains("at most 32 MB")) << refused->toStdString();
    // The frame itself is well formed here and its payload is not a message, so the connection is
    // closed at decoding.
    EXPECT_TRUE(closedAfter(InstanceFrame::wrap("not json")));
    EXPECT_TRUE(instance.received.isEmpty());

    // An unknown type reaches the handler, which ignores it.
    auto sent = std::async(std::launch::async, [&] {
        return InstanceChannel::send(instance.runtime.path(), {message(QStringLiteral("no-such-request"), {}, QStringLiteral("text"))});
    });
    EXPECT_EQ(served(sent), QStringList{QString()});
    // Just the unknown request was counted; the two refused frames before it did not reach the
    // handler.
    ASSERT_EQ(instance.received.size(), 1);
}

// Frames arrive in pieces; the limit is judged from the header alone, so that no megabytes need
// to be sent to find it: a frame of exactly the limit is waited for, one byte more is refused.
TEST(InstanceFrame, ReadsFramesInPiecesUpToTheLimit)
{
    const QByteArray frames = InstanceFrame::wrap("first") + InstanceFrame::wrap("second");
    InstanceFrame::Reader reader;
    QByteArray payload;
    // Seven bytes are the four-byte header and "fir", so the length is known but the payload is
    // incomplete. The reader must keep them for the next append.
    reader.append(frames.left(7));
    EXPECT_EQ(reader.next(payload), InstanceFrame::Reader::Status::needMore);
    reader.append(frames.mid(7));
    ASSERT_EQ(reader.next(payload), InstanceFrame::Reader::Status::frame);
    EXPECT_EQ(payload, "first");
    // Both frames are buffered by now, yet next() hands out one per call and then reports needMore
    // again.
    ASSERT_EQ(reader.next(payload), InstanceFrame::Reader::Status::frame);
    EXPECT_EQ(payload, "second");
    EXPECT_EQ(reader.next(payload), InstanceFrame::Reader::Status::needMore);

    const auto header = [](qint64 length) {
        QByteArray bytes(4, '\0');
        qToBigEndian<quint32>(quint32(length), bytes.data());
        return bytes;
    };
    InstanceFrame::Reader atLimit;
    atLimit.append(header(InstanceFrame::maximumPayload) + "abc");
    EXPECT_EQ(atLimit.next(payload), InstanceFrame::Reader::Status::needMore);
    // A fresh reader, because the bytes still waiting in atLimit would otherwise be read as the
    // start of this frame.
    InstanceFrame::Reader overLimit;
    overLimit.append(header(InstanceFrame::maximumPayload + 1) + "abc");
    EXPECT_EQ(overLimit.next(payload), InstanceFrame::Reader::Status::tooLarge);
}

TEST(InstanceChannel, TakesOverTheLockOfACrashedInstance)
{
    QTemporaryDir runtime(QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).filePath(QStringLiteral("crashed-XXXXXX")));
    // A lock file naming a process that no longer exists, and its socket file left behind.
    QFile stale(runtime.filePath(QStringLiteral("tovel-instance.lock")));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // QLockFile's layout: process id, application name and host name on a line each. The host has
    // to be this machine, since a process elsewhere could not be checked for being alive, and the
    // id lies above those Linux hands out.
    stale.write("2147483000\ntovel\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();
    // A plain file at the socket's path would keep a server from listening there, so
    // becomePrimary() has to clear it away as well as the lock.
    QFile socketFile(runtime.filePath(QStringLiteral("tovel-instance")));
    ASSERT_TRUE(socketFile.open(QIODevice::WriteOnly));
    socketFile.close();

    InstanceChannel channel(runtime.path());
    EXPECT_TRUE(channel.becomePrimary());
    // Nobody has to answer from this thread, so send() can be called directly. It returns no list
    // at all, which differs from a list of empty answers.
    EXPECT_EQ(InstanceChannel::send(runtime.filePath(QStringLiteral("nobody-here")), {message(InstanceMessage::reopen)}, 200), std::nullopt);
}

// A request the instance does not take (too large for it, no instance answering, refused) is
// not lost: the sender says what happened and keeps a capture's text in a file it names.
TEST(InstanceChannel, HandingOverKeepsTheTextOfACaptureThatWasNotAdded)
{
    Instance instance;
    ASSERT_TRUE(instance.channel.becomePrimary());
    // Over 2000 characters, so the 1024 limit of the first case is exceeded. The quotes, the
    // accent and the line break show whether the kept file holds the plain text and not its
    // encoded form.
    const QString text = QStringLiteral("A thought with \"quotes\" and \u00e9\n") + QString(2000, QLatin1Char('x'));
    const QString unsent = qEnvironmentVariable("TOVEL_SUPPORT_DIR") + QStringLiteral("/Unsent");
    // Other tests or earlier runs may have left files here, so the end of the test compares
    // against this count.
    const qsizetype keptBefore = QDir(unsent).entryList(QDir::Files).size();
    const struct {
        const char *name;
        QString folder;
        InstanceHandOver::Limits limits;
        QString printed;
        // How many messages reach the handler: only the refused capture gets that far, the other
        // two fail on the sender's side.
        qsizetype received;
    } cases[] = {
        {"larger than the instance takes", instance.runtime.path(), {1024, 5000},
         QStringLiteral("This request is too large for Tovel"), 0},
        {"refused by the instance", instance.runtime.path(), {}, QStringLiteral("answer ") + text, 1},
        {"no instance answers", instance.runtime.filePath(QStringLiteral("nobody-here")), {InstanceFrame::maximumPayload, 200},
         QStringLiteral("Tovel is running but does not answer."), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one instance, so the messages of the previous case have to go first.
        instance.received.clear();
        QString printed;
        auto status = std::async(std::launch::async, [&] {
            // The stream is destroyed when the lambda returns, which flushes it, so printed is
            // complete once served() has the status.
            QTextStream errors(&printed);
            return InstanceHandOver::handOver({message(InstanceMessage::addToDailyNote, {}, text)}, c.folder, errors, c.limits);
        });
        EXPECT_EQ(served(status), 1);
        EXPECT_EQ(instance.received.size(), c.received);
        EXPECT_TRUE(printed.startsWith(c.printed)) << qPrintable(printed);
        const qsizetype at = printed.indexOf(QStringLiteral("; it is kept in "));
        ASSERT_GE(at, 0) << qPrintable(printed);
        // Skips the 16 characters of "; it is kept in "; trimming then drops the line end after
        // the path.
        const QString kept = printed.mid(at + 16).trimmed();
        EXPECT_TRUE(kept.startsWith(unsent + QLatin1Char('/'))) << qPrintable(kept);
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(kept);
        EXPECT_EQ(QString::fromUtf8(file.readAll()), text);
    }
    // Three files side by side, though written within the same second: none was written over.
    EXPECT_EQ(QDir(unsent).entryList(QDir::Files).size(), keptBefore + 3);
}

#ifdef TOVEL_EXECUTABLE
// `tovel --add-to-daily-note` as a later process runs it, with a capture a little over a
// mebibyte on its standard input, against a running instance served here: it arrives whole.
TEST(InstanceChannel, TheProgramHandsOverACaptureOfOverAMebibyte)
{
    Instance instance;
    ASSERT_TRUE(instance.channel.becomePrimary());
    // Replaces the fixture's handler, whose non-empty answer to a capture would count as a refusal
    // and make the program fail.
    instance.channel.setHandler([&instance](const InstanceMessage &message) {
        instance.received.append(message);
        return QString();
    });
    // Characters the request has to escape, and some that take more than a byte.
    QByteArray text;
    // Stops at the first whole line that takes the size past 1,048,576 bytes, so no character is
    // cut in half.
    while (text.size() <= 1024 * 1024)
        text += "A line with \"quotes\", a tab\t and \xC3\xA9\n";

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Leads the program to the socket of the instance served here instead of one in the user's
    // session.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), instance.runtime.path());
    process.setProcessEnvironment(environment);
    // The instance answers on this thread's event loop while the program runs.
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    // Bounds the wait, so a program that hangs fails the state check below instead of blocking the
    // test run.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    process.start(QStringLiteral(TOVEL_EXECUTABLE), {QStringLiteral("--add-to-daily-note")});
    process.write(text);
    // Marks the end of input. QProcess closes the channel after the buffered text has been
    // written, and the program needs that end to know the capture is complete.
    process.closeWriteChannel();
    // If the program could not be started, quit() has already been called on a loop that was not
    // running and is lost. Entering the loop then would wait for the timer.
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    ASSERT_EQ(process.state(), QProcess::NotRunning) << "the program did not finish";
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    ASSERT_EQ(instance.received.size(), 1);
    EXPECT_EQ(instance.received.first().type, InstanceMessage::addToDailyNote);
    EXPECT_EQ(instance.received.first().text, QString::fromUtf8(text));
}
#endif
