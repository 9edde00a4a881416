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
        const auto match = messagePattern().firstMatch(line);
        if (!match)
            return;
        Event event;
        event.kind = Event::Kind::message;
        event.from = match->captured(line, 1).trimmed();
        event.to = match->captured(line, 4).trimmed();
        event.text = MermaidFlowchart::clean(match->captured(line, 5));
        event.dashed = match->captured(line, 2) == QLatin1String("--");
        const QString head = match->captured(line, 3);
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
