#include "Tovel/InstanceChannel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <sys/socket.h>
#include <unistd.h>

namespace {

QString lockPath(const QString &folder)
{
    return folder + QStringLiteral("/tovel-instance.lock");
}

// True when the process at the other end of the local socket runs as this user.
bool isSameUser(qintptr descriptor)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == getuid();
}

QByteArray answer(const QString &error)
{
    QJsonObject object;
    if (!error.isEmpty())
        object.insert(QStringLiteral("error"), error);
    return InstanceFrame::wrap(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

QString InstanceChannel::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

InstanceChannel::InstanceChannel(QString folder, QObject *parent)
    : QObject(parent), m_folder(std::move(folder)), m_lock(lockPath(m_folder))
{
    // A lock whose process is gone counts as stale at once; a live holder is never waited on.
    m_lock.setStaleLockTime(0);
}

InstanceChannel::~InstanceChannel()
{
    if (m_server)
        m_server->close();
}

QString InstanceChannel::socketPath() const
{
    return m_folder + QStringLiteral("/tovel-instance");
}

bool InstanceChannel::takeLock()
{
    return !m_folder.isEmpty() && (m_lock.isLocked() || m_lock.tryLock(0));
}

bool InstanceChannel::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(socketPath()); // a socket file left by a crashed instance
    if (!m_server->listen(socketPath())) {
        qWarning("Tovel: cannot listen for requests at %s: %s", qUtf8Printable(socketPath()),
                 qUtf8Printable(m_server->errorString()));
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &InstanceChannel::accept);
    return true;
}

void InstanceChannel::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!isSameUser(socket->socketDescriptor())) {
            socket->abort();
            continue;
        }
        auto reader = std::make_shared<InstanceFrame::Reader>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, reader] { serve(socket, reader); });
        if (socket->bytesAvailable() > 0)
            serve(socket, reader);
    }
}

void InstanceChannel::serve(QLocalSocket *socket, const std::shared_ptr<InstanceFrame::Reader> &reader)
{
    // Never more than one frame's worth is read ahead of the header that announces it.
    while (socket->state() == QLocalSocket::ConnectedState && socket->bytesAvailable() > 0) {
        reader->append(socket->read(qMin<qint64>(socket->bytesAvailable(), 64 * 1024)));
        QByteArray payload;
        InstanceFrame::Reader::Status status;
        while ((status = reader->next(payload)) == InstanceFrame::Reader::Status::frame) {
            const std::optional<InstanceMessage> message = InstanceMessage::decode(payload);
            if (!message) {
                socket->disconnectFromServer();
                return;
            }
            const QString error = m_handler ? m_handler(*message) : QString();
            socket->write(answer(error));
            socket->flush();
        }
        if (status == InstanceFrame::Reader::Status::tooLarge) {
            // Not read: the sender learns why, so that it keeps what it meant to hand over.
            socket->write(answer(QStringLiteral("Tovel takes requests of at most %1 MB.")
                                     .arg(InstanceFrame::maximumPayload / (1024 * 1024))));
            socket->flush();
            socket->disconnectFromServer();
            return;
        }
    }
}

std::optional<QStringList> InstanceChannel::send(const QString &folder, const QList<InstanceMessage> &messages, int timeoutMs)
{
    QLocalSocket socket;
    const QString path = folder + QStringLiteral("/tovel-instance");
    QElapsedTimer clock;
    clock.start();
    // The instance may hold the lock but not yet listen: try again for a moment.
    for (;;) {
        socket.connectToServer(path);
        if (socket.waitForConnected(qMax<qint64>(1, timeoutMs - clock.elapsed())))
            break;
        if (clock.elapsed() >= timeoutMs)
            return std::nullopt;
        QThread::msleep(50);
    }
    QStringList answers;
    InstanceFrame::Reader reader;
    for (const InstanceMessage &message : messages) {
        socket.write(InstanceFrame::wrap(message.encode()));
        socket.flush();
        // The wait is for an instance that has gone quiet: a large request takes as long as the
        // instance needs to read it, and the time starts again whenever some of it has gone.
        clock.restart();
        QByteArray payload;
        for (;;) {
            const auto status = reader.next(payload);
            if (status == InstanceFrame::Reader::Status::frame)
                break;
            if (status == InstanceFrame::Reader::Status::tooLarge)
                return std::nullopt;
            const qint64 left = timeoutMs - clock.elapsed();
            if (left <= 0)
                return std::nullopt;
            if (socket.bytesToWrite() > 0) {
                if (socket.waitForBytesWritten(int(left))) {
                    clock.restart();
                    continue;
                }
                // Closed while writing: the instance may have answered why before it did.
                reader.append(socket.readAll());
                if (reader.next(payload) != InstanceFrame::Reader::Status::frame)
                    return std::nullopt;
                break;
            }
            if (!socket.waitForReadyRead(int(left))) {
                reader.append(socket.readAll());
                if (reader.next(payload) != InstanceFrame::Reader::Status::frame)
                    return std::nullopt;
                break;
            }
            reader.append(socket.readAll());
        }
        answers.append(QJsonDocument::fromJson(payload).object().value(QStringLiteral("error")).toString());
    }
    socket.disconnectFromServer();
    return answers;
}
