#pragma once

#include "Shared/MermaidReading/MermaidScene.h"
#include "Shared/MermaidReading/MermaidStyle.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Sequence diagrams: participants across the top, lifelines down, messages as arrows one below the
// other, notes, framed blocks with dividers and optional number badges.
namespace MermaidSequence {

enum class Side { left, right, over };

struct Event {
    enum class Kind { message, note, open, divider, close };
    Kind kind = Kind::close;
    // A message's ends; a note's participants are in `over`.
    QString from;
    QString to;
    QStringList over;
    Side side = Side::over;
    // Message or note text, block kind (lower case) or divider label.
    QString text;
    QString label;
    bool dashed = false;
    // Absent for a message drawn without a head.
    std::optional<MermaidScene::Line::EndMark> mark;
    // The sequence number's text while numbering is on.
    std::optional<QString> number;

    friend bool operator==(const Event &, const Event &) = default;
};

struct Reading {
    // Participant ids in order of first mention.
    QStringList participants;
    // Display labels of the participants declared with an alias.
    QHash<QString, QString> labels;
    QList<Event> events;
};

// The five parts of a message line as the message pattern captures them, untrimmed: sender, "-" or
// "--", head (">>", ">", "x" or ")"), receiver and text.
struct MessageParts {
    QString from;
    QString dashes;
    QString head;
    QString to;
    QString text;

    friend bool operator==(const MessageParts &, const MessageParts &) = default;
};
// The parts of a message line, read directly where that gives the pattern's own match and by the
// pattern otherwise; absent for a line that is no message.
std::optional<MessageParts> messageParts(const QString &line);
// The parts by the pattern alone.
std::optional<MessageParts> messagePartsByPattern(const QString &line);

// The reader: every line after the header, unrecognised ones dropped.
Reading read(const QStringList &lines);

// The text of a sequence number: whole values below a billion as plain integers, others as "%g".
QString numberText(double value);

// The picture of the cleaned lines (header first); absent when no participant was met. Reads only
// the style's font size.
std::optional<MermaidScene> scene(const QStringList &lines, const MermaidStyle &style);

} // namespace MermaidSequence
