// The tovel program. The first process for this user becomes the application; a later one hands
// its request (links, folders, the services) to it, prints any answer and exits.
#include "Tovel/InstanceChannel.h"
#include "Tovel/Intents/IntentCommand.h"
#include "Tovel/TovelApp.h"
#include "Tovel/UndeliveredText.h"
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

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

// Keeps the text of a capture that did not reach today's note, and says where it went.
void keepUndelivered(const InstanceMessage &message, QTextStream &errors)
{
    if (message.type != InstanceMessage::addToDailyNote || message.text.trimmed().isEmpty())
        return;
    if (const std::optional<QString> path = UndeliveredText::keep(message.text))
        errors << "Your text was not added; it is kept in " << *path << "\n";
    else
        errors << "Your text was not added, and no file could be written to keep it.\n";
}

// Hands the requests to the running instance and prints what came of them. A request larger than
// the instance takes is not sent at all; the text of a capture that was not added (too large, no
// answer, refused) is kept in a file, so that it is never lost.
int handOver(const QList<InstanceMessage> &messages, QTextStream &errors)
{
    int status = 0;
    QList<InstanceMessage> sendable;
    qint64 bytes = 0;
    for (const InstanceMessage &message : messages) {
        const qint64 size = message.encode().size();
        if (size <= InstanceFrame::maximumPayload) {
            sendable.append(message);
            bytes += size;
            continue;
        }
        errors << "This request is too large for Tovel: " << megabytes(size) << ", and Tovel takes at most "
               << megabytes(InstanceFrame::maximumPayload) << ".\n";
        keepUndelivered(message, errors);
        status = 1;
    }
    if (sendable.isEmpty())
        return status;
    // A large request takes the instance longer to read and to file.
    const int timeoutMs = 5000 + int(bytes / (1024 * 1024)) * 250;
    const auto answers = InstanceChannel::send(InstanceChannel::defaultFolder(), sendable, timeoutMs);
    if (!answers) {
        errors << "Tovel is running but does not answer.\n";
        for (const InstanceMessage &message : sendable)
            keepUndelivered(message, errors);
        return 1;
    }
    for (qsizetype i = 0; i < answers->size(); ++i) {
        if (answers->at(i).isEmpty())
            continue;
        errors << answers->at(i) << "\n";
        keepUndelivered(sendable.at(i), errors);
        status = 1;
    }
    return status;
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
        return handOver(*messages, errors);
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tovel"));
    QApplication::setApplicationVersion(QStringLiteral(TOVEL_VERSION));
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
