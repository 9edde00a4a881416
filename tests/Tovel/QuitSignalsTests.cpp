/*
 * Starts the built program in a throwaway profile, sends it a termination signal and checks that
 * it exits normally with code 0. The test is compiled when TOVEL_EXECUTABLE, the path of the
 * program to run, is defined. Each round keeps one order: prepare folders and environment, start
 * the program, poll its runtime folder until a socket appears, then send the signal. A signal sent
 * earlier could meet the default action and kill the process.
 */
#ifdef TOVEL_EXECUTABLE
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// True once the program listens for later requests, which it does after its signal handling is
// in place.
bool listening(const QString &runtime)
{
    // QDir::System makes the iterator report sockets, which are neither regular files nor folders.
    // The search does not go into subfolders.
    QDirIterator it(runtime, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        struct stat info {};
        if (::stat(QFile::encodeName(it.next()).constData(), &info) == 0 && S_ISSOCK(info.st_mode))
            return true;
    }
    return false;
}

} // namespace

// Logging out (SIGTERM), a closed terminal (SIGHUP) and Ctrl+C (SIGINT) end the program through
// its quit, as the Quit command does: the event loop returns and the program exits normally.
TEST(QuitSignals, TheSessionsSignalsEndTheProgramThroughItsQuit)
{
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        QTemporaryDir profile;
        // Creates the folder under the profile before handing out its path, so the paths passed to
        // the child exist when it starts.
        const auto folder = [&](const QString &name) {
            QDir().mkpath(profile.filePath(name));
            return profile.filePath(name);
        };
        QFile note(folder(QStringLiteral("vault")) + QStringLiteral("/Note.md"));
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
        note.write("A note.\n");
        note.close();
        const QString runtime = folder(QStringLiteral("runtime"));
        // XDG_RUNTIME_DIR is expected to be open to its owner alone (mode 0700); mkpath() follows
        // the umask, which may allow more.
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), folder(QStringLiteral("home")));
        environment.insert(QStringLiteral("TOVEL_CONFIG_DIR"), folder(QStringLiteral("config")));
        environment.insert(QStringLiteral("TOVEL_SUPPORT_DIR"), folder(QStringLiteral("support")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), folder(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), folder(QStringLiteral("cache")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(TOVEL_EXECUTABLE), {profile.filePath(QStringLiteral("vault"))});
        ASSERT_TRUE(process.waitForStarted(30000));
        QElapsedTimer waited;
        waited.start();
        // The loop can end for several reasons, so the assertion after it looks for the socket
        // once more.
        while (!listening(runtime) && waited.elapsed() < 30000 && process.state() == QProcess::Running)
            QThread::msleep(20);
        ASSERT_TRUE(listening(runtime)) << process.readAllStandardError().toStdString();

        ::kill(pid_t(process.processId()), signal);
        ASSERT_TRUE(process.waitForFinished(30000));
        // On Unix a process killed by an unhandled signal is reported as CrashExit, so NormalExit
        // tells a quit from such a death.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << process.readAllStandardError().toStdString();
        EXPECT_EQ(process.exitCode(), 0);
    }
}
#endif
