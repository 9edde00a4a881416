#include "Shared/MermaidReading/MermaidFlowchart.h"

#include "TovelCore/Support/LetterMarkOrNumber.h"
#include "TovelCore/Support/Regex.h"
#include "TovelCore/Support/TextRules.h"

#include <QSet>

namespace {

using EndMark = MermaidScene::Line::EndMark;
using TextRules::trimmedSpacesAndTabs;

// An arrow match that runs longer than this (in the match engine's rough milliseconds) counts as
// no arrow: a long run of spaces makes the lazy label backtrack for a very long time.
constexpr int arrowTimeLimit = 20;

Regex timeLimited(const QString &pattern)
{
    Regex regex(pattern);
    Q_ASSERT(regex.isValid());
    regex.setTimeLimit(arrowTimeLimit);
    return regex;
}

const Regex &labelledArrow()
{
    static const Regex regex =
        timeLimited(QStringLiteral(R"(^\s*(<)?(--|==|-\.)\s+(.+?)\s+(-{2,}|={2,}|\.-+|-{2,}\.?)(>|x|o)?)"));
    return regex;
}

const Regex &plainArrow()
{
    static const Regex regex =
        timeLimited(QStringLiteral(R"(^\s*(<|x(?=-)|o(?=-))?(-{2,}|={2,}|-\.+-|~{3,})(>|x|o)?(\|([^|]*)\|)?)"));
    return regex;
}

struct Opener {
    QString opener;
    QStringList closers;
    MermaidScene::Shape shape;
};

const QList<Opener> &openers()
{
    using Shape = MermaidScene::Shape;
    static const QList<Opener> table{
        {QStringLiteral("((("), {QStringLiteral(")))")}, Shape::circle},
        {QStringLiteral("(["), {QStringLiteral("])")}, Shape::stadium},
        {QStringLiteral("[["), {QStringLiteral("]]")}, Shape::subroutine},
        {QStringLiteral("[("), {QStringLiteral(")]")}, Shape::cylinder},
        {QStringLiteral("(("), {QStringLiteral("))")}, Shape::circle},
        {QStringLiteral("{{"), {QStringLiteral("}}")}, Shape::hexagon},
        {QStringLiteral("[/"), {QStringLiteral("/]"), QStringLiteral("\\]")}, Shape::rectangle},
        {QStringLiteral("[\\"), {QStringLiteral("\\]"), QStringLiteral("/]")}, Shape::rectangle},
        {QStringLiteral("["), {QStringLiteral("]")}, Shape::rectangle},
        {QStringLiteral("("), {QStringLiteral(")")}, Shape::rounded},
        {QStringLiteral("{"), {QStringLiteral("}")}, Shape::diamond},
        {QStringLiteral(">"), {QStringLiteral("]")}, Shape::rectangle},
    };
    return table;
}

// The UTF-16 length of the code point at `position` when it is a letter, mark, digit or "_"
// (with "-" too when `hyphen`), else 0.
qsizetype wordCharacterLength(const QString &text, qsizetype position, bool hyphen = false)
{
    if (position >= text.size())
        return 0;
    const QChar c = text[position];
    if (c == u'_' || (hyphen && c == u'-'))
        return 1;
    if (c.isHighSurrogate() && position + 1 < text.size() && text[position + 1].isLowSurrogate())
        return isLetterMarkOrNumber(QChar::surrogateToUcs4(c, text[position + 1])) ? 2 : 0;
    return isLetterMarkOrNumber(c.unicode()) ? 1 : 0;
}

// The text up to the first of `closers` from `from` (a leading quoted part is taken whole, quotes
// dropped), and the position after that closer.
std::optional<std::pair<QString, qsizetype>> findClose(const QString &text, qsizetype from, const QStringList &closers)
{
    QString collected;
    qsizetype position = from;
    if (position < text.size() && text[position] == u'"') {
        const qsizetype quote = text.indexOf(u'"', position + 1);
        if (quote < 0)
            return std::nullopt;
        collected = text.mid(position + 1, quote - position - 1);
        position = quote + 1;
    }
    while (position < text.size()) {
        for (const QString &closer : closers)
            if (QStringView(text).mid(position).startsWith(closer))
                return std::pair{collected, position + closer.size()};
        collected.append(text[position]);
        ++position;
    }
    return std::nullopt;
}

// Whether a node with this id exists or may still be added.
bool admits(const MermaidGraph &graph, const QString &id)
{
    return graph.contains(id) || graph.nodes.size() < MermaidFlowchart::maximumNodes;
}

// Reads one node at `position` and returns its id. A node past the cap is read but not added.
std::optional<QString> parseNode(const QString &text, qsizetype &position, MermaidGraph &graph)
{
    qsizetype p = position;
    while (p < text.size()) {
        if (const qsizetype length = wordCharacterLength(text, p)) {
            p += length;
        } else if (text[p] == u'-' && p > position && wordCharacterLength(text, p + 1)) {
            ++p;
        } else {
            break;
        }
    }
    if (p == position)
        return std::nullopt;
    const QString id = text.mid(position, p - position);

    if (QStringView(text).mid(p).startsWith(u":::")) {
        p += 3;
        while (const qsizetype length = wordCharacterLength(text, p, true))
            p += length;
    }

    const QStringView rest = QStringView(text).mid(p);
    for (const Opener &opener : openers()) {
        if (!rest.startsWith(opener.opener))
            continue;
        const auto closed = findClose(text, p + opener.opener.size(), opener.closers);
        if (!closed)
            continue;
        position = closed->second;
        const QString label = MermaidFlowchart::clean(closed->first);
        if (const auto found = graph.index.constFind(id); found != graph.index.constEnd()) {
            graph.nodes[*found].label = label;
            graph.nodes[*found].shape = opener.shape;
        } else if (admits(graph, id)) {
            graph.append({id, label, opener.shape});
        }
        return id;
    }
    if (!graph.contains(id) && admits(graph, id))
        graph.append({id, id, MermaidScene::Shape::rectangle});
    position = p;
    return id;
}

MermaidGraph::Edge style(const QString &stroke, const QString &end, const QString &start)
{
    MermaidGraph::Edge edge;
    edge.dashed = stroke.contains(u'.');
    edge.thick = stroke.contains(u'=');
    edge.invisible = stroke.startsWith(u'~');
    edge.arrowAtEnd = !end.isEmpty();
    edge.arrowAtStart = !start.isEmpty();
    const auto either = [&](QChar c) { return end == c || start == c; };
    edge.endMark = either(u'o') ? EndMark::circle() : either(u'x') ? EndMark::cross() : EndMark::arrow();
    return edge;
}

// The first match of an arrow pattern in `range`; `timedOut` is set when the search ran out of time.
std::optional<Regex::Match> arrowMatch(const Regex &regex, const QString &text, TextRange range, bool &timedOut)
{
    std::optional<Regex::Match> first;
    timedOut = !regex.forEachMatch(text, range, Regex::Anchored, [&](const Regex::Match &match) {
        first = match;
        return false;
    });
    return first;
}

// Reads one arrow at `position`. A search that runs out of time ends the statement as if no arrow
// stood there.
std::optional<MermaidGraph::Edge> parseEdge(const QString &text, qsizetype &position)
{
    const TextRange rest{position, text.size() - position};
    bool timedOut = false;
    if (const auto match = arrowMatch(labelledArrow(), text, rest, timedOut)) {
        MermaidGraph::Edge edge = style(match->captured(text, 2) + match->captured(text, 4), match->captured(text, 5),
                                        match->captured(text, 1));
        edge.label = MermaidFlowchart::clean(match->captured(text, 3));
        position = match->range().end();
        return edge;
    }
    if (timedOut)
        return std::nullopt;
    const auto match = arrowMatch(plainArrow(), text, rest, timedOut);
    if (!match)
        return std::nullopt;
    MermaidGraph::Edge edge = style(match->captured(text, 2), match->captured(text, 3), match->captured(text, 1));
    if (match->range(4))
        edge.label = MermaidFlowchart::clean(match->captured(text, 5));
    position = match->range().end();
    return edge;
}

void skipSpacesAndTabs(const QString &text, qsizetype &position)
{
    while (position < text.size() && (text[position] == u' ' || text[position] == u'\t'))
        ++position;
}

// Nodes joined by "&".
QStringList parseGroup(const QString &text, qsizetype &position, MermaidGraph &graph)
{
    QStringList ids;
    while (true) {
        skipSpacesAndTabs(text, position);
        const auto id = parseNode(text, position, graph);
        if (!id)
            break;
        ids.append(*id);
        skipSpacesAndTabs(text, position);
        if (position >= text.size() || text[position] != u'&')
            break;
        ++position;
    }
    return ids;
}

void parseChain(const QString &statement, MermaidGraph &graph)
{
    qsizetype position = 0;
    QStringList previous = parseGroup(statement, position, graph);
    if (previous.isEmpty())
        return;
    while (true) {
        const auto edge = parseEdge(statement, position);
        if (!edge)
            return;
        const QStringList next = parseGroup(statement, position, graph);
        if (next.isEmpty())
            return;
        for (const QString &from : previous) {
            for (const QString &to : next) {
                // Past the cap, and between nodes that could not be added, edges are dropped.
                if (graph.edges.size() >= MermaidFlowchart::maximumEdges || !graph.contains(from) || !graph.contains(to))
                    continue;
                MermaidGraph::Edge copy = *edge;
                copy.from = from;
                copy.to = to;
                graph.edges.append(std::move(copy));
            }
        }
        previous = next;
    }
}

QString subgraphTitle(const QString &text)
{
    QString title = trimmedSpacesAndTabs(text);
    const qsizetype close = title.lastIndexOf(u']');
    const qsizetype open = title.indexOf(u'[');
    if (close >= 0 && open >= 0 && open < close)
        title = title.mid(open + 1, close - open - 1);
    return MermaidFlowchart::clean(title);
}

struct Reader {
    MermaidGraph graph;
    // Positions in graph.groups, innermost last.
    QList<qsizetype> open;

    void read(const QString &piece)
    {
        const QString statement = trimmedSpacesAndTabs(piece);
        if (statement.isEmpty() || statement.startsWith(u"%%"))
            return;
        const QString lower = statement.toLower();
        static const QStringList skipped{QStringLiteral("classdef "), QStringLiteral("class "), QStringLiteral("style "),
                                         QStringLiteral("linkstyle "), QStringLiteral("click "), QStringLiteral("acctitle"),
                                         QStringLiteral("accdescr")};
        for (const QString &prefix : skipped)
            if (lower.startsWith(prefix))
                return;
        if (lower.startsWith(u"direction ")) {
            if (open.isEmpty())
                graph.direction = MermaidFlowchart::direction(statement.mid(10));
            return;
        }
        if (lower == u"end") {
            if (!open.isEmpty())
                open.removeLast();
            return;
        }
        if (lower.startsWith(u"subgraph")) {
            graph.groups.append({subgraphTitle(statement.mid(8)), {}});
            open.append(graph.groups.size() - 1);
            return;
        }
        // Nodes are only ever appended, so the ones this statement adds are those past the count.
        const qsizetype before = graph.nodes.size();
        parseChain(statement, graph);
        if (open.isEmpty())
            return;
        QStringList &members = graph.groups[open.last()].members;
        for (qsizetype i = before; i < graph.nodes.size(); ++i)
            members.append(graph.nodes[i].id);
    }
};

} // namespace

QString MermaidFlowchart::clean(const QString &text)
{
    QString result = trimmedSpacesAndTabs(text);
    if (result.size() > 1 && result.startsWith(u'"') && result.endsWith(u'"'))
        result = result.mid(1, result.size() - 2);
    if (result.size() > 1 && result.startsWith(u'`') && result.endsWith(u'`'))
        result = result.mid(1, result.size() - 2);
    for (const char16_t *tag : {u"<br/>", u"<br />", u"<br>", u"<BR>", u"\\n"})
        result.replace(QString::fromUtf16(tag), QStringLiteral("\n"));
    result.remove(QStringLiteral("**"));
    result.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    result.replace(QStringLiteral("#quot;"), QStringLiteral("\""));
    return result;
}

QStringList MermaidFlowchart::splitStatements(const QString &line)
{
    QStringList pieces;
    QString current;
    bool quoted = false;
    int depth = 0;
    for (const QChar c : line) {
        if (c == u'"') {
            quoted = !quoted;
            current.append(c);
            continue;
        }
        if (!quoted) {
            if (c == u'[' || c == u'(' || c == u'{') {
                ++depth;
            } else if (c == u']' || c == u')' || c == u'}') {
                depth = std::max(0, depth - 1);
            } else if (c == u';' && depth == 0) {
                pieces.append(current);
                current.clear();
                continue;
            }
        }
        current.append(c);
    }
    pieces.append(current);
    return pieces;
}

MermaidGraph::Direction MermaidFlowchart::direction(const QString &word)
{
    const QString upper = trimmedSpacesAndTabs(word).toUpper();
    if (upper == u"LR")
        return MermaidGraph::Direction::right;
    if (upper == u"RL")
        return MermaidGraph::Direction::left;
    if (upper == u"BT")
        return MermaidGraph::Direction::up;
    return MermaidGraph::Direction::down;
}

std::optional<MermaidGraph> MermaidFlowchart::parse(const QStringList &lines)
{
    if (lines.isEmpty())
        return std::nullopt;
    Reader reader;
    const QStringList header = splitStatements(lines.first());
    const QStringList words = header.first().split(u' ', Qt::SkipEmptyParts);
    if (words.size() > 1)
        reader.graph.direction = direction(words[1]);
    for (qsizetype i = 1; i < header.size(); ++i)
        reader.read(header[i]);
    for (qsizetype i = 1; i < lines.size(); ++i)
        for (const QString &piece : splitStatements(lines[i]))
            reader.read(piece);
    if (reader.graph.nodes.isEmpty())
        return std::nullopt;
    return std::move(reader.graph);
}
