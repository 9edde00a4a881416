#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// One request that a later `tovel ARGS` process hands to the running instance (or that the first
// process hands to itself): a link, files to open, a click on the application's icon, or one of
// the two services. Carried as a JSON object in a length-prefixed frame.
struct InstanceMessage {
    // The kinds the running instance understands; anything else is ignored there.
    static const QString getUrl;            // items: one "tovel:" link
    static const QString open;              // items: file URLs (absolute)
    static const QString reopen;            // no arguments: bring the application's window forward
    static const QString openVault;         // items: file URLs; the open-vault service
    static const QString addToDailyNote;    // text: the text to add; the daily-note service
    static const QString continueSpotlight; // text: a desktop search result's identifier
    static const QString quickCapture;      // no arguments: show the capture panel

    QString type;
    QStringList items;
    QString text;
    bool operator==(const InstanceMessage &) const = default;

    QByteArray encode() const;
    // Absent for anything that is not a JSON object with a string "type", string items and text.
    static std::optional<InstanceMessage> decode(const QByteArray &bytes);

    // The messages a command line asks for, in order: each "tovel:" link its own get-URL message,
    // the remaining paths and file URLs one open message (relative paths taken from
    // `workingFolder`), nothing at all a reopen. "--open-vault PATH..." and
    // "--add-to-daily-note" (the text from `readInput`) are the services; "--spotlight ID"
    // continues a desktop search result; "--quick-capture" shows the capture panel. Absent when the options are not understood.
    static std::optional<QList<InstanceMessage>> fromArguments(const QStringList &arguments, const QString &workingFolder,
                                                               const std::function<QString()> &readInput);
};

// Length-prefixed frames: four bytes of big-endian length, then the payload.
namespace InstanceFrame {

// The largest request the running instance reads: a capture of a long text fits with room to spare.
constexpr qint64 maximumPayload = 32 * 1024 * 1024;

QByteArray wrap(const QByteArray &payload);

// Collects bytes as they arrive and hands out whole frames.
class Reader {
public:
    enum class Status { needMore, frame, tooLarge };
    void append(const QByteArray &bytes) { m_buffer.append(bytes); }
    // `frame` fills `payload` with the next whole frame; `tooLarge` means the announced length
    // exceeds the limit: the frame is not read, the sender is told and the connection closed.
    Status next(QByteArray &payload);

private:
    QByteArray m_buffer;
};

} // namespace InstanceFrame
