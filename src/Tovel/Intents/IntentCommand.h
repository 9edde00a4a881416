#pragma once

#include "Tovel/InstanceMessage.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>

class Preferences;

// `tovel intent NAME --field value ...`: each intent as a subcommand that runs without a window
// and prints its result as JSON on standard output. The open intents do not finish here: they
// give back the request to hand to the application, as `tovel ARGS` would.
namespace IntentCommand {

// Exit statuses besides an intent error's own code (1 to 4).
inline constexpr int passedThroughStatus = 5; // a daily-note rule or the file system refused
inline constexpr int usageStatus = 64;

struct Outcome {
    int status = 0;
    // Non-empty for the open intents: the requests the application is to take.
    QList<InstanceMessage> handOver;
};

// `arguments` are those after "intent"; relative folders are taken from `workingFolder`.
Outcome run(const QStringList &arguments, const Preferences &preferences, const QString &workingFolder,
            QTextStream &out, QTextStream &errors);

QString usage();

} // namespace IntentCommand
