// The typing benchmarks run the assembled application, so they get a profile of their own (home,
// config, data, runtime and support folders in one temporary folder) before anything reads one.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir profile(QDir::tempPath() + QStringLiteral("/tovel-bench-XXXXXX"));
    const auto point = [&](const char *name, const char *sub) {
        const QString folder = profile.filePath(QLatin1String(sub));
        QDir().mkpath(folder);
        qputenv(name, folder.toLocal8Bit());
    };
    point("HOME", "home");
    point("TOVEL_SUPPORT_DIR", "support");
    point("TOVEL_CONFIG_DIR", "config/Tovel");
    point("XDG_CONFIG_HOME", "config");
    point("XDG_DATA_HOME", "data");
    point("XDG_CACHE_HOME", "cache");
    point("XDG_RUNTIME_DIR", "runtime");
    QFile::setPermissions(profile.filePath(QStringLiteral("runtime")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tovel"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The window is left to the process's end: its teardown is not what these measure. _Exit skips
    // the stream buffers, so the report is flushed first (a piped run would lose it).
    std::fflush(nullptr);
    std::_Exit(0);
}
