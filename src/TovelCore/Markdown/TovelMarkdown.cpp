#include "TovelCore/Markdown/TovelMarkdown.h"

#include "TovelCore/Markdown/InlineSplitter.h"
#include "TovelCore/Markdown/MarkdownParser.h"

#include <QMutex>
#include <QStringList>
#include <QVarLengthArray>

namespace TovelMarkdown {

namespace {

using Type = MarkdownNode::Type;

// The parse cache: newest last. Trees are implicitly shared values, so handing a cached tree to
// several threads is safe; the lock covers only the list itself and is never held while parsing.
// There is no hash: with so few entries, comparing sizes and then the texts (which stop at their
// first difference) costs less than hashing every text.
struct CacheEntry {
    QString text;
    MarkdownNode tree;
};

QMutex cacheLock;
QList<CacheEntry> cacheEntries;

bool sameText(const QString &a, const QString &b)
{
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

std::optional<MarkdownNode> cached(const QString &text)
{
    QMutexLocker locker(&cacheLock);
    for (qsizetype i = cacheEntries.size() - 1; i >= 0; --i) {
        if (sameText(cacheEntries[i].text, text)) {
            CacheEntry entry = cacheEntries.takeAt(i);
            MarkdownNode tree = entry.tree;
            cacheEntries.append(std::move(entry));
            return tree;
        }
    }
    return std::nullopt;
}

// Returns the tree that the store pushed out, so that the caller frees it after the lock is gone.
std::optional<CacheEntry> store(const QString &text, const MarkdownNode &tree)
{
    QMutexLocker locker(&cacheLock);
    std::optional<CacheEntry> evicted;
    for (qsizetype i = 0; i < cacheEntries.size(); ++i) {
        if (sameText(cacheEntries[i].text, text)) {
            evicted = cacheEntries.takeAt(i);
            break;
        }
    }
    // The cache keeps a copy of its own: sharing the caller's text (the editor's, as it parses the
    // whole note) would make the editor's next key copy the whole note instead of changing it in
    // place. A copy costs a fraction of the parse it keys.
    cacheEntries.append({QString(text.constData(), text.size()), tree});
    if (!evicted && cacheEntries.size() > cacheCapacity)
        evicted = cacheEntries.takeFirst();
    return evicted;
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

struct CalloutHeader {
    QString kind;
    QString title;
    std::optional<bool> folded;
};

// A kind is one word as users write them, "my-tip" and "warning_sign" included; a space or any
// other mark leaves the quote a plain quote.
bool isKindName(const QString &name)
{
    for (char32_t c : name.toUcs4())
        if (!QChar::isLetterOrNumber(c) && c != U'-' && c != U'_')
            return false;
    return true;
}

QString capitalised(const QString &name)
{
    const QList<uint> scalars = name.toUcs4();
    QString result;
    for (qsizetype i = 0; i < scalars.size(); ++i) {
        const QString scalar = QString::fromUcs4(reinterpret_cast<const char32_t *>(&scalars[i]), 1);
        result += i == 0 ? scalar.toUpper() : scalar.toLower();
    }
    return result;
}

std::optional<CalloutHeader> calloutHeader(const MarkdownNode &quote)
{
    if (quote.children.isEmpty() || !quote.children.first().is(Type::paragraph))
        return std::nullopt;
    const MarkdownNode &paragraph = quote.children.first();
    if (paragraph.children.isEmpty() || !paragraph.children.first().is(Type::text))
        return std::nullopt;
    const QString &line = paragraph.children.first().literal;
    const qsizetype close = line.indexOf(QLatin1Char(']'));
    if (!line.startsWith(QLatin1String("[!")) || close < 0)
        return std::nullopt;
    const QString name = line.mid(2, close - 2);
    if (name.isEmpty() || !isKindName(name))
        return std::nullopt;
    CalloutHeader header;
    qsizetype rest = close + 1;
    if (rest < line.size() && (line[rest] == QLatin1Char('+') || line[rest] == QLatin1Char('-'))) {
        header.folded = line[rest] == QLatin1Char('+');
        ++rest;
    }
    QStringView title = QStringView(line).mid(rest);
    if (title.startsWith(QLatin1Char(' ')))
        title = title.mid(1);
    while (!title.isEmpty() && isBlank(title.front()))
        title = title.mid(1);
    while (!title.isEmpty() && isBlank(title.back()))
        title.chop(1);
    header.title = title.isEmpty() ? capitalised(name) : title.toString();
    header.kind = name.toLower();
    return header;
}

QList<MarkdownNode> strippingCalloutMarker(QList<MarkdownNode> children)
{
    if (children.isEmpty() || children.first().children.isEmpty())
        return children;
    MarkdownNode &paragraph = children.first();
    paragraph.children.removeFirst();
    if (!paragraph.children.isEmpty() && paragraph.children.first().is(Type::softBreak))
        paragraph.children.removeFirst();
    if (paragraph.children.isEmpty())
        children.removeFirst();
    return children;
}

// Where the definition text of a ": " line begins, or absent when the line is no definition line.
std::optional<qsizetype> definitionMarker(QStringView line)
{
    qsizetype i = 0;
    while (i < line.size() && i < 3 && line[i] == QLatin1Char(' '))
        ++i;
    if (i >= line.size() || line[i] != QLatin1Char(':'))
        return std::nullopt;
    ++i;
    if (i >= line.size() || !isBlank(line[i]))
        return std::nullopt;
    while (i < line.size() && isBlank(line[i]))
        ++i;
    return i;
}

QList<MarkdownNode> inlines(const QString &line, qsizetype at)
{
    const MarkdownNode tree = parse(line);
    if (!tree.children.isEmpty() && tree.children.first().is(Type::paragraph)) {
        QList<MarkdownNode> nodes;
        for (const MarkdownNode &child : tree.children.first().children)
            nodes.append(child.shifted(at));
        return nodes;
    }
    return {MarkdownNode(Type::text, line, TextRange(at, line.size()))};
}

std::optional<MarkdownNode> definitionList(const MarkdownNode &paragraph, const QString &source)
{
    const TextRange range = paragraph.range.clamped(source.size());
    // Most paragraphs of several lines hold no definition: the lines are looked at in place, and
    // made only for a list.
    const QStringView text = QStringView(source).mid(range.location, range.length);
    bool firstLine = true;
    bool anyDefinition = false;
    for (const QStringView line : text.tokenize(QLatin1Char('\n'))) {
        if (definitionMarker(line)) {
            if (firstLine)
                return std::nullopt; // a list starts with a term
            anyDefinition = true;
            break;
        }
        firstLine = false;
    }
    if (!anyDefinition)
        return std::nullopt;
    const QStringList lines = text.toString().split(QLatin1Char('\n'));

    MarkdownNode list(Type::definitionList, QString(), paragraph.range);
    qsizetype start = range.location;
    for (const QString &line : lines) {
        const TextRange lineRange(start, line.size());
        if (const auto marker = definitionMarker(line))
            list.children.append(MarkdownNode(Type::definitionDescription, QString(), lineRange,
                                              inlines(line.mid(*marker), start + *marker)));
        else
            list.children.append(MarkdownNode(Type::definitionTerm, QString(), lineRange, inlines(line, start)));
        start += line.size() + 1;
    }
    return list;
}

bool isQueryInfo(const QString &info)
{
    const QString first = info.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty).toLower();
    return first == QLatin1String("tovel") || first == QLatin1String("tovel-query");
}

// Works on the tree in place: the parser's tree is the caller's own, so nodes are changed where
// they stand rather than moved through copies.
void transform(MarkdownNode &node, const QString &source)
{
    switch (node.type()) {
    case Type::codeBlock:
        if (isQueryInfo(node.kind.as<MarkdownNode::CodeBlock>()->info)) {
            node.kind = MarkdownNode::Query{node.literal};
            return;
        }
        break;
    case Type::blockQuote:
        if (auto header = calloutHeader(node)) {
            node.kind = MarkdownNode::Callout{header->kind, header->title, header->folded};
            node.children = strippingCalloutMarker(std::move(node.children));
        }
        break;
    case Type::paragraph: {
        const bool hasSoftBreak = std::any_of(node.children.cbegin(), node.children.cend(),
                                              [](const MarkdownNode &child) { return child.is(Type::softBreak); });
        if (hasSoftBreak) {
            if (auto list = definitionList(node, source)) {
                node = *std::move(list);
                return;
            }
        }
        break;
    }
    default: break;
    }
    if (node.children.isEmpty())
        return;

    // Children are transformed where they stand; only a text run with marks in it, which may
    // become several nodes, makes a new list.
    QVarLengthArray<qsizetype, 16> marked;
    // One detach for the whole walk rather than one per child.
    MarkdownNode *const items = node.children.data();
    const qsizetype count = node.children.size();
    for (qsizetype i = 0; i < count; ++i) {
        MarkdownNode &child = items[i];
        if (!child.is(Type::text))
            transform(child, source);
        else if (InlineSplitter::containsInlineMarks(child.literal))
            marked.append(i);
    }
    if (marked.isEmpty())
        return;
    QList<MarkdownNode> children;
    // A marked run mostly becomes the text before a mark, the mark and the text after it.
    children.reserve(count + 2 * marked.size());
    bool mayJoin = false;
    qsizetype nextMarked = 0;
    for (qsizetype i = 0; i < count; ++i) {
        MarkdownNode &child = items[i];
        if (nextMarked < marked.size() && marked[nextMarked] == i) {
            ++nextMarked;
            mayJoin = mayJoin || InlineSplitter::containsDoubleEquals(child.literal);
            InlineSplitter::appendMarkedSplit(std::move(child), source, children);
        } else {
            children.append(std::move(child));
        }
    }
    // Only a text run with "==" in it can open or close a highlight.
    node.children = mayJoin ? InlineSplitter::joiningSpanningHighlights(std::move(children), source) : std::move(children);
}

} // namespace

MarkdownNode parse(const QString &text)
{
    if (auto tree = cached(text))
        return *std::move(tree);
    MarkdownNode tree = MarkdownParser::parse(text, MarkdownParser::gfmExtensions(), true);
    transform(tree, text);
    const std::optional<CacheEntry> evicted = store(text, tree);
    return tree;
}

} // namespace TovelMarkdown
