// tovel-make-board N FILE [SEED]: writes the deterministic benchmark board.
#include "BoardGenerator.h"
#include "GeneratorArguments.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <QTextStream>

int main(int argc, char **argv)
{
    // The application object has to exist before parse runs, because parse reads its arguments
    // from QCoreApplication.
    QCoreApplication app(argc, argv);
    const auto args = GeneratorArguments::parse("make-board N FILE [SEED]");
    if (!args)
        return 2;
    const QByteArray bytes = BoardGenerator::board(args->count, args->seed);
    QSaveFile file(args->target);
    // QSaveFile collects the bytes in a temporary file and replaces the target in commit, so a
    // short write or failed commit leaves an earlier board untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        QTextStream(stderr) << "couldn't write " << args->target << ": " << file.errorString() << "\n";
        return 1;
    }
    QTextStream(stdout) << args->count << " nodes, " << bytes.size() << " bytes in " << args->target << "\n";
    return 0;
}
