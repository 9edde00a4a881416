#include "BenchSupport.h"

#include <QApplication>
#include <benchmark/benchmark.h>

int main(int argc, char **argv)
{
    // The text benchmarks lay out and draw text, which needs the GUI application; offscreen keeps
    // them independent of a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // "--vault=DIR" runs the benchmarks that read notes on a real vault; the rest of the
    // arguments are the benchmark library's.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument.startsWith("--vault="))
            BenchSupport::setVaultFolder(QString::fromLocal8Bit(argument.mid(8)));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
