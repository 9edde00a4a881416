// tovel-make-vault N DIR [SEED]: writes the deterministic benchmark vault.
#include "VaultGenerator.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    bool ok = false;
    const int count = args.value(1).toInt(&ok);
    if (args.size() < 3 || !ok || count < 0) {
        QTextStream(stderr) << "usage: make-vault N DIR [SEED]\n";
        return 2;
    }
    const std::uint64_t seed = args.size() > 3 ? args.at(3).toULongLong() : 42;
    const auto summary = VaultGenerator::generate(args.at(2), count, seed);
    QTextStream(stdout) << summary.notes << " notes, " << summary.boards << " boards, " << summary.bytes << " bytes in "
                        << args.at(2) << "\n";
    return 0;
}
