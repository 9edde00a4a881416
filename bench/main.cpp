#include <QApplication>
#include <benchmark/benchmark.h>

int main(int argc, char **argv)
{
    // The text benchmarks lay out and draw text, which needs the GUI application; offscreen keeps
    // them independent of a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
