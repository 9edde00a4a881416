/*
 * Compares, walks, moves and prints the syntax tree of a Markdown text. Each node holds its range,
 * its kind with an optional payload, its literal and its children, and most functions here recurse
 * through the children in source order. Qt's implicit sharing keeps copies of nodes cheap, and
 * equals() and shifted() take advantage of it. The functions at the end turn a tree into indented
 * text for people to read.
 */
#include "TovelCore/Markdown/MarkdownNode.h"

#include <ostream>

// Gives a kind named by its type alone a default payload, so that later code finds the struct that
// belongs to the type. A type that carries data needs a case here; the others fall to the default
// and get no payload.
MarkdownNode::Kind::Kind(Type type) : m_type(type)
{
    switch (type) {
    case Type::list: *this = Kind(List{}); break;
    case Type::taskItem: m_payload = TaskItem{}; break;
    case Type::codeBlock: *this = Kind(CodeBlock{}); break;
    case Type::heading: m_payload = Heading{}; break;
    case Type::link: *this = Kind(Link{}); break;
    case Type::image: *this = Kind(Image{}); break;
    case Type::table: *this = Kind(Table{}); break;
    case Type::tableRow: m_payload = TableRow{}; break;
    case Type::wikilink: *this = Kind(Wikilink{}); break;
    case Type::tag: *this = Kind(Tag{}); break;
    case Type::callout: *this = Kind(Callout{}); break;
    case Type::query: *this = Kind(Query{}); break;
    case Type::unknown: *this = Kind(Unknown{}); break;
    default: break;
    }
}

// The node's own fields and the number of children are compared first, which spares the walk for
// most differing trees. The equal count is also what makes indexing other.children in the loop
// valid.
bool MarkdownNode::equals(const MarkdownNode &other) const
{
    if (!(range == other.range && kind == other.kind && literal == other.literal
          && children.size() == other.children.size()))
        return false;
    if (children.constData() == other.children.constData())
        return true; // shared storage: the same subtrees
    for (qsizetype i = 0; i < children.size(); ++i)
        if (!children[i].equals(other.children[i]))
            return false;
    return true;
}

// The span from the first child's start to the last child's end, which leaves out the node's own
// delimiters: for "**bold**" at {10, 8} with a text child at {12, 4} it is {12, 4}. Absent without
// children, or when the last child ends before the first one starts.
std::optional<TextRange> MarkdownNode::innerRange() const
{
    if (children.isEmpty())
        return std::nullopt;
    const qsizetype start = children.first().range.location;
    const qsizetype end = children.last().range.end();
    if (end < start)
        return std::nullopt;
    return TextRange::fromBounds(start, end);
}

// Visits a node before its children, so a visitor meets nodes in the order they begin in the text.
void MarkdownNode::forEachNode(const std::function<void(const MarkdownNode &)> &visit) const
{
    visit(*this);
    for (const MarkdownNode &child : children)
        child.forEachNode(visit);
}

// Each entry is a full node with its children still attached, so adding up something over whole
// entries would count nested content repeatedly.
QList<MarkdownNode> MarkdownNode::flattened() const
{
    QList<MarkdownNode> nodes;
    forEachNode([&](const MarkdownNode &node) { nodes.append(node); });
    return nodes;
}

// Moves the ranges of the whole subtree and leaves kinds and literals as they are. A negative
// offset moves it towards the start.
MarkdownNode MarkdownNode::shifted(qsizetype offset) const
{
    if (offset == 0)
        return *this;
    MarkdownNode copy = *this;
    copy.range.location += offset;
    // Returning here keeps the loop below from asking an empty list for mutable access.
    if (copy.children.isEmpty())
        return copy;
    // Mutable iteration detaches the copied list from the original's storage, so the original tree
    // keeps its ranges.
    for (MarkdownNode &child : copy.children)
        child = child.shifted(offset);
    return copy;
}

QString MarkdownNode::plainText() const
{
    switch (kind.type()) {
    case Type::tag: return QLatin1Char('#') + kind.as<Tag>()->name;
    case Type::wikilink: return kind.as<Wikilink>()->display;
    case Type::codeBlock:
    case Type::text:
    case Type::code:
    case Type::htmlInline:
    case Type::htmlBlock: return literal;
    case Type::softBreak:
    case Type::lineBreak: return QStringLiteral(" ");
    default: break;
    }
    // Children are joined with nothing between them, so two paragraphs "a" and "b" under one node
    // give "ab".
    QString text;
    for (const MarkdownNode &child : children)
        text += child.plainText();
    return text;
}

QString markdownTypeName(MarkdownNode::Type type)
{
    // Indexed by the enum's value, so the names must stay in the order in which Type declares its
    // members. A type added in the middle without its name here would shift each name after it.
    static const char *const names[] = {
        "list", "taskItem", "codeBlock", "heading", "link", "image", "table", "tableRow", "wikilink", "tag",
        "callout", "query", "unknown", "document", "blockQuote", "item", "htmlBlock", "customBlock", "paragraph",
        "thematicBreak", "footnoteDefinition", "text", "softBreak", "lineBreak", "code", "htmlInline",
        "customInline", "emphasis", "strong", "strikethrough", "footnoteReference", "tableCell", "highlight",
        "definitionList", "definitionTerm", "definitionDescription",
    };
    const auto index = std::size_t(type);
    return index < std::size(names) ? QString::fromLatin1(names[index]) : QStringLiteral("?");
}

// Appends one line for the node, indented by two spaces per level, and then its subtree. A
// second-level heading at the root might read "heading(level:2) {0, 8}", the braces holding
// location and length.
static void describe(const MarkdownNode &node, int depth, QString &out)
{
    out += QString(depth * 2, QLatin1Char(' '));
    out += markdownTypeName(node.type());
    // A kind has at most one payload, so the first match ends the chain; a kind without one prints
    // its name alone. Flags come out as 1 or 0, and a callout that has no folded value shows "-".
    const auto &kind = node.kind;
    if (auto p = kind.as<MarkdownNode::List>())
        out += QStringLiteral("(ordered:%1 start:%2 tight:%3)").arg(p->ordered).arg(p->start).arg(p->tight);
    else if (auto p = kind.as<MarkdownNode::TaskItem>())
        out += QStringLiteral("(checked:%1)").arg(p->checked);
    else if (auto p = kind.as<MarkdownNode::CodeBlock>())
        out += QStringLiteral("(info:\"%1\")").arg(p->info);
    else if (auto p = kind.as<MarkdownNode::Heading>())
        out += QStringLiteral("(level:%1)").arg(p->level);
    else if (auto p = kind.as<MarkdownNode::Link>())
        out += QStringLiteral("(url:\"%1\" title:\"%2\")").arg(p->url, p->title);
    else if (auto p = kind.as<MarkdownNode::Image>())
        out += QStringLiteral("(url:\"%1\" title:\"%2\")").arg(p->url, p->title);
    else if (auto p = kind.as<MarkdownNode::Table>())
        out += QStringLiteral("(columns:%1 alignments:%2)").arg(p->columns).arg(p->alignments.size());
    else if (auto p = kind.as<MarkdownNode::TableRow>())
        out += QStringLiteral("(isHeader:%1)").arg(p->isHeader);
    else if (auto p = kind.as<MarkdownNode::Wikilink>())
        out += QStringLiteral("(target:\"%1\" display:\"%2\" heading:\"%3\" embed:%4)")
                   .arg(p->target, p->display, p->heading)
                   .arg(p->isEmbed);
    else if (auto p = kind.as<MarkdownNode::Tag>())
        out += QStringLiteral("(name:\"%1\")").arg(p->name);
    else if (auto p = kind.as<MarkdownNode::Callout>())
        out += QStringLiteral("(kind:\"%1\" title:\"%2\" folded:%3)")
                   .arg(p->kind, p->title, p->folded ? QString::number(*p->folded) : QStringLiteral("-"));
    else if (auto p = kind.as<MarkdownNode::Query>())
        out += QStringLiteral("(source:\"%1\")").arg(p->source);
    else if (auto p = kind.as<MarkdownNode::Unknown>())
        out += QStringLiteral("(\"%1\")").arg(p->typeName);
    out += QStringLiteral(" {%1, %2}").arg(node.range.location).arg(node.range.length);
    // The replacement works on a copy, as the node is const. Writing line breaks as "\n" keeps a
    // multi-line literal, such as a code block's, on its node's line.
    if (!node.literal.isEmpty())
        out += QStringLiteral(" \"%1\"").arg(QString(node.literal).replace(QLatin1Char('\n'), QStringLiteral("\\n")));
    out += QLatin1Char('\n');
    for (const MarkdownNode &child : node.children)
        describe(child, depth + 1, out);
}

QString debugDescription(const MarkdownNode &node)
{
    QString out;
    describe(node, 0, out);
    return out;
}

// GoogleTest looks for a function of this name and shape when it prints a value in a failed
// assertion. The leading line break puts the root at the left margin, so the indentation lines up.
void PrintTo(const MarkdownNode &node, std::ostream *os)
{
    *os << "\n" << debugDescription(node).toStdString();
}
