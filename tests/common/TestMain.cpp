// The main of every test executable: an isolated environment, the Qt application object the
// module needs (widgets or core, offscreen), then GoogleTest.
#include "common/CrashStack.h"
#include "common/TestEnvironment.h"

#include <gtest/gtest.h>

#ifdef TOVEL_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char **argv)
{
    TestEnvironment::isolate();
    ::testing::InitGoogleTest(&argc, argv);
    CrashStack::install();
    TestApplication app(argc, argv);
    TestApplication::setApplicationName(QStringLiteral("TovelTests"));
#ifdef TOVEL_TEST_WIDGETS
    TestEnvironment::useDejaVuFaces();
#endif
    return RUN_ALL_TESTS();
}
