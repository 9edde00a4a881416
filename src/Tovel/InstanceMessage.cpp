/*
 * Turns a command line into requests, requests into JSON bytes and back, and cuts a byte stream
 * into length-prefixed frames. A sender goes through fromArguments, encode and wrap; the receiver
 * appends what it reads to a Reader, calls next until no whole frame is left, and gives each
 * payload to decode. Parsing is all or nothing: one argument not understood, or one field of the
 * wrong JSON type, makes the whole result absent.
 */
#include "Tovel/InstanceMessage.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QtEndian>

// These strings travel in the JSON's "type" field, so a sender and a running instance from
// different builds must still agree on them.
const QString InstanceMessage::getUrl = QStringLiteral("get-url");
const QString InstanceMessage::open = QStringLiteral("open");
const QString InstanceMessage::reopen = QStringLiteral("reopen");
const QString InstanceMessage::openVault = QStringLiteral("open-vault");
const QString InstanceMessage::addToDailyNote = QStringLiteral("add-to-daily-note");
const QString InstanceMessage::continueSpotlight = QStringLiteral("continue-spotlight");
const QString InstanceMessage::quickCapture = QStringLiteral("quick-capture");

QByteArray InstanceMessage::encode() const
{
    QJsonObject object{{QStringLiteral("type"), type}};
    if (!items.isEmpty())
        object.insert(QStringLiteral("items"), QJsonArray::fromStringList(items));
    // Null and empty differ here: a null text leaves the key out, while an empty one that is not
    // null is still written.
    if (!text.isNull())
        object.insert(QStringLiteral("text"), text);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<InstanceMessage> InstanceMessage::decode(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // A missing key reads as undefined, which is not a string, so this refuses an absent type too.
    // The type's value is not checked against the known kinds.
    if (!object.value(QStringLiteral("type")).isString())
        return std::nullopt;
    InstanceMessage message;
    message.type = object.value(QStringLiteral("type")).toString();
    const QJsonValue items = object.value(QStringLiteral("items"));
    // The key may be missing, but if present it must hold an array: "items":null is not undefined
    // and is refused.
    if (!items.isUndefined()) {
        if (!items.isArray())
            return std::nullopt;
        for (const QJsonValue &item : items.toArray()) {
            if (!item.isString())
                return std::nullopt;
            message.items.append(item.toString());
        }
    }
    const QJsonValue text = object.value(QStringLiteral("text"));
    if (!text.isUndefined()) {
        if (!text.isString())
            return std::nullopt;
        message.text = text.toString();
    }
    return message;
}

namespace {

// A path or file URL of the command line as an absolute file URL.
QString fileUrl(const QString &argument, const QString &workingFolder)
{
    const QUrl url(argument);
    if (url.isLocalFile())
        return url.toString();
    // A one-letter scheme is taken as part of a file name, so "c:x.md" goes on to be resolved as a
    // path.
    if (url.scheme().size() > 1 && !argument.startsWith(QLatin1Char('/')))
        return url.toString(); // another scheme: the open request ignores it
    return QUrl::fromLocalFile(QDir(workingFolder).absoluteFilePath(argument)).toString();
}

} // namespace

std::optional<QList<InstanceMessage>> InstanceMessage::fromArguments(const QStringList &arguments, const QString &workingFolder,
                                                                     const std::function<QString()> &readInput)
{
    // value(0) gives a default string when there are no arguments, so that case passes the option
    // checks and reaches the reopen below.
    const QString first = arguments.value(0);
    if (first == QLatin1String("--open-vault")) {
        InstanceMessage message{openVault, {}, {}};
        for (const QString &path : arguments.mid(1))
            message.items.append(fileUrl(path, workingFolder));
        return QList<InstanceMessage>{message};
    }
    if (first == QLatin1String("--add-to-daily-note")) {
        if (arguments.size() != 1)
            return std::nullopt;
        // The input is read only once the argument count is right, so a mistyped command does not
        // wait on it.
        return QList<InstanceMessage>{{addToDailyNote, {}, readInput ? readInput() : QString()}};
    }
    if (first == QLatin1String("--spotlight")) {
        if (arguments.size() != 2)
            return std::nullopt;
        return QList<InstanceMessage>{{continueSpotlight, {}, arguments.at(1)}};
    }
    if (first == QLatin1String("--quick-capture")) {
        if (arguments.size() != 1)
            return std::nullopt;
        return QList<InstanceMessage>{{quickCapture, {}, {}}};
    }
    if (arguments.isEmpty())
        return QList<InstanceMessage>{{reopen, {}, {}}};

    QList<InstanceMessage> messages;
    InstanceMessage files{open, {}, {}};
    for (const QString &argument : arguments) {
        // The service options count only in first place; anywhere else, any argument starting with
        // "--" refuses the whole command line, including links already collected.
        if (argument.startsWith(QLatin1String("--")))
            return std::nullopt;
        if (argument.startsWith(QLatin1String("tovel:"), Qt::CaseInsensitive))
            messages.append({getUrl, {argument}, {}});
        else
            files.items.append(fileUrl(argument, workingFolder));
    }
    // Links come before files whatever their order: "a.md tovel:x b.md" gives the link's message,
    // then one open message with a.md and b.md.
    if (!files.items.isEmpty())
        messages.append(files);
    return messages;
}

namespace InstanceFrame {

QByteArray wrap(const QByteArray &payload)
{
    QByteArray frame(4, '\0');
    // A payload of 5 bytes gets the prefix 00 00 00 05. The size limit is not applied here; the
    // sender has to check it.
    qToBigEndian<quint32>(quint32(payload.size()), frame.data());
    return frame + payload;
}

Reader::Status Reader::next(QByteArray &payload)
{
    if (m_buffer.size() < 4)
        return Status::needMore;
    const quint32 length = qFromBigEndian<quint32>(m_buffer.constData());
    // Tested before waiting for the payload, so four bytes are enough to refuse a frame. The
    // buffer is left as it was, so later calls give the same status.
    if (length > maximumPayload)
        return Status::tooLarge;
    // The limit above also keeps 4 + length from wrapping around in 32 bits.
    if (m_buffer.size() < qsizetype(4 + length))
        return Status::needMore;
    payload = m_buffer.mid(4, length);
    // Bytes after this frame stay for the next call, as several frames may arrive in one read.
    m_buffer.remove(0, 4 + length);
    return Status::frame;
}

} // namespace InstanceFrame
