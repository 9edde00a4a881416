#pragma once

#include "Tovel/InstanceMessage.h"

#include <QLockFile>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

// The one running instance of the application per user. The first process takes a lock in the
// user's runtime folder and listens on a local socket beside it; later processes hand their
// requests over and exit. Only the same user is served: the folder is the user's alone, the socket
// is user-only, and the peer's user id is checked on every connection. Frames longer than
// `InstanceFrame::maximumPayload` are refused unread with an answer saying so; malformed messages
// are dropped.
class InstanceChannel : public QObject {
    Q_OBJECT
public:
    // The handler answers a message with an error text for the sender to show, or an empty text.
    using Handler = std::function<QString(const InstanceMessage &)>;

    // The user's runtime folder ($XDG_RUNTIME_DIR).
    static QString defaultFolder();

    explicit InstanceChannel(QString folder = defaultFolder(), QObject *parent = nullptr);
    ~InstanceChannel() override;

    // Takes the lock (a lock left by a crashed instance is taken over, not waited on). False when
    // another live instance holds it. Needs no application object, so that a later process can
    // decide before making one.
    bool takeLock();
    // Serves requests from later processes; needs the application object. False when the socket
    // cannot be made.
    bool listen();
    // Both in one.
    bool becomePrimary() { return takeLock() && listen(); }
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    QString socketPath() const;

    // Blocking, for a later process: sends each message in order over one connection and returns
    // the answers (an empty text for success), or absent when no instance could be reached or it
    // took in nothing and answered nothing for `timeoutMs`.
    static std::optional<QStringList> send(const QString &folder, const QList<InstanceMessage> &messages, int timeoutMs = 5000);

private:
    void accept();
    void serve(QLocalSocket *socket, const std::shared_ptr<InstanceFrame::Reader> &reader);

    QString m_folder;
    QLockFile m_lock;
    QLocalServer *m_server = nullptr;
    Handler m_handler;
};
