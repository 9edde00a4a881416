/*
 * Reads the lines of a class diagram into a graph whose nodes carry tables of attributes and
 * methods. A Reader takes the statements one at a time, sorts each by its form and creates classes
 * through one shared step that keeps the graph's nodes and the map of class details in line.
 * Members gather in the map while reading, and become node tables after the last line. An open
 * class body and the open namespaces carry over from line to line, so the order of statements
 * matters.
 */
#include "Shared/MermaidReading/MermaidClass.h"

#include "Shared/MermaidReading/MermaidFlowchart.h"
#include "Shared/MermaidReading/MermaidPattern.h"
#include "TovelCore/Support/TextRules.h"

#include <QHash>

namespace {

using EndMark = MermaidScene::Line::EndMark;
using TextRules::trimmedSpacesAndTabs;

// The groups, which relation() reads by number: 1 and 7 the class names, 2 and 6 the quoted texts
// beside them, 3 and 5 the marks at the start and end, 4 the line itself, 8 the label after the
// colon. In 'Animal "1" <|-- "2" Duck : is', group 3 is "<|" and group 5 is absent.
const Regex &relationPattern()
{
    static const Regex regex = MermaidPattern::compiled(QStringLiteral(
        R"re(^([\p{L}\p{N}_.~`$]+)\s*(?:"([^"]*)"\s*)?(<\||\*|o|<)?(--|\.\.)(\|>|\*|o|>)?\s*(?:"([^"]*)"\s*)?([\p{L}\p{N}_.~`$]+)\s*(?::\s*(.*))?$)re"));
    return regex;
}

bool startsWithAny(const QString &text, std::initializer_list<const char16_t *> prefixes)
{
    for (const char16_t *prefix : prefixes)
        if (text.startsWith(QStringView(prefix)))
            return true;
    return false;
}

// "<<interface>>" as «interface».
QString stereotype(QString text)
{
    text.remove(QStringLiteral("<<"));
    text.remove(QStringLiteral(">>"));
    return QStringLiteral("«") + trimmedSpacesAndTabs(text) + QStringLiteral("»");
}

// Takes off at most one "$" or "*", at the front or at the back, and trims what is left; text
// without a marker comes back unchanged.
QString withoutMarker(QString text, bool atStart)
{
    if (!text.isEmpty() && (atStart ? text.front() : text.back()) == u'$')
        return trimmedSpacesAndTabs(atStart ? text.mid(1) : text.chopped(1));
    if (!text.isEmpty() && (atStart ? text.front() : text.back()) == u'*')
        return trimmedSpacesAndTabs(atStart ? text.mid(1) : text.chopped(1));
    return text;
}

// What is known of a class apart from its node, keyed by id in Reader::classes; members are stored
// already formatted for display.
struct ClassInfo {
    QString label;
    std::optional<QString> annotation;
    QStringList attributes;
    QStringList methods;
};

// The state of one parse. Lines go through read() in order, and attachTables() must come after the
// last of them.
struct Reader {
    MermaidGraph graph;
    QHash<QString, ClassInfo> classes;
    // Positions in `graph.groups` of the open namespaces, innermost last.
    QList<qsizetype> namespaces;
    // The class whose body spans the coming lines.
    std::optional<QString> body;

    bool full() const { return graph.nodes.size() >= MermaidClass::maximumNodes; }

    // Makes sure the class named by `text` has both an entry and a node, and returns its id, or an
    // empty string when the text holds none. It does not check the node limit, which is up to the
    // callers.
    QString declare(const QString &text)
    {
        const auto [id, label] = MermaidClass::name(text);
        if (id.isEmpty())
            return id;
        if (!classes.contains(id))
            classes.insert(id, ClassInfo{label, std::nullopt, {}, {}});
        // The stored label is used, not the one just read, so a plain "A" after 'class A[Account]'
        // still shows "Account".
        const QString shown = classes.value(id).label;
        if (graph.contains(id)) {
            MermaidGraph::Node &node = graph.nodes[graph.index.value(id)];
            node.label = shown;
            node.shape = MermaidScene::Shape::rectangle;
        } else {
            graph.append(MermaidGraph::Node(id, shown));
            // Only a new node joins a group, and only the innermost open one; naming the class
            // again inside another namespace does not move it.
            if (!namespaces.isEmpty())
                graph.groups[namespaces.last()].members.append(id);
        }
        return id;
    }

    // Sorts a member by its form: "<<...>>" sets the annotation, a "(" makes it a method, and the
    // rest are attributes. The annotation is tested first, so brackets inside it do not make it a
    // method. Empty text and unknown ids are ignored.
    void addMember(const QString &text, const QString &id)
    {
        const QString member = trimmedSpacesAndTabs(text);
        const auto info = classes.find(id);
        if (member.isEmpty() || info == classes.end())
            return;
        if (member.startsWith(u"<<") && member.endsWith(u">>"))
            info->annotation = stereotype(member);
        else if (member.contains(u'('))
            info->methods.append(MermaidClass::method(member));
        else
            info->attributes.append(MermaidClass::attribute(member));
    }

    // Whether a class named by `text` may be used: new ones only below the limit.
    bool admits(const QString &text) const { return !full() || classes.contains(MermaidClass::name(text).first); }

    // Handles "class A", "class A { x; y() }" on one line, and "class A {" with a body that
    // follows.
    void classStatement(const QString &line)
    {
        const QString rest = trimmedSpacesAndTabs(line.mid(6));
        const qsizetype brace = rest.indexOf(u'{');
        const QString name = trimmedSpacesAndTabs(brace < 0 ? rest : rest.left(brace));
        if (full() || name.isEmpty())
            return;
        const QString id = declare(name);
        if (brace < 0 || id.isEmpty())
            return;
        const QString text = rest.mid(brace + 1);
        const qsizetype close = text.lastIndexOf(u'}');
        // The last "}" closes a body written on one line, whose members are split at ";". Without
        // it the body stays open.
        if (close >= 0) {
            for (const QString &piece : text.left(close).split(u';', Qt::SkipEmptyParts))
                addMember(piece, id);
            return;
        }
        addMember(text, id);
        // From here read() gives each line to this class until a line that is just "}".
        body = id;
    }

    // For "<<interface>> Shape" the ">>" is at 11, so the first 13 characters are the annotation
    // and the rest is the name. The caller has checked that ">>" is there.
    void annotationLine(const QString &line)
    {
        const qsizetype end = line.indexOf(QStringLiteral(">>"));
        const QString name = trimmedSpacesAndTabs(line.mid(end + 2));
        if (name.isEmpty() || !admits(name))
            return;
        const QString id = declare(name);
        if (!id.isEmpty())
            classes[id].annotation = stereotype(line.left(end + 2));
    }

    // Turns a match of relationPattern() into an edge, creating the two classes if they are new.
    // The edge runs from the left name to the right one whichever way the marks point: "Animal
    // <|-- Duck" starts at Animal, with the triangle at its start.
    void relation(const QString &line, const Regex::Match &match)
    {
        if (graph.edges.size() >= MermaidClass::maximumEdges || full())
            return;
        const QString from = declare(match.captured(line, 1));
        const QString to = declare(match.captured(line, 7));
        if (from.isEmpty() || to.isEmpty())
            return;
        MermaidGraph::Edge edge(from, to);
        edge.dashed = match.captured(line, 4) == u"..";
        if (match.range(3)) {
            edge.arrowAtStart = true;
            edge.startMark = MermaidClass::mark(match.captured(line, 3));
        }
        edge.arrowAtEnd = match.range(5).has_value();
        edge.endMark = edge.arrowAtEnd ? MermaidClass::mark(match.captured(line, 5)) : EndMark::arrow();
        if (match.range(2))
            edge.startLabel = match.captured(line, 2);
        if (match.range(6))
            edge.endLabel = match.captured(line, 6);
        const QString label = MermaidFlowchart::clean(match.captured(line, 8));
        if (!label.isEmpty())
            edge.label = label;
        graph.edges.append(edge);
    }

    // Tries the forms from the most particular to the loosest, so the order of the tests decides
    // how a line is read. Lines must arrive trimmed, as "}" is compared with the whole line.
    void read(const QString &line)
    {
        if (line.isEmpty() || line.startsWith(u"%%"))
            return;
        // An open body comes before the other tests, because a member such as "direction : int"
        // would not be taken as one outside it.
        if (body) {
            if (line == u"}")
                body.reset();
            else
                addMember(line, *body);
            return;
        }
        // Outside a class body, "}" ends the innermost namespace; one with nothing to close is
        // ignored.
        if (line == u"}") {
            if (!namespaces.isEmpty())
                namespaces.removeLast();
            return;
        }
        const QString lower = line.toLower();
        if (lower.startsWith(u"direction ")) {
            graph.direction = MermaidFlowchart::direction(line.mid(10));
            return;
        }
        // These statements add nothing to the graph. Left to the tests below, "accTitle: Orders"
        // would declare a class accTitle with an attribute Orders. The prefixes are in lower case
        // to match `lower`.
        if (startsWithAny(lower, {u"note", u"click ", u"callback ", u"link ", u"style ", u"classdef ", u"cssclass ",
                                  u"acctitle", u"accdescr"}))
            return;
        if (lower.startsWith(u"namespace ")) {
            QString title = trimmedSpacesAndTabs(line.mid(10));
            if (title.endsWith(u'{'))
                title = trimmedSpacesAndTabs(title.chopped(1));
            graph.groups.append(MermaidGraph::Group{title, {}});
            // Kept as a position, which stays valid when more groups are appended to the list.
            namespaces.append(graph.groups.size() - 1);
            return;
        }
        if (lower.startsWith(u"class ")) {
            classStatement(line);
            return;
        }
        if (line.startsWith(u"<<") && line.contains(QStringLiteral(">>"))) {
            annotationLine(line);
            return;
        }
        const MermaidPattern::Result result = MermaidPattern::match(relationPattern(), line);
        // A timeout does not show that the line is no relation, so it is dropped and not tried as
        // a looser form.
        if (result.timedOut)
            return;
        if (result.match) {
            relation(line, *result.match);
            return;
        }
        // "Duck : +swim()" adds a member to Duck. The split is at the first colon, so "Duck : +age
        // : int" keeps its type. Relations must be tested earlier, or "A-->B : uses" would become
        // a class named "A-->B".
        const qsizetype colon = line.indexOf(u':');
        if (colon >= 0) {
            const QString name = trimmedSpacesAndTabs(line.left(colon));
            if (name.isEmpty() || name.contains(u' ') || !admits(name))
                return;
            const QString id = declare(name);
            if (!id.isEmpty())
                addMember(line.mid(colon + 1), id);
            return;
        }
        if (!line.contains(u' ') && !full())
            declare(line);
    }

    // Gives each node its table from the gathered details. There are two sections, attributes then
    // methods, and they are kept even when empty.
    void attachTables()
    {
        for (MermaidGraph::Node &node : graph.nodes) {
            const ClassInfo info = classes.value(node.id);
            MermaidTable table;
            table.title = node.label;
            table.annotation = info.annotation;
            MermaidTable::Section attributes, methods;
            for (const QString &attribute : info.attributes)
                attributes.append({attribute});
            for (const QString &method : info.methods)
                methods.append({method});
            table.sections = {attributes, methods};
            table.keepsEmptySections = true;
            node.table = table;
        }
    }
};

} // namespace

std::optional<MermaidGraph> MermaidClass::parse(const QStringList &lines)
{
    Reader reader;
    if (!MermaidPattern::readStatements(lines, reader))
        return std::nullopt;
    reader.attachTables();
    return std::move(reader.graph);
}

// Splits a written class name into its id and the label to show. "Box~T~:::hot" gives "Box" and
// "Box<T>"; the id leaves out the type, so "Box" and "Box~T~" are the same class. The ":::" part
// is cut first so that a "]" before it ends the text and the bracketed label is found.
std::pair<QString, QString> MermaidClass::name(const QString &text)
{
    QString rest = trimmedSpacesAndTabs(text);
    const qsizetype style = rest.indexOf(QStringLiteral(":::"));
    if (style >= 0)
        rest = trimmedSpacesAndTabs(rest.left(style));
    std::optional<QString> label;
    const qsizetype bracket = rest.indexOf(u'[');
    if (bracket >= 0 && rest.endsWith(u']')) {
        label = MermaidFlowchart::clean(rest.mid(bracket + 1, rest.size() - bracket - 2));
        rest = rest.left(bracket);
    }
    rest.remove(u'`');
    const qsizetype tilde = rest.indexOf(u'~');
    const QString id = tilde < 0 ? rest : rest.left(tilde);
    return {id, label ? *label : generics(rest)};
}

// Turns tildes into "<" and ">" by turns: "Map~K,V~" becomes "Map<K,V>".
QString MermaidClass::generics(const QString &text)
{
    QString result = text;
    bool opening = true;
    for (QChar &c : result) {
        if (c == u'~') {
            c = opening ? u'<' : u'>';
            opening = !opening;
        }
    }
    return result;
}

// Drops one closing "$" or "*" and keeps the rest, visibility sign included: "+int count$" becomes
// "+int count".
QString MermaidClass::attribute(const QString &text)
{
    QString result = trimmedSpacesAndTabs(text);
    if (result.endsWith(u'$') || result.endsWith(u'*'))
        result.chop(1);
    return generics(result);
}

// Splits at the last ")" so that what follows is the return type, with its marker taken off at
// either end: "+area()$ int" and "+area() int$" both become "+area() : int". A colon already
// written before the type is removed, or it would appear twice.
QString MermaidClass::method(const QString &text)
{
    const QString trimmed = trimmedSpacesAndTabs(text);
    const qsizetype close = trimmed.lastIndexOf(u')');
    if (close < 0)
        return generics(trimmed);
    const QString head = trimmed.left(close + 1);
    QString tail = trimmedSpacesAndTabs(trimmed.mid(close + 1));
    tail = withoutMarker(tail, true);
    tail = withoutMarker(tail, false);
    if (tail.startsWith(u':'))
        tail = trimmedSpacesAndTabs(tail.mid(1));
    // The return type reads its generics like any other type ("List~int~" is "List<int>").
    return tail.isEmpty() ? generics(head) : generics(head) + QStringLiteral(" : ") + generics(tail);
}

// "<|" and "|>" give the same mark, because the edge itself records which end it belongs to. "<",
// ">" and other text give the plain arrow.
EndMark MermaidClass::mark(const QString &text)
{
    if (text == u"<|" || text == u"|>")
        return EndMark::triangle();
    if (text == u"*")
        return EndMark::diamondFilled();
    if (text == u"o")
        return EndMark::diamond();
    return EndMark::arrow();
}
