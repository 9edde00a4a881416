/*
 * Checks that the range stored on a parsed node picks out exactly the stretch of source it was
 * written as. One half of the tests walk whole trees with misplaced(), which returns a description
 * of the first fault or an empty string, so they compare its result with QString(). The others
 * compare hand-written sources, offsets or a second parse with what the tree gives. Text nodes
 * need resolved() on the way, because a literal has its escapes and references undone while the
 * range still covers them as written.
 */
#include "MarkdownTestSupport.h"
#include "TrickyMarkdown.h"

#include "TovelCore/Markdown/MarkdownParser.h"
#include "TovelCore/Markdown/TovelMarkdown.h"

#include <gtest/gtest.h>

using namespace MarkdownTestSupport;
using Type = MarkdownNode::Type;

namespace {

// The last argument turns footnotes on; the [^1] cases below depend on it.
MarkdownNode gfm(const QString &text)
{
    return MarkdownParser::parse(text, MarkdownParser::gfmExtensions(), true);
}

// The four ranges are the printable ASCII characters other than space, letters and digits. Only
// these can be escaped in CommonMark, so "\*" loses its backslash while "\b" keeps it.
bool isAsciiPunctuation(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x21 && u <= 0x2F) || (u >= 0x3A && u <= 0x40) || (u >= 0x5B && u <= 0x60) || (u >= 0x7B && u <= 0x7E);
}

// The source with its backslash escapes and the character references of the notes resolved, as
// cmark-gfm resolves them in text.
QString resolved(const QString &source)
{
    QString out;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source[i];
        // The increment consumes the escaped character as well, so "\\" gives one backslash whose
        // second half cannot start another escape, and an escaped "&" never begins a reference. A
        // backslash at the very end has nothing to escape and is copied below.
        if (c == u'\\' && i + 1 < source.size() && isAsciiPunctuation(source[i + 1])) {
            out += source[++i];
            continue;
        }
        if (c == u'&') {
            // The next semicolon may belong to something later. In "a & b &amp;" the first "&"
            // yields the name " b &amp", which is unknown, so that "&" is copied as it stands and
            // the second one is still resolved when the loop reaches it.
            const qsizetype semicolon = source.indexOf(u';', i);
            if (semicolon > i) {
                const QString name = source.mid(i + 1, semicolon - i - 1);
                // A name not listed here decodes to nothing and stays as written, as "&nope;"
                // must. A note that uses another real entity needs it added here, or misplaced()
                // will report its text node.
                static const QHash<QString, QString> named{
                    {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"copy", QString(QChar(0xA9))}};
                QString decoded = named.value(name);
                bool ok = false;
                // Numeric references: "&#35;" is read as decimal 35 and gives "#".
                if (name.startsWith(u'#')) {
                    char32_t value = name.startsWith(u"#x") ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok);
                    if (value == 0)
                        value = 0xFFFD;
                    decoded = QString::fromUcs4(&value, 1);
                }
                if (!decoded.isEmpty()) {
                    out += decoded;
                    // Lands on the semicolon; the loop's own increment then steps past it.
                    i = semicolon;
                    continue;
                }
            }
        }
        out += c;
    }
    return out;
}

bool startsAndEndsWith(const QString &source, const QString &mark)
{
    // The length test keeps the opening and closing marks from sharing characters: "***" starts
    // and ends with "**" but is only three units long, so it is refused.
    return source.size() >= 2 * mark.size() && source.startsWith(mark) && source.endsWith(mark);
}

// A description of the first node whose range is not its own source text; empty when all are.
QString misplaced(const MarkdownNode &node, const QString &text)
{
    const QString source = sourceOf(node, text);
    // The source goes in last, so a "%1" inside a note is not taken for a placeholder.
    const QString where = markdownTypeName(node.type()) + QStringLiteral(" {%1, %2} \"%3\"")
                                                              .arg(node.range.location)
                                                              .arg(node.range.length)
                                                              .arg(source);
    // Comes before the checks on marks, which mean nothing for a range that leaves the text.
    if (node.range.location < 0 || node.range.length < 0 || node.range.end() > text.size())
        return QStringLiteral("outside the text: ") + where;
    switch (node.type()) {
    case Type::text:
        // The source may equal the literal directly or only once resolved: "\*" passes for the
        // literal "*".
        if (source != node.literal && resolved(source) != node.literal)
            return QStringLiteral("text is not its literal \"") + node.literal + QStringLiteral("\": ") + where;
        break;
    case Type::emphasis:
        if (!startsAndEndsWith(source, "*") && !startsAndEndsWith(source, "_"))
            return QStringLiteral("emphasis without marks: ") + where;
        break;
    case Type::strong:
        if (!startsAndEndsWith(source, "**") && !startsAndEndsWith(source, "__"))
            return QStringLiteral("strong without marks: ") + where;
        break;
    case Type::strikethrough:
        // A single mark is enough here, so "~s~" and "~~s~~" both pass; in the same way one
        // backtick below also accepts longer fences such as "``c ` d``".
        if (!startsAndEndsWith(source, "~"))
            return QStringLiteral("strikethrough without marks: ") + where;
        break;
    case Type::code:
        if (!startsAndEndsWith(source, "`"))
            return QStringLiteral("code span without backticks: ") + where;
        break;
    case Type::softBreak:
    case Type::lineBreak:
        if (!source.contains(u'\n') && !source.contains(u'\r'))
            return QStringLiteral("break without a line end: ") + where;
        break;
    case Type::link:
    case Type::image:
        if (!node.children.isEmpty() && !source.startsWith(u'[') && !source.startsWith(u"![") && !source.startsWith(u'<')
            && source != node.plainText())
            return QStringLiteral("link is not its source: ") + where;
        break;
    case Type::wikilink:
        if (!source.startsWith(u"[[") && !source.startsWith(u"![["))
            return QStringLiteral("wikilink without brackets: ") + where;
        break;
    default:
        break;
    }
    // Holds the end of the previous sibling. Gaps are allowed and neighbours may touch, but not
    // overlap: in "> a\n> b" the text "a" is {2, 1}, the break {3, 3} and "b" starts at 6.
    qsizetype reached = node.range.location;
    for (const MarkdownNode &child : node.children) {
        if (!node.range.contains(child.range))
            return QStringLiteral("child ") + markdownTypeName(child.type()) + QStringLiteral(" outside ") + where;
        // Footnote definitions are moved to the end of the document, after the text that follows them.
        if (!child.is(Type::footnoteDefinition)) {
            if (child.range.location < reached)
                return QStringLiteral("child ") + markdownTypeName(child.type())
                    + QStringLiteral(" overlaps its sibling in ") + where;
            reached = child.range.end();
        }
        // Depth first, and the first problem is passed up unchanged, so the message names the node
        // at fault and not its ancestors.
        const QString problem = misplaced(child, text);
        if (!problem.isEmpty())
            return problem;
    }
    return QString();
}

} // namespace

TEST(MarkdownSourceRanges, EveryNodeIsItsOwnSourceOnTrickyNotes)
{
    // Each note goes through both parsers, so a failure in the second check alone points to what
    // TovelMarkdown does differently.
    for (const QString &text : TrickyMarkdown::notes()) {
        SCOPED_TRACE(text.left(80).toStdString());
        const MarkdownNode plain = gfm(text);
        EXPECT_EQ(misplaced(plain, text), QString()) << debugDescription(plain).toStdString();
        const MarkdownNode tree = TovelMarkdown::parse(text);
        EXPECT_EQ(misplaced(tree, text), QString()) << debugDescription(tree).toStdString();
    }
}

// Byte columns become UTF-16 offsets by counting characters from a stored point every few bytes;
// ASCII text maps one to one. Each wide character, wherever it falls around those points, must
// give the ranges that an ASCII stand-in of the same UTF-16 length gives.
TEST(MarkdownSourceRanges, WideCharactersMapLikeTheirAsciiStandIns)
{
    // Both strings must have the same number of UTF-16 units, or every later offset would differ
    // between the two texts.
    struct Wide {
        QString character;
        QString standIn;
    };
    const Wide wides[] = {
        {QStringLiteral("é"), QStringLiteral("e")},          // two bytes, one unit
        {QStringLiteral("€"), QStringLiteral("e")},          // three bytes, one unit
        {QStringLiteral("😀"), QStringLiteral("ee")},        // four bytes, two units
        {QString(QChar(0xD800)), QStringLiteral("e")},      // a lone surrogate, read as U+FFFD
        {QString(QChar(0)), QStringLiteral("e")},           // NUL, read as U+FFFD
    };
    // Puts the character before, inside and after marks, in a code span, a link, a list, a quote
    // and a table, since arg() replaces every "%1" at once.
    const QString body = QStringLiteral("%1 and *em %1* `c%1` [l%1](u) %1%1\n\n- item %1 **b**\n- > q %1\n\n| a%1 | b |\n|---|---|\n| %1 | x |\n");
    auto shape = [](const MarkdownNode &tree) {
        QList<std::pair<Type, TextRange>> nodes;
        tree.forEachNode([&](const MarkdownNode &node) { nodes.append({node.type(), node.range}); });
        return nodes;
    };
    for (const Wide &wide : wides) {
        // Each step moves everything after the prefix by one byte, giving 41 positions for each
        // character.
        for (int lead = 0; lead <= 40; ++lead) {
            const QString prefix = QString(lead, QLatin1Char('p'));
            const QString text = prefix + body.arg(wide.character);
            const QString ascii = prefix + body.arg(wide.standIn);
            SCOPED_TRACE(QStringLiteral("U+%1 after %2").arg(wide.character[0].unicode(), 0, 16).arg(lead).toStdString());
            const MarkdownNode tree = gfm(text);
            // Compares whole lists, so a missing or extra node fails too. A mismatch ends the
            // test, and later combinations are not run.
            ASSERT_EQ(shape(tree), shape(gfm(ascii))) << debugDescription(tree).toStdString();
            if (wide.character[0] != QChar(0) && !wide.character[0].isSurrogate()) // the literal holds U+FFFD there
                EXPECT_EQ(misplaced(tree, text), QString()) << debugDescription(tree).toStdString();
        }
    }
}

TEST(MarkdownSourceRanges, InlinesOnDriftingLinesCoverTheirMarks)
{
    // Each case: a note, the type of a node, and the source of each node of that type in order.
    struct Case {
        QString text;
        Type type;
        QStringList sources;
    };
    // Most of these notes have markers, indentation or definitions that are stripped before
    // inlines are read, so a column in the stripped text is not the column in the source. In "
    // aaa\n **bbb** ccc\n" the strong node must start at 7, counting the space its line loses.
    // Sources that span lines keep the "> " between them, and table cells keep the spaces around
    // their text.
    const QList<Case> cases = {
        {"- item\n**lazy bold** tail\n", Type::strong, {"**lazy bold**"}},
        {"> quote\n**lazy bold** tail\n", Type::strong, {"**lazy bold**"}},
        {"  aaa\n **bbb** ccc\n", Type::strong, {"**bbb**"}},
        {"aaa\n      **bbb** ccc\n", Type::strong, {"**bbb**"}},
        {"a\n\t- x\n\t  y *z*\n", Type::emphasis, {"*z*"}},
        {"[a]: /url\npara *x*\n", Type::paragraph, {"para *x*"}},
        {"[a]: /u\nTitle *x*\n===\n", Type::heading, {"Title *x*\n==="}},
        {"> ```\n> code\nlazy\n", Type::codeBlock, {"```\n> code"}},
        {"a `code` b ``c ` d``\n", Type::code, {"`code`", "``c ` d``"}},
        {"a\\\nb  \nc\nd *e*", Type::lineBreak, {"\\\n", "  \n"}},
        {"a\\\nb  \nc\nd *e*", Type::softBreak, {"\n"}},
        {"> a\n> b *c*", Type::softBreak, {"\n> "}},
        {"> [a\n> b](/u\n> \"t\") *c*\n", Type::link, {"[a\n> b](/u\n> \"t\")"}},
        {"[b][a] [c][] [d]\n\n[a]: /u\n[c]: /v\n[d]: /w\n", Type::link, {"[b][a]", "[c][]", "[d]"}},
        {"see www.example.com, *x*", Type::link, {"www.example.com"}},
        {"x[^1]\n\n[^1]: note\n    more\n", Type::footnoteDefinition, {"[^1]: note\n    more"}},
        {"x[^1]\n\n[^1]: note\n", Type::footnoteReference, {"[^1]"}},
        {"> a\n>     > x\n", Type::text, {"a", "> x"}},
        {"> a\n    > b\n", Type::text, {"a", "> b"}},
        {"x\ny\n| a | b |\n|---|---|\n| c | d |\n", Type::tableCell, {" a ", " b ", " c ", " d "}},
        {"x\ny\n| a | b |\n|---|---|\n| c | d |\n", Type::paragraph, {"x\ny"}},
        {"[a](b(c \"t\") https://a.b/?d=e&amp;f\n", Type::link, {"[a](b(c \"t\")", "https://a.b/?d=e&amp;f"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QStringList sources;
        for (const MarkdownNode &node : all(gfm(c.text), c.type))
            sources.append(sourceOf(node, c.text));
        // The lists must match in length and order, so this also pins how many nodes of the type
        // there are.
        EXPECT_EQ(sources, c.sources);
    }
}

TEST(MarkdownSourceRanges, WikilinkAfterABackslashBreakIsALink)
{
    const QString text = QStringLiteral("x\\\ny\n[[Note]]\n");
    const MarkdownNode link = first(TovelMarkdown::parse(text), Type::wikilink);
    // Has to stop the test here, because the as() call below gives a null pointer for any other
    // kind.
    ASSERT_TRUE(link.is(Type::wikilink));
    // "x", the backslash, the line end, "y" and another line end take units 0 to 4; "[[Note]]" is
    // the next eight.
    EXPECT_EQ(link.range, TextRange(5, 8));
    EXPECT_EQ(link.kind.as<MarkdownNode::Wikilink>()->target, QStringLiteral("Note"));
}

// Text that stands in the source as it is gets matched eight units at a time; a backslash or "&"
// anywhere in or around such a group sends the match the slow way, which must place it the same.
TEST(MarkdownSourceRanges, EscapesAndReferencesAnywhereInALongRunKeepTheirPlace)
{
    // Mixes marks that shrink when resolved with lookalikes that stay whole ("\b", "&nope;") and
    // one character outside ASCII.
    const QStringList marks = {u(u"\\*"), u(u"\\b"), u(u"&amp;"), u(u"&nope;"), u(u"&#35;"), u(u"\\\\"), u(u"é")};
    // Eighteen positions carry the mark through two full groups of eight and into a third. With
    // three letters before it, "&amp;" makes a run of 17 source units but only 13 literal ones.
    for (qsizetype before = 0; before <= 17; ++before) {
        for (const QString &mark : marks) {
            const QString run = QString(before, QLatin1Char('a')) + mark + QStringLiteral("bcdefghij");
            // The run stands alone, then on a quoted second line, then both inside a link and
            // after it. In the last, a match that found the first copy again would overlap the
            // link.
            for (const QString &text : {run, QStringLiteral("> x\n> ") + run + QStringLiteral("\n"),
                                        QStringLiteral("[") + run + QStringLiteral("](u) ") + run}) {
                SCOPED_TRACE(text.toStdString());
                const MarkdownNode plain = gfm(text);
                EXPECT_EQ(misplaced(plain, text), QString()) << debugDescription(plain).toStdString();
                const MarkdownNode tree = TovelMarkdown::parse(text);
                EXPECT_EQ(misplaced(tree, text), QString()) << debugDescription(tree).toStdString();
            }
        }
    }
}

// The library leaves the paragraph before a table unplaced when the table took its last line as
// the header; a block on the first line above it keeps its own range all the same.
TEST(MarkdownSourceRanges, ABlockOnTheFirstLineKeepsItsRangeAboveAParagraphEndingInATableHeader)
{
    for (const QString &text : {QStringLiteral("- item *a*\n\nwords\n| h | i |\n|---|---|\n"),
                                QStringLiteral("> quote *b*\n> more\n\nwords\nh|i\n-|-\n")}) {
        SCOPED_TRACE(text.toStdString());
        const MarkdownNode tree = TovelMarkdown::parse(text);
        // The block, the paragraph and the table; had the table not been recognised, there would
        // be only two.
        ASSERT_GE(tree.children.size(), 3);
        // Hides the helper first() for the rest of the loop body. Only this block is checked, not
        // the paragraph or the table after it.
        const MarkdownNode &first = tree.children.first();
        EXPECT_EQ(sourceOf(first, text), text.left(text.indexOf(QStringLiteral("\n\n")))) << debugDescription(tree).toStdString();
        EXPECT_EQ(misplaced(first, text), QString()) << debugDescription(tree).toStdString();
    }
}
