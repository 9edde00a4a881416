#pragma once

#include "Tovel/AppWindows.h"
#include "Tovel/GlobalHotKey.h"

#include <QCoreApplication>
#include <QKeyCombination>
#include <QMutex>
#include <QStringList>
#include <QWidget>
#include <functional>

// The windows a test lists, in its order; counts activations.
struct ListedWindows final : AppWindows {
    std::function<QList<QWidget *>()> list = [] { return QList<QWidget *>(); };
    int activations = 0;
    QList<QWidget *> windows() const override { return list(); }
    void activate() override { ++activations; }
};

// Grants every key (unless told to refuse) and keeps the combinations granted.
struct CountingHotKey final : GlobalHotKey {
    int registrations = 0;
    int unregistrations = 0;
    bool refuse = false;
    QList<QKeyCombination> granted;
    bool registerKey(Qt::Key key, Qt::KeyboardModifiers modifiers, HotKeyID) override
    {
        if (refuse)
            return false;
        ++registrations;
        granted.append(QKeyCombination(modifiers, key));
        return true;
    }
    void unregisterKey(HotKeyID) override { ++unregistrations; }
};

// The system-log lines written while it lives.
class LogCapture {
public:
    LogCapture() { m_previous = qInstallMessageHandler(&LogCapture::handle); current() = this; }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    QStringList lines;
    QStringList containing(const QString &part) const { return lines.filter(part); }

private:
    static LogCapture *&current()
    {
        static LogCapture *capture = nullptr;
        return capture;
    }
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        if (current())
            current()->lines.append(message);
    }
    QtMessageHandler m_previous = nullptr;
};

// Runs what was queued for a later turn of the event loop.
inline void runQueued()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    QCoreApplication::processEvents();
}
