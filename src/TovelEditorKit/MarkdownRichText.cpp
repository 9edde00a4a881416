/*
 * Converts between Markdown and the rich text on a pasteboard, in both directions. On the way out,
 * Markdown is rendered to an HTML fragment and written next to its plain source. On the way in,
 * HTML is preferred and RTF is read only when no HTML text is present. HTML is parsed by libxml2
 * into a tree that HTMLWriter walks: block() appends to one output string, while inlineOf()
 * returns the Markdown of inline content for it to place. RTF arrives as runs instead, which
 * RunWriter marks up in a buffer grown ahead; its finish() then turns line endings into paragraph
 * breaks and has to come last.
 */
#include "TovelEditorKit/MarkdownRichText.h"

#include "TovelCore/Html/MarkdownHTMLRenderer.h"
#include "TovelCore/Markdown/MarkdownParser.h"
#include "TovelCore/Markdown/TovelParser.h"
#include "TovelText/Pasteboard.h"

#include <QHash>
#include <QSet>
#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace {

const QString rtfAlternative = QStringLiteral("application/rtf");
// The most a run's marks add around its text, its link address aside: "[~~***`" and "`***~~]()".
constexpr qsizetype maximumMarksLength = 16;

// Lower-cased so that callers can compare with lower-case literals. Callers check isElement()
// first, since the name is read without a null test.
QByteArray nameOf(const xmlNode *node)
{
    return QByteArray(reinterpret_cast<const char *>(node->name)).toLower();
}

bool isElement(const xmlNode *node)
{
    return node && node->type == XML_ELEMENT_NODE;
}

// Accepts null, and counts CDATA as text because libxml2 keeps both kinds of characters in the
// node's content field.
bool isText(const xmlNode *node)
{
    return node && (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE);
}

QString textOf(const xmlNode *node)
{
    return node->content ? QString::fromUtf8(reinterpret_cast<const char *>(node->content)) : QString();
}

// The text of the node and everything below it, untouched.
QString contentOf(const xmlNode *node)
{
    // libxml2 hands over an allocated copy, so it is converted first and then released with
    // xmlFree.
    xmlChar *content = xmlNodeGetContent(node);
    if (!content)
        return {};
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(content));
    xmlFree(content);
    return text;
}

// Keeps a missing attribute (nullopt) apart from an empty one. The value is a copy owned by the
// caller here, hence the xmlFree after conversion.
std::optional<QString> attribute(const xmlNode *node, const char *name)
{
    xmlChar *value = xmlGetProp(node, reinterpret_cast<const xmlChar *>(name));
    if (!value)
        return std::nullopt;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(value));
    xmlFree(value);
    return text;
}

// Only findBlockChildren() reads these: an element with one of them below it has its children
// written as separate blocks instead of as one inline string.
const QSet<QByteArray> &blockNames()
{
    static const QSet<QByteArray> names{"p",  "div", "h1",  "h2",         "h3",    "h4", "h5",      "h6",     "ul",     "ol",     "li",
                                        "pre", "blockquote", "table", "hr", "section", "article", "header", "footer", "figure", "main"};
    return names;
}

const QSet<QByteArray> &skippedNames()
{
    static const QSet<QByteArray> names{"script", "style", "head", "title", "meta", "noscript"};
    return names;
}

// Turns each run of whitespace, line feeds and no-break spaces included, into one space: "a \n b"
// becomes "a b". A space at either end survives, so that words in neighbouring inline nodes stay
// apart.
QString collapsed(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool inSpace = false;
    for (const QChar c : text) {
        if (c.isSpace()) {
            if (!inSpace)
                out.append(u' ');
            inSpace = true;
        } else {
            out.append(c);
            inSpace = false;
        }
    }
    return out;
}

// For text content only, before any marks go around it; escaping finished Markdown would turn its
// marks into literal characters. "2*3" becomes "2\*3".
QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'*' || c == u'_' || c == u'`' || c == u'[' || c == u']')
            out.append(u'\\');
        out.append(c);
    }
    return out;
}

// Keeps outer whitespace outside the marks, since emphasis does not open before a space: " bold "
// with two asterisks becomes " **bold** ". Blank text returns unmarked, which also means front()
// and back() are never called on an empty string.
QString wrap(const QString &text, const QString &mark)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return text;
    QString out;
    if (text.front().isSpace())
        out.append(u' ');
    out += mark + trimmed + mark;
    if (text.back().isSpace())
        out.append(u' ');
    return out;
}

// Walks a parsed HTML tree and writes Markdown.
class HTMLWriter {
public:
    // The set of block holders must exist before block() runs, and it covers only the tree below
    // this start node, so the walk has to begin at the same node.
    explicit HTMLWriter(const xmlNode *start) { findBlockChildren(start); }

    QString out;

    // Appends one node to the output, choosing the form by element name. The depth grows by one
    // per level and is passed on to inlineOf(), so both share one limit.
    void block(const xmlNode *node, int depth)
    {
        if (isText(node)) {
            emitText(textOf(node));
            return;
        }
        if (!isElement(node))
            return;
        // Ends the writer's recursion on deeply nested input: the rest of the branch keeps its
        // text but loses its structure.
        if (depth > MarkdownRichText::maximumDepth) {
            emitText(contentOf(node));
            return;
        }
        const QByteArray name = nameOf(node);
        if (skippedNames().contains(name))
            return;
        // The size test comes first so that at(1) exists; the digit range keeps "hr" out. For "h3"
        // the difference from '0' is 3, giving three number signs.
        if (name.size() == 2 && name.at(0) == 'h' && name.at(1) >= '1' && name.at(1) <= '6') {
            paragraphBreak();
            out += quotePrefix() + QString(name.at(1) - '0', u'#') + u' ' + inlineOf(node, depth).trimmed();
            paragraphBreak();
        } else if (name == "p") {
            paragraphBreak();
            out += quotePrefix() + inlineOf(node, depth).trimmed();
            paragraphBreak();
        } else if (name == "br") {
            // Two spaces before the line feed make a hard break. The new line repeats the quote
            // marks, so at quote depth 1 it starts with "> ".
            out += QStringLiteral("  \n") + quotePrefix();
        } else if (name == "hr") {
            paragraphBreak();
            out += QStringLiteral("---");
            paragraphBreak();
        } else if (name == "pre") {
            QString content = contentOf(node);
            // The fence lines bring their own line feeds, so those at the edges of the content
            // would show up as extra empty lines.
            while (content.startsWith(u'\n'))
                content.remove(0, 1);
            while (content.endsWith(u'\n'))
                content.chop(1);
            // A run of three backticks in the content could close a backtick fence early, so such
            // content gets tildes.
            const QString fence = content.contains(QLatin1String("```")) ? QStringLiteral("~~~") : QStringLiteral("```");
            paragraphBreak();
            out += fence + u'\n' + content + u'\n' + fence;
            paragraphBreak();
        } else if (name == "blockquote") {
            paragraphBreak();
            // Raised only while the children are written; every quotePrefix() call below picks it
            // up, and nested quotes add up.
            ++m_quoteDepth;
            children(node, depth);
            --m_quoteDepth;
            paragraphBreak();
        } else if (name == "ul" || name == "ol") {
            // Only an outermost list is set off by blank lines. A nested one just starts on a
            // fresh line, so it stays attached to the item that holds it.
            if (m_listStack.isEmpty())
                paragraphBreak();
            else if (!out.endsWith(u'\n'))
                out.append(u'\n');
            // A missing or non-numeric start leaves ok false and numbering begins at 1; a start of
            // "4" gives items 4, 5 and so on.
            bool ok = false;
            const int start = attribute(node, "start").value_or(QString()).trimmed().toInt(&ok);
            m_listStack.append({name == "ol", ok ? start : 1});
            children(node, depth);
            m_listStack.removeLast();
            if (m_listStack.isEmpty())
                paragraphBreak();
        } else if (name == "li") {
            listItem(node, depth);
        } else if (name == "table") {
            paragraphBreak();
            table(node, depth);
            paragraphBreak();
        } else if (name == "div" || name == "section" || name == "article") {
            container(node, depth, true);
        } else if (name == "main" || name == "body" || name == "html" || name == "header" || name == "footer" || name == "figure"
                   || name == "span" || name == "font" || name == "center" || name == "tbody" || name == "thead") {
            container(node, depth, false);
        } else if (m_hasBlockChildren.contains(node)) {
            // Reached by elements without a rule above, such as a link or bold element around
            // paragraphs. Their children are written as blocks and the element's own marks are
            // left out, since one pair of marks cannot span several paragraphs.
            children(node, depth);
        } else {
            out += inlineOf(node, depth);
        }
    }

private:
    // One entry per list being written, innermost last. The number of entries sets the
    // indentation, and next is the number the following item takes.
    struct OpenList {
        bool ordered = false;
        int next = 1;
    };
    QList<OpenList> m_listStack;
    int m_quoteDepth = 0;
    // The elements with a block element anywhere below them, found once for the whole tree.
    QSet<const xmlNode *> m_hasBlockChildren;

    void findBlockChildren(const xmlNode *start)
    {
        if (!isElement(start))
            return;
        // Pre-order without recursion; read backwards, every child comes before its parent.
        QList<const xmlNode *> order;
        QList<const xmlNode *> pending{start};
        while (!pending.isEmpty()) {
            const xmlNode *node = pending.takeLast();
            order.append(node);
            for (const xmlNode *child = node->children; child; child = child->next)
                if (isElement(child))
                    pending.append(child);
        }
        for (auto it = order.crbegin(); it != order.crend(); ++it) {
            for (const xmlNode *child = (*it)->children; child; child = child->next) {
                // The child is either a block itself or already known to hold one. With a div
                // around a span around a p, the p puts the span in the set, and the span then puts
                // the div there.
                if (isElement(child) && (blockNames().contains(nameOf(child)) || m_hasBlockChildren.contains(child))) {
                    m_hasBlockChildren.insert(*it);
                    break;
                }
            }
        }
    }

    QString quotePrefix() const { return QStringLiteral("> ").repeated(m_quoteDepth); }

    // Can be called both before and after a block without piling up blank lines: text ending in no
    // line feed gets two, in one gets one more, in two gets none. At the very start it adds
    // nothing.
    void paragraphBreak()
    {
        if (out.isEmpty())
            return;
        while (out.endsWith(u' '))
            out.chop(1);
        if (out.endsWith(QLatin1String("\n\n")))
            return;
        out += out.endsWith(u'\n') ? QStringLiteral("\n") : QStringLiteral("\n\n");
    }

    // Drops whitespace-only nodes, which in HTML are mostly the indentation between block tags.
    void emitText(const QString &text)
    {
        const QString spaced = collapsed(text);
        if (!spaced.trimmed().isEmpty())
            out += escaped(spaced);
    }

    void children(const xmlNode *node, int depth)
    {
        for (const xmlNode *child = node->children; child; child = child->next)
            block(child, depth + 1);
    }

    // For elements that may hold blocks or plain inline text. With blocks inside, the children
    // make their own breaks; otherwise the text is written as one piece, with blank lines around
    // it only when breaks is set.
    void container(const xmlNode *node, int depth, bool breaks)
    {
        if (m_hasBlockChildren.contains(node)) {
            children(node, depth);
            return;
        }
        const QString text = inlineOf(node, depth).trimmed();
        if (text.isEmpty())
            return;
        if (breaks)
            paragraphBreak();
        // At the very start too: a quote that opens the document keeps its marks.
        if (out.isEmpty() || out.endsWith(u'\n'))
            out += quotePrefix();
        out += text;
        if (breaks)
            paragraphBreak();
    }

    // Paragraphs and other inline content go on the marker's line, while nested lists go back
    // through block() to get their own lines and stack entry.
    void listItem(const xmlNode *node, int depth)
    {
        if (!out.isEmpty() && !out.endsWith(u'\n'))
            out.append(u'\n');
        QString marker = QStringLiteral("- ");
        if (!m_listStack.isEmpty() && m_listStack.last().ordered)
            marker = QString::number(m_listStack.last().next++) + QStringLiteral(". ");
        // Two spaces for each outer list: an item in a second-level list starts with "  - ". An
        // item outside any list has an empty stack, and the maximum keeps its repeat count from
        // going to -1.
        out += quotePrefix() + QStringLiteral("  ").repeated(std::max<qsizetype>(0, m_listStack.size() - 1)) + marker;
        for (const xmlNode *child = node->children; child; child = child->next) {
            const QByteArray name = isElement(child) ? nameOf(child) : QByteArray();
            if (name == "ul" || name == "ol")
                block(child, depth + 1);
            else if (name == "p" || name == "div" || name == "blockquote" || name == "pre")
                out += inlineOf(child, depth + 1).trimmed();
            else
                out += inlineOf(child, depth + 1);
        }
    }

    // Collects all rows before writing, because the widest row decides how many columns the header
    // separator needs.
    void table(const xmlNode *node, int depth)
    {
        QList<QStringList> rows;
        const auto addRow = [&](const xmlNode *row) {
            QStringList cells;
            for (const xmlNode *cell = row->children; cell; cell = cell->next) {
                if (!isElement(cell))
                    continue;
                const QByteArray name = nameOf(cell);
                if (name != "td" && name != "th")
                    continue;
                // A Markdown row is a single line divided by pipes, so literal pipes are escaped
                // and hard breaks become spaces.
                cells.append(inlineOf(cell, depth + 2)
                                 .trimmed()
                                 .replace(u'|', QLatin1String("\\|"))
                                 .replace(QLatin1String("  \n"), QLatin1String(" ")));
            }
            if (!cells.isEmpty())
                rows.append(cells);
        };
        for (const xmlNode *child = node->children; child; child = child->next) {
            if (!isElement(child))
                continue;
            const QByteArray name = nameOf(child);
            if (name == "tr") {
                addRow(child);
            } else if (name == "thead" || name == "tbody" || name == "tfoot") {
                for (const xmlNode *row = child->children; row; row = row->next)
                    if (isElement(row) && nameOf(row) == "tr")
                        addRow(row);
            }
        }
        if (rows.isEmpty())
            return;
        qsizetype columns = 0;
        for (const QStringList &row : std::as_const(rows))
            columns = std::max(columns, row.size());
        QStringList lines;
        for (qsizetype r = 0; r < rows.size(); ++r) {
            QStringList cells = rows.at(r);
            // Short rows are filled with empty cells: next to a row of three, a row of one gets
            // two more.
            while (cells.size() < columns)
                cells.append(QString());
            lines.append(QStringLiteral("| ") + cells.join(QLatin1String(" | ")) + QStringLiteral(" |"));
            // The first row always serves as the header, whether or not it used th cells, because
            // a Markdown table needs one. Two columns give "| --- | --- |".
            if (r == 0)
                lines.append(u'|' + QStringLiteral(" --- |").repeated(columns));
        }
        out += lines.join(u'\n');
    }

    QString innerOf(const xmlNode *node, int depth)
    {
        QString inner;
        for (const xmlNode *child = node->children; child; child = child->next)
            inner += inlineOf(child, depth + 1);
        return inner;
    }

    // Returns the node's Markdown instead of appending it, so callers can trim, wrap or escape it
    // first. Children are converted before their parent's marks go on, so italic inside bold gives
    // "***x***".
    QString inlineOf(const xmlNode *node, int depth)
    {
        if (isText(node))
            return escaped(collapsed(textOf(node)));
        if (!isElement(node))
            return {};
        if (depth > MarkdownRichText::maximumDepth)
            return escaped(collapsed(contentOf(node)));
        const QByteArray name = nameOf(node);
        if (name == "script" || name == "style")
            return {};
        if (name == "code" || name == "kbd" || name == "samp") {
            // Taken raw, neither collapsed nor escaped, since a backslash inside a code span would
            // appear literally.
            const QString content = contentOf(node);
            if (content.isEmpty())
                return {};
            // A single backtick in the content would end a one-tick span, so the delimiter is
            // doubled then.
            const QString tick = content.contains(u'`') ? QStringLiteral("``") : QStringLiteral("`");
            return tick + content + tick;
        }
        if (name == "img") {
            const QString source = attribute(node, "src").value_or(QString());
            const QString alt = attribute(node, "alt").value_or(QString());
            // Other sources, such as embedded data or relative paths, leave only their alternative
            // text.
            if (source.startsWith(QLatin1String("http")))
                return QStringLiteral("![") + alt + QStringLiteral("](") + source + u')';
            return alt;
        }
        if (name == "br")
            return QStringLiteral("  \n");
        const QString inner = innerOf(node, depth);
        const QString style = attribute(node, "style").value_or(QString()).toLower();
        // A bold element whose style sets normal weight serves as a plain wrapper, so its text
        // stays unmarked.
        if (name == "strong" || name == "b")
            return style.contains(QLatin1String("font-weight:normal")) ? inner : wrap(inner, QStringLiteral("**"));
        if (name == "em" || name == "i" || name == "cite")
            return wrap(inner, QStringLiteral("*"));
        if (name == "del" || name == "s" || name == "strike")
            return wrap(inner, QStringLiteral("~~"));
        if (name == "a") {
            const std::optional<QString> href = attribute(node, "href");
            // Without a usable address the link text remains as ordinary text.
            if (!href || href->isEmpty() || href->toLower().startsWith(QLatin1String("javascript:")))
                return inner;
            const QString label = inner.trimmed();
            // A link with no visible text is written as its bare address in angle brackets, so
            // that it does not vanish.
            return label.isEmpty() ? u'<' + *href + u'>' : u'[' + label + QStringLiteral("](") + *href + u')';
        }
        if (name == "span") {
            QString text = inner;
            // Spans carry their formatting in the style alone. Bold is applied first and italic
            // around it, so both together give "***x***".
            if (style.contains(QLatin1String("font-weight:700")) || style.contains(QLatin1String("font-weight:bold")))
                text = wrap(text, QStringLiteral("**"));
            if (style.contains(QLatin1String("font-style:italic")))
                text = wrap(text, QStringLiteral("*"));
            return text;
        }
        return inner;
    }
};

// Lets unique_ptr free the whole tree on every return path; the nodes belong to the document and
// are not freed one by one.
struct DocumentFree {
    void operator()(xmlDoc *doc) const { xmlFreeDoc(doc); }
};

} // namespace

namespace MarkdownRichText {

// Frontmatter is split off first and does not appear in the result.
QString html(const QString &markdown)
{
    const QString body = TovelParser::splitFrontmatter(markdown).second;
    const MarkdownNode tree = MarkdownParser::parse(body, MarkdownParser::gfmExtensions(), true);
    MarkdownHTMLRenderer renderer(true, false, false);
    renderer.headingLevelOffset = 0;
    // The same rule as inlineOf() applies to images when pasting: only sources that start with
    // "http" are kept, others shrink to their alternative text.
    renderer.imagePolicy = [](const QString &url, const QString &) {
        return url.startsWith(QLatin1String("http")) ? MarkdownHTMLRenderer::ImageOutput::fromSource(url)
                                                     : MarkdownHTMLRenderer::ImageOutput::onlyAltText();
    };
    // The charset declaration matches the UTF-8 bytes that copy() writes, so non-ASCII text is
    // decoded correctly by the reader.
    return QStringLiteral("<meta charset=\"utf-8\"><div>") + renderer.render(tree) + QStringLiteral("</div>");
}

// The plain form is the Markdown unchanged, frontmatter included, whereas the HTML form leaves the
// frontmatter out.
void copy(const QString &markdown, Pasteboard &pasteboard)
{
    pasteboard.write({{Pasteboard::html, html(markdown).toUtf8()}, {Pasteboard::plainText, markdown.toUtf8()}});
}

std::optional<QString> markdown(const Pasteboard &pasteboard)
{
    // Non-empty HTML settles the result, even when its conversion returns nullopt; RTF is tried
    // only if the HTML is absent or empty.
    if (pasteboard.hasType(Pasteboard::html)) {
        const QString text = pasteboard.string(Pasteboard::html);
        if (!text.isEmpty())
            return markdown(text);
    }
    // The first RTF type present decides: if its data cannot be read, the result is nullopt and
    // the other type is not tried.
    for (const QString &type : {Pasteboard::rtf, rtfAlternative}) {
        if (!pasteboard.hasType(type))
            continue;
        const std::optional<QList<RichTextRun>> runs = RtfReader::read(pasteboard.data(type));
        return runs ? std::optional<QString>(markdown(*runs)) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> markdown(const QString &html)
{
    // A function-local static runs its initialiser once, even with several threads calling, so the
    // parser library is set up before the first parse.
    static const bool initialised = [] {
        xmlInitParser();
        return true;
    }();
    Q_UNUSED(initialised);
    const QByteArray bytes = html.toUtf8();
    // htmlReadMemory takes the length as an int, so this limit on the UTF-8 size keeps the cast
    // below from losing bits.
    if (bytes.isEmpty() || bytes.size() > INT_MAX)
        return std::nullopt;
    // No network, no error output; entity substitution and DTD loading stay off.
    const int options = HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING;
    const std::unique_ptr<xmlDoc, DocumentFree> doc(htmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, "UTF-8", options));
    if (!doc)
        return std::nullopt;
    const xmlNode *root = xmlDocGetRootElement(doc.get());
    if (!root)
        return std::nullopt;
    // Starts at the body when the root has one, which passes over the head; otherwise at the root
    // itself.
    const xmlNode *start = root;
    for (const xmlNode *child = root->children; child; child = child->next) {
        if (isElement(child) && nameOf(child) == "body") {
            start = child;
            break;
        }
    }
    // Holds pointers into doc, so it is declared after it and destroyed before it.
    HTMLWriter writer(start);
    writer.block(start, 0);
    QString out = writer.out;
    // One pass may leave three or more line feeds in a row: six become four, then three, then two.
    // Hence the loop.
    while (out.contains(QLatin1String("\n\n\n")))
        out.replace(QLatin1String("\n\n\n"), QLatin1String("\n\n"));
    return out.trimmed();
}

QString markdown(const QList<RichTextRun> &runs)
{
    RunWriter writer;
    qsizetype size = 0;
    // An upper bound for each run, so that the buffer reserved below need not grow while the runs
    // are added.
    for (const RichTextRun &run : runs)
        size += run.text.size() + maximumMarksLength + run.link.size();
    writer.reserve(size);
    for (const RichTextRun &run : runs)
        writer.add(run);
    return writer.finish();
}

// Written through a pointer into a string grown ahead: a megabyte of runs would otherwise go
// through the library for every mark of every run.
void RunWriter::reserve(qsizetype size)
{
    // The string's size is the space available and m_length the part written so far. The maximum
    // keeps the buffer from shrinking below text already written.
    m_out.resize(std::max(size, m_out.size()));
}

// Returns the place after the written text with space for count characters. The pointer holds only
// until the next resize, and the caller must advance m_length itself. Growth at least doubles:
// with size 100, length 90 and count 20, the buffer becomes 200.
QChar *RunWriter::room(qsizetype count)
{
    if (m_length + count > m_out.size())
        m_out.resize(std::max(2 * m_out.size(), m_length + count));
    return m_out.data() + m_length;
}

void RunWriter::add(const RichTextRun &run)
{
    const QStringView text(run.text);
    if (text.isEmpty())
        return;
    const auto countLineFeeds = [](QStringView text) { return qsizetype(std::count(text.utf16(), text.utf16() + text.size(), u'\n')); };
    // Asks once for the worst case, because put and putMark below write through the raw pointer
    // without checking bounds. The marks come to at most 7 before the text and 9 after it, 16
    // together.
    QChar *const start = room(text.size() + maximumMarksLength + run.link.size());
    QChar *to = start;
    const auto put = [&to](QStringView text) {
        // Most pieces are a few characters, for which a call to copy memory costs more than the copy.
        if (text.size() < 16) {
            for (const QChar c : text)
                *to++ = c;
        } else {
            to = std::copy(text.begin(), text.end(), to);
        }
    };
    const auto putMark = [&to](char16_t c, int count) {
        for (int k = 0; k < count; ++k)
            *to++ = QChar(c);
    };
    qsizetype first = 0;
    while (first < text.size() && text.at(first) == u' ')
        ++first;
    // A run of spaces only is written without marks or link. m_length must advance before this
    // return, or the next run would overwrite the spaces.
    if (first == text.size()) {
        put(text);
        m_length += to - start;
        return;
    }
    // Cannot pass first, as the text has a character other than a space there. Outer spaces are
    // written outside the marks, like in wrap().
    qsizetype end = text.size();
    while (end > first && text.at(end - 1) == u' ')
        --end;
    const QStringView core = text.sliced(first, end - first);
    put(text.first(first));
    // Text with a line ending gets neither marks nor link, since finish() will split it into
    // paragraphs and no pair of marks may span them.
    if (const qsizetype coreLineFeeds = countLineFeeds(core)) {
        m_lineFeeds += coreLineFeeds;
        put(core);
    } else {
        const bool link = !run.link.isEmpty();
        if (link)
            putMark(u'[', 1);
        if (run.strikethrough)
            putMark(u'~', 2);
        if (run.italic)
            putMark(u'*', 1);
        if (run.bold)
            putMark(u'*', 2);
        if (run.code)
            putMark(u'`', 1);
        // Marks close in the reverse of the order they opened. Code is innermost because marks
        // inside a code span would be literal, and the link is outermost: bold and italic give
        // "[***x***](address)".
        put(core);
        if (run.code)
            putMark(u'`', 1);
        if (run.bold)
            putMark(u'*', 2);
        if (run.italic)
            putMark(u'*', 1);
        if (run.strikethrough)
            putMark(u'~', 2);
        if (link) {
            putMark(u']', 1);
            putMark(u'(', 1);
            put(run.link);
            putMark(u')', 1);
            // finish() sizes its result from this count, so it must cover every line feed written,
            // those in an address too. The outer parts hold only spaces and need no counting.
            m_lineFeeds += countLineFeeds(run.link);
        }
    }
    put(text.sliced(end));
    m_length += to - start;
}

// Moves the buffer out and resets the counters, so the writer is empty again and can take new
// runs.
QString RunWriter::finish()
{
    QString out = std::move(m_out);
    // Cuts off the reserved space that was never written.
    out.truncate(m_length);
    const qsizetype lineFeeds = m_lineFeeds;
    m_out = QString();
    m_length = 0;
    m_lineFeeds = 0;
    if (lineFeeds == 0)
        return out;
    // Each line ending becomes a blank line between paragraphs; a row of them keeps its length,
    // rounded up to even, so the result grows by at most one character per line ending.
    QString result(out.size() + lineFeeds, Qt::Uninitialized);
    QChar *into = result.data();
    const QStringView written(out);
    qsizetype from = 0;
    while (from < written.size()) {
        qsizetype lineFeed = written.indexOf(u'\n', from);
        // With no line feed left, the rest is copied as it is; the count below stays 0 and the
        // loop ends.
        if (lineFeed < 0)
            lineFeed = written.size();
        into = std::copy(written.data() + from, written.data() + lineFeed, into);
        from = lineFeed;
        qsizetype count = 0;
        while (from < written.size() && written[from] == u'\n') {
            ++count;
            ++from;
        }
        // Adds one to odd counts only: 1 becomes 2, 2 stays 2, 3 becomes 4. So "a\nb", three
        // characters with one line feed, fills exactly the four allocated.
        into = std::fill_n(into, count + (count & 1), QChar(u'\n'));
    }
    // Even runs did not use their extra space, and that tail is uninitialised, so it must be cut
    // off.
    result.truncate(into - result.constData());
    return result;
}

} // namespace MarkdownRichText
