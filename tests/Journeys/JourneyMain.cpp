// The journeys' main: an isolated profile (home, config, data, runtime and support folders in one
// temporary folder), the application object as the program makes it, then GoogleTest. The platform
// is whatever the environment names: offscreen by default, xcb under xvfb-run.
#include "common/CrashStack.h"
#include "common/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    TestEnvironment::isolate();
    const QString home = TestEnvironment::root() + QStringLiteral("/home");
    QDir().mkpath(home);
    qputenv("HOME", home.toLocal8Bit());
    ::testing::InitGoogleTest(&argc, argv);
    CrashStack::install();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tovel"));
    return RUN_ALL_TESTS();
}
