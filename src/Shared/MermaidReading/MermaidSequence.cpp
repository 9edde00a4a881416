#include "Shared/MermaidReading/MermaidSequence.h"

#include "Shared/MermaidReading/MermaidFlowchart.h"
#include "Shared/MermaidReading/MermaidNumber.h"
#include "TovelCore/Support/Regex.h"
#include "TovelCore/Support/TextRules.h"

#include <QSet>
#include <cmath>

namespace {

using TextRules::trimmedSpacesAndTabs;
using EndMark = MermaidScene::Line::EndMark;
using Event = MermaidSequence::Event;
using Side = MermaidSequence::Side;

// A message match that backtracks longer than this (the match engine's rough milliseconds) counts
// as no message: a long line that almost matches makes the lazy groups try every split.
constexpr int messageTimeLimit = 20;

const Regex &messagePattern()
{
    static const Regex regex = [] {
        Regex compiled(QStringLiteral(R"(^([^\s:<>+-][^:<>]*?)\s*(--?)(>>|>|x|\))\s*[+-]?\s*([^:]+?)\s*:\s?(.*)$)"));
        Q_ASSERT(compiled.isValid());
        compiled.setTimeLimit(messageTimeLimit);
        return compiled;
    }();
    return regex;
}

// Whitespace as the pattern's \s reads it: tab, line feed, form feed, carriage return and the
// Unicode separators.
bool patternSpace(QChar c)
{
    switch (c.category()) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r';
    }
}

// A direct reading is tried only on lines this long or shorter, whose runs of whitespace are no
// longer than this: the pattern then never comes near its time limit, which a direct reading has
// none of.
constexpr qsizetype directLimit = 1000;
constexpr qsizetype directSpaceRun = 8;

// The outcome of reading a message line directly: a message, no message, or a line the direct
// reading leaves to the pattern.
struct Direct {
    enum class Outcome { message, none, pattern } outcome;
    MermaidSequence::MessageParts parts;
};

// Follows the pattern's own search on the common lines where it never backtracks past its first
// choices. The sender is lazy, so the pattern takes the shortest sender after which optional
// whitespace, one or two dashes and a head follow; whether they follow at a given length does
// not depend on any later choice. From there, with the greedy choices of whitespace, dashes, head
// and sign, a receiver that starts on neither whitespace nor a colon and a colon after it make
// the match, and the receiver is the text up to the first colon less its trailing whitespace. Any
// other case (where the pattern would backtrack) and any line with a line terminator, a surrogate
// or great length or long runs of whitespace is left to the pattern.
Direct readDirectly(const QString &line)
{
    const qsizetype n = line.size();
    if (n == 0 || n > directLimit)
        return {Direct::Outcome::pattern, {}};
    qsizetype spaces = 0;
    for (const QChar c : line) {
        const char16_t u = c.unicode();
        if (u == u'\n' || u == u'\v' || u == u'\f' || u == u'\r' || u == 0x85 || u == 0x2028 || u == 0x2029
            || c.isSurrogate())
            return {Direct::Outcome::pattern, {}};
        spaces = patternSpace(c) ? spaces + 1 : 0;
        if (spaces > directSpaceRun)
            return {Direct::Outcome::pattern, {}};
    }
    const auto at = [&](qsizetype i) { return i < n ? line[i].unicode() : char16_t(0); };
    const auto skipSpaces = [&](qsizetype i) {
        while (i < n && patternSpace(line[i]))
            ++i;
        return i;
    };
    const char16_t first = at(0);
    if (patternSpace(line[0]) || first == u':' || first == u'<' || first == u'>' || first == u'+' || first == u'-')
        return {Direct::Outcome::none, {}};
    for (qsizetype length = 1; length < n; ++length) {
        // The sender's later characters are anything but ':', '<' and '>'.
        if (length > 1) {
            const char16_t last = at(length - 1);
            if (last == u':' || last == u'<' || last == u'>')
                return {Direct::Outcome::none, {}};
        }
        const qsizetype dash = skipSpaces(length);
        if (at(dash) != u'-')
            continue;
        qsizetype head = at(dash + 1) == u'-' ? dash + 2 : dash + 1;
        const auto headLength = [&](qsizetype h) -> qsizetype {
            if (at(h) == u'>')
                return at(h + 1) == u'>' ? 2 : 1;
            return at(h) == u'x' || at(h) == u')' ? 1 : 0;
        };
        qsizetype headSize = headLength(head);
        // After "--" with no head, one dash leaves a dash where the head should be: no head either.
        if (headSize == 0)
            continue;
        qsizetype to = skipSpaces(head + headSize);
        if (at(to) == u'+' || at(to) == u'-')
            ++to;
        to = skipSpaces(to);
        if (to >= n || at(to) == u':')
            return {Direct::Outcome::pattern, {}};
        const qsizetype colon = line.indexOf(u':', to + 1);
        if (colon < 0)
            return {Direct::Outcome::pattern, {}};
        qsizetype toEnd = colon;
        while (toEnd > to + 1 && patternSpace(line[toEnd - 1]))
            --toEnd;
        qsizetype text = colon + 1;
        if (text < n && patternSpace(line[text]))
            ++text;
        MermaidSequence::MessageParts parts{line.left(length), line.mid(dash, head - dash), line.mid(head, headSize),
                                            line.mid(to, toEnd - to), line.mid(text)};
        return {Direct::Outcome::message, std::move(parts)};
    }
    return {Direct::Outcome::none, {}};
}

struct Reader {
    MermaidSequence::Reading reading;
    // The ids already met, so a diagram with thousands of participants reads in linear time.
    QSet<QString> met;
    bool numbering = false;
    double next = 1;
    double step = 1;

    void meet(const QString &id)
    {
        if (!met.contains(id)) {
            met.insert(id);
            reading.participants.append(id);
        }
    }

    void declare(const QString &line)
    {
        const QString rest = line.mid(line.indexOf(u' ')).trimmed();
        const qsizetype as = rest.indexOf(QLatin1String(" as "));
        if (as < 0) {
            meet(rest);
            return;
        }
        const QString id = rest.left(as).trimmed();
        reading.labels.insert(id, MermaidFlowchart::clean(rest.mid(as + 4)));
        meet(id);
    }

    void number(const QString &key)
    {
        QStringList words = key.split(u' ', Qt::SkipEmptyParts);
        words.removeFirst();
        if (words.value(0) == QLatin1String("off")) {
            numbering = false;
            return;
        }
        numbering = true;
        next = MermaidNumber::decimal(words.value(0)).value_or(1);
        step = MermaidNumber::decimal(words.value(1)).value_or(1);
    }

    void note(const QString &line)
    {
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            return;
        const QString placement = line.mid(5, colon - 5).trimmed();
        const QString lower = placement.toLower();
        Event event;
        event.kind = Event::Kind::note;
        qsizetype cut = 0;
        if (lower.startsWith(QLatin1String("left of "))) {
            event.side = Side::left;
            cut = 8;
        } else if (lower.startsWith(QLatin1String("right of "))) {
            event.side = Side::right;
            cut = 9;
        } else if (lower.startsWith(QLatin1String("over "))) {
            event.side = Side::over;
            cut = 5;
        } else {
            return;
        }
        for (const QString &piece : placement.mid(cut).split(u',', Qt::SkipEmptyParts)) {
            event.over.append(piece.trimmed());
            meet(event.over.last());
        }
        event.text = MermaidFlowchart::clean(line.mid(colon + 1));
        reading.events.append(std::move(event));
    }

    // Whether the line opened a block.
    bool open(const QString &line, const QString &key)
    {
        static const QLatin1String kinds[] = {QLatin1String("loop"), QLatin1String("alt"),      QLatin1String("opt"),
                                              QLatin1String("par"),  QLatin1String("critical"), QLatin1String("break"),
                                              QLatin1String("rect")};
        for (const QLatin1String kind : kinds) {
            if (key != kind && !key.startsWith(kind + u' '))
                continue;
            Event event;
            event.kind = Event::Kind::open;
            event.text = kind;
            // A rect's argument is its colour, never a title.
            if (kind != QLatin1String("rect"))
                event.label = line.mid(kind.size()).trimmed();
            reading.events.append(std::move(event));
            return true;
        }
        return false;
    }

    void message(const QString &line)
    {
        const auto parts = MermaidSequence::messageParts(line);
        if (!parts)
            return;
        Event event;
        event.kind = Event::Kind::message;
        event.from = parts->from.trimmed();
        event.to = parts->to.trimmed();
        event.text = MermaidFlowchart::clean(parts->text);
        event.dashed = parts->dashes == QLatin1String("--");
        const QString &head = parts->head;
        if (head == QLatin1String(">>"))
            event.mark = EndMark::arrow();
        else if (head == QLatin1String("x"))
            event.mark = EndMark::cross();
        else if (head == QLatin1String(")"))
            event.mark = EndMark::open();
        meet(event.from);
        meet(event.to);
        if (numbering) {
            event.number = MermaidSequence::numberText(next);
            next += step;
        }
        reading.events.append(std::move(event));
    }

    void take(const QString &line)
    {
        const QString key = line.toLower();
        const auto begins = [&](const char *prefix) { return key.startsWith(QLatin1String(prefix)); };
        // The word alone or followed by a space.
        const auto is = [&](const char *word) {
            return key == QLatin1String(word) || key.startsWith(QLatin1String(word) + u' ');
        };
        if (begins("participant ") || begins("actor ")) {
            declare(line);
        } else if (is("autonumber")) {
            number(key);
        } else if (begins("activate ") || begins("deactivate ") || begins("title") || begins("create ")
                   || begins("destroy ") || begins("box ") || begins("links ") || begins("link ")) {
            return;
        } else if (begins("note ")) {
            note(line);
        } else if (open(line, key)) {
            return;
        } else if (is("else") || is("and") || begins("option ")) {
            Event event;
            event.kind = Event::Kind::divider;
            event.label = line.mid(begins("else") ? 4 : begins("and") ? 3 : 6).trimmed();
            reading.events.append(std::move(event));
        } else if (key == QLatin1String("end")) {
            reading.events.append(Event{});
        } else {
            message(line);
        }
    }
};

} // namespace

std::optional<MermaidSequence::MessageParts> MermaidSequence::messagePartsByPattern(const QString &line)
{
    const auto match = messagePattern().firstMatch(line);
    if (!match)
        return std::nullopt;
    return MessageParts{match->captured(line, 1), match->captured(line, 2), match->captured(line, 3),
                        match->captured(line, 4), match->captured(line, 5)};
}

std::optional<MermaidSequence::MessageParts> MermaidSequence::messageParts(const QString &line)
{
    Direct direct = readDirectly(line);
    switch (direct.outcome) {
    case Direct::Outcome::message:
        return std::move(direct.parts);
    case Direct::Outcome::none:
        return std::nullopt;
    case Direct::Outcome::pattern:
        break;
    }
    return messagePartsByPattern(line);
}

QString MermaidSequence::numberText(double value)
{
    if (value == std::round(value) && std::abs(value) < 1e9)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 6);
}

MermaidSequence::Reading MermaidSequence::read(const QStringList &lines)
{
    Reader reader;
    reader.reading.events.reserve(lines.size());
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = trimmedSpacesAndTabs(lines[i]);
        if (!line.isEmpty() && !line.startsWith(QLatin1String("%%")))
            reader.take(line);
    }
    return reader.reading;
}
