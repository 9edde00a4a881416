#pragma once

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>
#include <algorithm>
#include <cstdint>
#include <optional>

// The arguments every generator program takes: N TARGET [SEED] [FOLDERS], the seed 42 when left
// out and the generator's own folder count when FOLDERS is.
struct GeneratorArguments {
    int count = 0;
    QString target;
    std::uint64_t seed = 42;
    int folders = 0;

    // Nothing, with `usage` printed, for arguments that don't fit.
    static std::optional<GeneratorArguments> parse(const char *usage)
    {
        const QStringList args = QCoreApplication::arguments();
        bool ok = false;
        const int count = args.value(1).toInt(&ok);
        if (args.size() < 3 || !ok || count < 0) {
            QTextStream(stderr) << "usage: " << usage << "\n";
            return std::nullopt;
        }
        return GeneratorArguments{count, args.at(2), args.size() > 3 ? args.at(3).toULongLong() : 42,
                                  std::max(0, args.value(4).toInt())};
    }
};
