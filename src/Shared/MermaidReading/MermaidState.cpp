/*
 * Turns the lines of a state diagram into a MermaidGraph. `parse` hands them with a `Reader` to
 * `readStatements`; `read` sorts a line by its opening words or its pattern and passes it to
 * `state`, `transition` or `description`. These share the graph being built and `open`, the stack
 * of composites that decides which group a new state joins and which dots "[*]" stands for. Lines
 * must therefore arrive in document order, with a composite's "}" after its contents.
 */
#include "Shared/MermaidReading/MermaidState.h"

#include "Shared/MermaidReading/MermaidFlowchart.h"
#include "Shared/MermaidReading/MermaidPattern.h"
#include "TovelCore/Support/TextRules.h"

#include <QSet>

namespace {

using Shape = MermaidScene::Shape;
using TextRules::trimmedSpacesAndTabs;

// Group 1 is the source, 3 the target and 4 the optional label: "A --> B : go" gives "A", "B" and
// "go". Compiled once, on first use.
const Regex &transitionPattern()
{
    static const Regex regex = MermaidPattern::compiled(QStringLiteral(
        R"(^(\[\*\]|[\p{L}\p{N}_.-]+)\s*(-->|->)\s*(\[\*\]|[\p{L}\p{N}_.-]+)\s*(?::\s*(.*))?$)"));
    return regex;
}

bool startsWithAny(const QString &text, std::initializer_list<const char16_t *> prefixes)
{
    for (const char16_t *prefix : prefixes)
        if (text.startsWith(QStringView(prefix)))
            return true;
    return false;
}

struct Reader {
    MermaidGraph graph;
    // Positions in `graph.groups` of the open composites, innermost last.
    QList<qsizetype> open;

    // Tells nesting scopes apart: empty at the top level, "0.2" when group 2 is open inside group
    // 0.
    QString scopeKey() const
    {
        QStringList parts;
        for (qsizetype group : open)
            parts.append(QString::number(group));
        return parts.join(QLatin1Char('.'));
    }

    // Adds to the innermost open composite alone, and does nothing at the top level. Callers pass
    // nodes they have just added, so a state stays in the group where it was first met.
    void join(const QString &id)
    {
        if (!open.isEmpty())
            graph.groups[open.last()].members.append(id);
    }

    // Makes the id an ordinary state; true when it had to be added.
    bool ensureState(const QString &id, const QString &label)
    {
        // A known id keeps its label, which an earlier declaration or description may have set.
        if (graph.contains(id)) {
            graph.nodes[graph.index.value(id)].shape = Shape::rounded;
            return false;
        }
        graph.append(MermaidGraph::Node(id, label, Shape::rounded));
        return true;
    }

    // Returns the node id for one end of a transition, adding the node if needed. "[*]" becomes a
    // start dot as source and an end dot as target.
    QString resolve(const QString &token, bool asSource)
    {
        if (token != u"[*]") {
            ensureState(token, token);
            return token;
        }
        const QString id = (asSource ? QStringLiteral("__start") : QStringLiteral("__end")) + scopeKey();
        // The scope is part of the id, so repeated "[*]" sources in one composite share a dot,
        // while those of another composite get their own.
        if (!graph.contains(id)) {
            MermaidGraph::Node dot(id, QString(), Shape::circle);
            dot.isDot = true;
            graph.append(dot);
        }
        return id;
    }

    // Takes the text after "state ". The brace is cut first, then a quoted label, so that what
    // remains starts with the id.
    void state(QString rest)
    {
        bool opens = false;
        if (rest.endsWith(u'{')) {
            rest.chop(1);
            rest = trimmedSpacesAndTabs(rest);
            opens = true;
        }
        QString label = rest;
        // For `"Idle" as s1` the closing quote is at 5: the label is the 4 characters from 1, and
        // the id starts at 10, past the 5 characters of `" as `.
        const qsizetype as = rest.indexOf(QStringLiteral("\" as "), 1);
        if (rest.startsWith(u'"') && as > 0) {
            label = rest.mid(1, as - 1);
            rest = trimmedSpacesAndTabs(rest.mid(as + 5));
        }
        const QString id = rest.split(u' ', Qt::SkipEmptyParts).value(0);
        if (id.contains(QStringLiteral("<<")))
            return;
        if (opens) {
            graph.groups.append(MermaidGraph::Group{label, {}});
            // Keeps a position, not a pointer, because `groups` may reallocate as more composites
            // are added.
            open.append(graph.groups.size() - 1);
            return;
        }
        if (id.isEmpty())
            return;
        // Declaring a known state again replaces its label but leaves its group membership alone.
        if (graph.contains(id)) {
            MermaidGraph::Node &node = graph.nodes[graph.index.value(id)];
            node.label = label;
            node.shape = Shape::rounded;
            return;
        }
        graph.append(MermaidGraph::Node(id, label, Shape::rounded));
        join(id);
    }

    void transition(const QString &line, const Regex::Match &match)
    {
        // Taken before `resolve`, which may append up to two nodes, dots included.
        const qsizetype before = graph.nodes.size();
        const QString from = resolve(match.captured(line, 1), true);
        const QString to = resolve(match.captured(line, 3), false);
        MermaidGraph::Edge edge(from, to);
        edge.arrowAtEnd = true;
        const QString label = trimmedSpacesAndTabs(match.captured(line, 4));
        if (!label.isEmpty())
            edge.label = label;
        graph.edges.append(edge);
        // Nodes are only ever appended, so the new ones are the tail.
        for (qsizetype i = before; i < graph.nodes.size(); ++i)
            join(graph.nodes[i].id);
    }

    // `read` has already checked that the line holds a colon. Names with spaces are dropped.
    void description(const QString &line)
    {
        const qsizetype colon = line.indexOf(u':');
        const QString id = trimmedSpacesAndTabs(line.left(colon));
        const QString text = trimmedSpacesAndTabs(line.mid(colon + 1));
        if (id.isEmpty() || id.contains(u' '))
            return;
        if (graph.contains(id)) {
            MermaidGraph::Node &node = graph.nodes[graph.index.value(id)];
            // A label equal to the id is still the default and is replaced; later texts are added
            // below. For a known "s1", "s1 : one" and "s1 : two" give "one" over "two".
            node.label = node.label == node.id ? text : node.label + QLatin1Char('\n') + text;
            node.shape = Shape::rounded;
            return;
        }
        graph.append(MermaidGraph::Node(id, text, Shape::rounded));
    }

    void read(const QString &line)
    {
        if (line.isEmpty() || line.startsWith(u"%%"))
            return;
        // Used for keyword tests alone; names and labels are cut from `line` to keep their case.
        const QString lower = line.toLower();
        if (lower.startsWith(u"direction ")) {
            graph.direction = MermaidFlowchart::direction(trimmedSpacesAndTabs(line.mid(10)));
            return;
        }
        // Must come before the colon test: "accTitle: Orders" would otherwise be added as a state.
        if (startsWithAny(lower, {u"classdef ", u"class ", u"note ", u"end note", u"--", u"acctitle", u"accdescr",
                                  u"style "}))
            return;
        if (line == u"}") {
            // A "}" with nothing open is ignored.
            if (!open.isEmpty())
                open.removeLast();
            return;
        }
        if (lower.startsWith(u"state ")) {
            state(trimmedSpacesAndTabs(line.mid(6)));
            return;
        }
        const MermaidPattern::Result result = MermaidPattern::match(transitionPattern(), line);
        if (result.timedOut)
            return;
        // Tried before descriptions, since a labelled transition contains a colon too.
        if (result.match) {
            transition(line, *result.match);
            return;
        }
        if (line.contains(u':')) {
            description(line);
            return;
        }
        if (!line.contains(u' ') && ensureState(line, line))
            join(line);
    }
};

} // namespace

std::optional<MermaidGraph> MermaidState::parse(const QStringList &lines)
{
    Reader reader;
    if (!MermaidPattern::readStatements(lines, reader))
        return std::nullopt;
    // The move is explicit because a member of a local is not moved implicitly on return.
    return std::move(reader.graph);
}
