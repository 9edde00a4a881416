// The tovel program. The first process for this user becomes the application; a later one hands
// its request (links, folders, the services) to it, prints any answer and exits.
#include "Tovel/InstanceChannel.h"
#include "Tovel/InstanceHandOver.h"
#include "Tovel/Intents/IntentCommand.h"
#include "Tovel/QuitSignals.h"
#include "Tovel/TovelApp.h"
#include "TovelCore/Support/Preferences.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

QString readStandardInput()
{
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(input.readAll());
}

QStringList argumentsOf(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

} // namespace

int main(int argc, char **argv)
{
    QTextStream errors(stderr);
    const QStringList arguments = argumentsOf(argc, argv);
    std::optional<QList<InstanceMessage>> messages;
    if (arguments.value(0) == QLatin1String("intent")) {
        // Intents run before anything of the application starts: no window, no instance lock.
        // Only the open intents go on, handing their request over as `tovel ARGS` does.
        IntentCommand::Outcome outcome;
        {
            QCoreApplication application(argc, argv);
            QTextStream out(stdout);
            outcome = IntentCommand::run(arguments.mid(1), Preferences::standard(), QDir::currentPath(), out, errors);
        }
        if (outcome.handOver.isEmpty())
            return outcome.status;
        messages = outcome.handOver;
    } else {
        messages = InstanceMessage::fromArguments(arguments, QDir::currentPath(), readStandardInput);
    }
    if (!messages) {
        errors << "usage: tovel [FOLDER | FILE | tovel:LINK]...\n"
                  "       tovel --open-vault FOLDER...\n"
                  "       tovel --add-to-daily-note   (the text on standard input)\n"
                  "       tovel --spotlight IDENTIFIER\n"
                  "       tovel --quick-capture\n"
                  "       tovel intent NAME [--FIELD VALUE]...   (tovel intent --help lists them)\n";
        return 2;
    }

    InstanceChannel channel;
    if (!channel.takeLock()) {
        // Another instance runs: hand the request over.
        QCoreApplication application(argc, argv);
        return InstanceHandOver::handOver(*messages, InstanceChannel::defaultFolder(), errors);
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tovel"));
    QApplication::setApplicationVersion(QStringLiteral(TOVEL_VERSION));
    // Logging out, a closed terminal or Ctrl+C quit as the Quit command does, saving the typing.
    QuitSignals::install();
    TovelApp tovel(TovelApp::Environment{});
    channel.setHandler([&tovel](const InstanceMessage &message) { return tovel.handle(message); });
    channel.listen();
    // The process's own request waits in the delegate's queues like any other until the main
    // window's content is shown.
    for (const InstanceMessage &message : *messages) {
        if (message.type == InstanceMessage::reopen)
            continue; // the launch shows the main window anyway
        const QString answer = tovel.handle(message);
        if (!answer.isEmpty())
            errors << answer << Qt::endl;
    }
    tovel.launch();
    return application.exec();
}
