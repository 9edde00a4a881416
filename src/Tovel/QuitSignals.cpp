/*
 * Carries a quit signal out of the handler and into the event loop through a pipe. The write end
 * belongs to the handler; a socket notifier drains the read end on the loop and then calls quit.
 */
#include "Tovel/QuitSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int quitting[] = {SIGTERM, SIGHUP, SIGINT};

int pipeEnds[2] = {-1, -1};
volatile sig_atomic_t pending = 0;

void received(int signal)
{
    // The signal is blocked while its own handler runs, so the raised one takes its default effect
    // once this returns.
    if (pending) {
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    pending = 1;
    const int saved = errno;
    const char number = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &number, 1);
    errno = saved;
}

} // namespace

void QuitSignals::install()
{
    if (pipeEnds[0] >= 0)
        return;
    // Non-blocking ends keep the handler from stalling on a full pipe and let the drain loop stop
    // when it is empty.
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("Quit signals: no pipe, so the session's signals end the program without saving");
        return;
    }
    // Lives as long as the application object: the handlers stay for the life of the process.
    auto *notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char number = 0;
        while (::read(pipeEnds[0], &number, 1) == 1) {
        }
        pending = 0;
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = received;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : quitting)
        ::sigaction(signal, &action, nullptr);
}
