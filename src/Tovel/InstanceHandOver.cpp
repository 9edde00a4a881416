/*
 * Sends a later process's requests to the running instance and turns what happened into printed
 * lines and an exit status. The requests are first split by encoded size: an oversized one is
 * reported and never sent, while the rest go out in one blocking call. Answers are matched to
 * requests by position, so both lists must keep the same order. On each failing path, daily-note
 * text is handed over to be kept in a file.
 */
#include "Tovel/InstanceHandOver.h"

#include "Tovel/InstanceChannel.h"
#include "Tovel/UndeliveredText.h"

#include <QTextStream>

namespace {

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

// Keeps the text of a capture that did not reach today's note, and says where it went.
void keepUndelivered(const InstanceMessage &message, QTextStream &errors)
{
    // For other types, and for text that is only whitespace, nothing is printed or kept; the
    // caller's own error line is all the user sees.
    if (message.type != InstanceMessage::addToDailyNote || message.text.trimmed().isEmpty())
        return;
    if (const std::optional<QString> path = UndeliveredText::keep(message.text))
        errors << "Your text was not added; it is kept in " << *path << "\n";
    else
        errors << "Your text was not added, and no file could be written to keep it.\n";
}

} // namespace

namespace InstanceHandOver {

int handOver(const QList<InstanceMessage> &messages, const QString &folder, QTextStream &errors, const Limits &limits)
{
    int status = 0;
    QList<InstanceMessage> sendable;
    qint64 bytes = 0;
    for (const InstanceMessage &message : messages) {
        // Measured on the JSON, because that is what the frame's length counts: escaped quotes and
        // line breaks make it longer than the text itself.
        const qint64 size = message.encode().size();
        if (size <= limits.maximumPayload) {
            sendable.append(message);
            bytes += size;
            continue;
        }
        errors << "This request is too large for Tovel: " << megabytes(size) << ", and Tovel takes at most "
               << megabytes(limits.maximumPayload) << ".\n";
        keepUndelivered(message, errors);
        status = 1;
    }
    if (sendable.isEmpty())
        return status;
    // The instance reads, files and saves a large capture before it answers.
    const int timeoutMs = limits.answerMs + int(bytes / (1024 * 1024)) * 250;
    // With the default limits, 10 MB of requests gives 5000 + 10 * 250 = 7500 ms; a total below 1
    // MB adds nothing.
    const std::optional<QStringList> answers = InstanceChannel::send(folder, sendable, timeoutMs);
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
    errors.flush();
    return status;
}

} // namespace InstanceHandOver
