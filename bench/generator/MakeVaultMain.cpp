// tovel-make-vault N DIR [SEED] [FOLDERS]: writes the deterministic benchmark vault.
#include "GeneratorArguments.h"
#include "VaultGenerator.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const auto args = GeneratorArguments::parse("make-vault N DIR [SEED] [FOLDERS]");
    if (!args)
        return 2;
    // FOLDERS arrives as 0 when it is left out, negative or not a number, and 0 lets the generator
    // choose the count itself.
    const auto summary = VaultGenerator::generate(args->target, args->count, args->seed, args->folders);
    // The byte total includes the board files.
    QTextStream(stdout) << summary.notes << " notes, " << summary.boards << " boards, " << summary.bytes << " bytes in "
                        << args->target << "\n";
    return 0;
}
