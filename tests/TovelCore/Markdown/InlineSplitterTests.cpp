/*
 * Checks how wikilinks, tags and `==highlights==` are cut out of the text runs of a parsed note,
 * down to the exact source range of each node. The first tests parse small notes and look at the
 * finished tree. The later ones call the splitter directly and compare its fast paths with slower
 * references: a node-by-node join, a regular expression and plain substring searches. In those
 * comparisons the reference sets the expected result, so a change to the syntax has to be made on
 * both sides.
 */
#include "MarkdownTestSupport.h"

#include "TovelCore/Markdown/InlineSplitter.h"
#include "TovelCore/Markdown/MarkdownParser.h"
#include "TovelCore/Markdown/TovelMarkdown.h"
#include "TovelCore/Support/Regex.h"

#include <gtest/gtest.h>
#include <random>

using namespace MarkdownTestSupport;
using Type = MarkdownNode::Type;

namespace {

MarkdownNode paragraphOf(const QString &text)
{
    return first(TovelMarkdown::parse(text), Type::paragraph);
}

MarkdownNode::Wikilink wikilinkIn(const QString &text)
{
    const MarkdownNode node = first(TovelMarkdown::parse(text), Type::wikilink);
    const auto *link = node.kind.as<MarkdownNode::Wikilink>();
    return link ? *link : MarkdownNode::Wikilink{QStringLiteral("<none>"), {}, {}, false};
}

// The range counts source characters, backslashes included, so it can be longer than the literal.
MarkdownNode text(const QString &literal, TextRange range)
{
    return MarkdownNode(Type::text, literal, range);
}

} // namespace

TEST(InlineSplitter, WikilinkSplitsTheTextAroundIt)
{
    const MarkdownNode paragraph = paragraphOf(QStringLiteral("See [[Note]] now"));
    // The ranges join up without a gap: 0–4, 4–12 and 12–16 cover all 16 characters. The link's
    // range includes its brackets, and without a "|" the display is the target.
    const QList<MarkdownNode> expected{
        text(QStringLiteral("See "), {0, 4}),
        MarkdownNode(MarkdownNode::Wikilink{QStringLiteral("Note"), QStringLiteral("Note"), QString(), false}, QString(), {4, 8}),
        text(QStringLiteral(" now"), {12, 4}),
    };
    EXPECT_EQ(paragraph.children, expected);
}

TEST(InlineSplitter, WikilinkTargetsHeadingsAndDisplays)
{
    // The first "#" ends the target and later ones belong to the heading, so `a#b#c` gives "a" and
    // "b#c". Without a "|" the display repeats the target alone, which leaves it empty for
    // `#Part`. White space around the target and the display is dropped, and a "!" just before the
    // brackets makes the link an embed.
    struct Case {
        const char16_t *markdown, *target, *display, *heading;
        bool embed;
    } cases[] = {
        {u"[[Note#Part|shown]]", u"Note", u"shown", u"Part", false},
        {u"[[Note#Part]]", u"Note", u"Note", u"Part", false},
        {u"[[#Part]]", u"", u"", u"Part", false},
        {u"[[ Note | shown ]]", u"Note", u"shown", u"", false},
        {u"[[a#b#c]]", u"a", u"a", u"b#c", false},
        {u"![[image.png|200]]", u"image.png", u"200", u"", true},
        {u"x ![[Doc#^blk]] y", u"Doc", u"Doc", u"^blk", true},
        {u"[[Été 😀|ça]]", u"Été 😀", u"ça", u"", false},
    };
    for (const Case &c : cases) {
        const auto link = wikilinkIn(u(c.markdown));
        const std::string label = u(c.markdown).toStdString();
        EXPECT_EQ(link.target, u(c.target)) << label;
        EXPECT_EQ(link.display, u(c.display)) << label;
        EXPECT_EQ(link.heading, u(c.heading)) << label;
        EXPECT_EQ(link.isEmbed, c.embed) << label;
    }
}

TEST(InlineSplitter, TagsNeedALineStartOrWhiteSpaceBefore)
{
    // A lone "#" followed by a space is no tag, while digits alone, letters beyond ASCII, "/", "-"
    // and "_" are accepted in a name.
    struct Case {
        const char16_t *markdown;
        QStringList tags;
    } cases[] = {
        {u"#tag", {QStringLiteral("tag")}},
        {u"x #tag", {QStringLiteral("tag")}},
        {u"#a/b-c", {QStringLiteral("a/b-c")}},
        {u"#123", {QStringLiteral("123")}},
        {u"#été_1 and #日本", {QStringLiteral("été_1"), QStringLiteral("日本")}},
        {u"x#tag", {}},
        {u"a # b", {}},
        {u"*a*#tag", {QStringLiteral("tag")}}, // the text after emphasis starts a new literal
        {u"`#code` #real", {QStringLiteral("real")}},
        {u"&amp; #tag", {}}, // an entity: the run cannot be mapped to its source and stays whole
    };
    for (const Case &c : cases) {
        QStringList found;
        for (const MarkdownNode &node : all(TovelMarkdown::parse(u(c.markdown)), Type::tag))
            found.append(node.kind.as<MarkdownNode::Tag>()->name);
        EXPECT_EQ(found, c.tags) << u(c.markdown).toStdString();
    }
    const QString tagged = QStringLiteral("# Head #tag");
    // The node's range takes in the "#", though the tag's name does not.
    EXPECT_EQ(sourceOf(first(TovelMarkdown::parse(tagged), Type::tag), tagged), QStringLiteral("#tag"));
}

TEST(InlineSplitter, HighlightInsideOneRun)
{
    const QString note = QStringLiteral("a ==marked== b");
    const MarkdownNode highlight = first(TovelMarkdown::parse(note), Type::highlight);
    // The highlight starts at the first "=", offset 2, and its 10 characters include both
    // delimiters; its child covers only the 6 between them.
    EXPECT_EQ(highlight.range, TextRange(2, 10));
    EXPECT_TRUE(highlight.literal.isEmpty());
    EXPECT_EQ(highlight.children, QList<MarkdownNode>{text(QStringLiteral("marked"), {4, 6})});

    // An opening delimiter followed by "{." starts no highlight.
    EXPECT_TRUE(all(TovelMarkdown::parse(QStringLiteral("=={.class}==")), Type::highlight).isEmpty());
    // White space next to the delimiters is allowed when the highlight lies within one text run. A
    // highlight joined across other markup is stricter, as HighlightsJoinAcrossInlineMarkup shows.
    EXPECT_EQ(all(TovelMarkdown::parse(QStringLiteral("== a ==")), Type::highlight).size(), 1);
    // Text inside a highlight is not split again.
    EXPECT_TRUE(all(TovelMarkdown::parse(QStringLiteral("==see #tag==")), Type::tag).isEmpty());
}

// Each escaped bracket stays a text node of its own, one character of literal over two of source,
// so the brackets are not taken for an opening "[[" although the literals side by side read like
// one.
TEST(InlineSplitter, EscapedBracketsAreNoLink)
{
    const QString note = QStringLiteral("\\[\\[Note]]");
    const MarkdownNode paragraph = paragraphOf(note);
    const QList<MarkdownNode> expected{
        text(QStringLiteral("["), {0, 2}),
        text(QStringLiteral("["), {2, 2}),
        text(QStringLiteral("Note]]"), {4, 6}),
    };
    EXPECT_EQ(paragraph.children, expected);
}

TEST(InlineSplitter, EscapesAroundConstructsKeepExactRanges)
{
    {
        const QString note = QStringLiteral("==a \\* b==");
        const MarkdownNode highlight = first(TovelMarkdown::parse(note), Type::highlight);
        // The source is 10 characters long. Without the delimiters 6 remain for the child, whose
        // literal has only 5 because the backslash is not in it. Ranges counted in the literal
        // would fall one short from there on.
        EXPECT_EQ(highlight.range, TextRange(0, 10));
        ASSERT_EQ(highlight.children.size(), 1);
        EXPECT_EQ(highlight.children.first().literal, QStringLiteral("a * b"));
        EXPECT_EQ(highlight.children.first().range, TextRange(2, 6));
    }
    {
        // An escape elsewhere in the run: the link after it still lands on its source.
        const QString note = QStringLiteral("1\\. é [[Note]] \\#not #yes");
        // One run holds a link, an escaped "#" and a real tag. The escape before the link shifts
        // the literal against the source by one, and that shift must be made up for in the ranges
        // of the nodes after it.
        const MarkdownNode tree = TovelMarkdown::parse(note);
        EXPECT_EQ(sourceOf(first(tree, Type::wikilink), note), QStringLiteral("[[Note]]"));
        const QList<MarkdownNode> tags = all(tree, Type::tag);
        ASSERT_EQ(tags.size(), 1);
        EXPECT_EQ(sourceOf(tags.first(), note), QStringLiteral("#yes"));
        const MarkdownNode paragraph = first(tree, Type::paragraph);
        for (const MarkdownNode &child : paragraph.children) {
            // Taking the backslashes out of a child's source must give its literal, which shows
            // that the two describe the same stretch of the note.
            if (child.is(Type::text) && child.range.length != 2)
                EXPECT_EQ(sourceOf(child, note).remove(QLatin1Char('\\')), child.literal);
        }
    }
    {
        // An escaped "=" delimiter makes no highlight.
        EXPECT_TRUE(all(TovelMarkdown::parse(QStringLiteral("\\==a \\* b==")), Type::highlight).isEmpty());
    }
}

TEST(InlineSplitter, HighlightsJoinAcrossInlineMarkup)
{
    {
        // The emphasis cuts the text into "x ==a " at 0 and " c== y" at 9, so the opening and
        // closing delimiters stand in different nodes. The join takes "a " at 4 and " c" at 9 into
        // the highlight and leaves "x " at 0 and " y" at 13 outside.
        const QString note = QStringLiteral("x ==a *b* c== y");
        const MarkdownNode paragraph = paragraphOf(note);
        ASSERT_EQ(paragraph.children.size(), 3);
        const MarkdownNode highlight = paragraph.children[1];
        ASSERT_TRUE(highlight.is(Type::highlight));
        EXPECT_EQ(sourceOf(highlight, note), QStringLiteral("==a *b* c=="));
        ASSERT_EQ(highlight.children.size(), 3);
        EXPECT_EQ(highlight.children[0], text(QStringLiteral("a "), {4, 2}));
        EXPECT_TRUE(highlight.children[1].is(Type::emphasis));
        EXPECT_EQ(highlight.children[2], text(QStringLiteral(" c"), {9, 2}));
        EXPECT_EQ(paragraph.children[0], text(QStringLiteral("x "), {0, 2}));
        EXPECT_EQ(paragraph.children[2], text(QStringLiteral(" y"), {13, 2}));
    }
    {
        const QString note = QStringLiteral("==a**b**==");
        const MarkdownNode highlight = first(TovelMarkdown::parse(note), Type::highlight);
        EXPECT_EQ(highlight.range, TextRange(0, 10));
        // The closing node is nothing but "==", so no text is left on either side of it. Exactly
        // two children means that no empty text node was added.
        ASSERT_EQ(highlight.children.size(), 2);
        EXPECT_EQ(highlight.children[0].literal, QStringLiteral("a"));
        EXPECT_TRUE(highlight.children[1].is(Type::strong));
    }
    {
        const QString note = QStringLiteral("==a `b`== x");
        const MarkdownNode highlight = first(TovelMarkdown::parse(note), Type::highlight);
        EXPECT_EQ(sourceOf(highlight, note), QStringLiteral("==a `b`=="));
        // value() returns a default node when the index is out of range, so a highlight with too
        // few children fails the check and does not stop the program.
        EXPECT_TRUE(highlight.children.value(1).is(Type::code));
    }
    const char16_t *notJoined[] = {
        u"== *a* ==",         // white space after the opening and before the closing delimiter
        u"==a\nb==",          // a soft break lies between
        u"==a *b*\nc==",      // and here too
        u"==a *b* c ==",      // white space before the closing delimiter
        u"===a *b* c===",     // three equals signs are no delimiter
    };
    for (const char16_t *markdown : notJoined)
        EXPECT_TRUE(all(TovelMarkdown::parse(u(markdown)), Type::highlight).isEmpty()) << u(markdown).toStdString();
}

TEST(InlineSplitter, EveryTextRunIsSplitWhereverItStands)
{
    const QString note = QStringLiteral(
        "# Head [[A]]\n\n*em [[B]]* **#c** ~~==d==~~ [link [[E]]](u) ![alt #f](i.png)\n\n| [[G]] |\n|---|\n| #h |\n\n"
        "- [[I]]\n\n> [!note] T\n> ==j==\n\n`[[code]]` <span>[[html]]</span>\n\n```\n[[fenced]]\n```\n");
    const MarkdownNode tree = TovelMarkdown::parse(note);
    QStringList found;
    tree.forEachNode([&](const MarkdownNode &node) {
        if (node.is(Type::wikilink) || node.is(Type::tag) || node.is(Type::highlight))
            found.append(sourceOf(node, note));
    });
    // The list is in the order the nodes are visited. `[[code]]` and `[[fenced]]` are missing
    // because code is not split, whereas the text between inline HTML tags is.
    EXPECT_EQ(found, (QStringList{"[[A]]", "[[B]]", "#c", "==d==", "[[E]]", "#f", "[[G]]", "#h", "[[I]]", "==j==", "[[html]]"}));
}

namespace {

// The join as first written: each opening searched forward node by node and the list edited in
// place. The one-pass join must give the same nodes.
QList<MarkdownNode> joinedNodeByNode(QList<MarkdownNode> nodes, const QString &source)
{
    qsizetype i = 0;
    while (i < nodes.size()) {
        // delimiter() returns an offset into the node's literal, for an opening delimiter when its
        // last argument is true and for a closing one when it is false.
        const std::optional<qsizetype> open = InlineSplitter::delimiter(nodes[i], source, true);
        // The last node cannot open a highlight, since no node after it could close it.
        if (!open || i == nodes.size() - 1) {
            ++i;
            continue;
        }
        qsizetype closingIndex = -1;
        std::optional<qsizetype> close;
        // The nearest closing delimiter wins, and a soft or hard line break ends the search, so a
        // joined highlight stays on its line.
        for (qsizetype j = i + 1; j < nodes.size(); ++j) {
            if (nodes[j].is(Type::softBreak) || nodes[j].is(Type::lineBreak))
                break;
            if ((close = InlineSplitter::delimiter(nodes[j], source, false))) {
                closingIndex = j;
                break;
            }
        }
        // At least one node must lie between the two delimiters; a closing delimiter in the very
        // next node is not joined.
        if (closingIndex < 0 || closingIndex == i + 1) {
            ++i;
            continue;
        }
        const MarkdownNode opening = nodes[i];
        const MarkdownNode closing = nodes[closingIndex];
        // Returns nothing for an empty stretch, so no empty text nodes arise. The same offsets
        // serve for literal and source, which is right only while the two match character by
        // character. For " c== y" at 9 with the delimiter at 2, the part before it is {9, 2} and
        // the part after it {13, 2}.
        auto piece = [](const MarkdownNode &from, qsizetype start, qsizetype end) -> std::optional<MarkdownNode> {
            if (end <= start)
                return std::nullopt;
            return text(from.literal.mid(start, end - start), TextRange(from.range.location + start, end - start));
        };
        const auto beforeOpen = piece(opening, 0, *open);
        const auto afterOpen = piece(opening, *open + 2, opening.literal.size());
        const auto beforeClose = piece(closing, 0, *close);
        const auto afterClose = piece(closing, *close + 2, closing.literal.size());
        // Runs from the first "=" of the opening to just past the last "=" of the closing: with an
        // opening node at 0 and offset 2, and a closing node at 9 and offset 2, that is 2 to 13.
        MarkdownNode highlight(Type::highlight, QString(),
                               TextRange::fromBounds(opening.range.location + *open, closing.range.location + *close + 2));
        if (afterOpen)
            highlight.children.append(*afterOpen);
        for (qsizetype k = i + 1; k < closingIndex; ++k)
            highlight.children.append(nodes[k]);
        if (beforeClose)
            highlight.children.append(*beforeClose);
        QList<MarkdownNode> replacement;
        if (beforeOpen)
            replacement.append(*beforeOpen);
        replacement.append(highlight);
        // Counted before the text after the closing is added, so the scan resumes at that text,
        // which may itself open the next highlight, as in `==a *b* c==d *e* f==`.
        const qsizetype next = i + replacement.size();
        if (afterClose)
            replacement.append(*afterClose);
        nodes.remove(i, closingIndex - i + 1);
        for (qsizetype k = 0; k < replacement.size(); ++k)
            nodes.insert(i + k, replacement[k]);
        i = next;
    }
    return nodes;
}

} // namespace

TEST(InlineSplitter, OnePassJoinMatchesTheNodeByNodeJoin)
{
    // The paragraphs include openings that are not closed, a node that closes one highlight and
    // opens the next, a soft break in between, three equals signs, and a wikilink or tag among the
    // nodes to be joined.
    const char16_t *paragraphs[] = {
        u"x ==a *b* c== y",
        u"==a *b*== ==c **d** e== f",
        u"==a *b* c==d *e* f== g",
        u"a== *b* c== *d* ==e",
        u"==a *b* `c` d== x ==e *f*\ng==",
        u"==a *b*== *c*==d *e*==",
        u"== *a* == ==b *c* d ==",
        u"x *y* ==a [l](u) b== *z* ==c",
        u"===a *b* c=== ==d *e*==",
        u"==a *b* [[W]] c== #t ==d **e**==",
    };
    for (const char16_t *markdown : paragraphs) {
        const QString note = u(markdown);
        SCOPED_TRACE(note.toStdString());
        // Parsed with MarkdownParser because the tree from TovelMarkdown::parse() already has its
        // highlights joined; here splitting and joining are done step by step.
        const MarkdownNode paragraph = first(MarkdownParser::parse(note, MarkdownParser::gfmExtensions(), true), Type::paragraph);
        QList<MarkdownNode> split;
        // Only text nodes are split. Other children go through whole, since the join needs them in
        // their place between the delimiters.
        for (const MarkdownNode &child : paragraph.children)
            split.append(child.is(Type::text) ? InlineSplitter::split(child, note) : QList<MarkdownNode>{child});
        EXPECT_EQ(InlineSplitter::joiningSpanningHighlights(split, note), joinedNodeByNode(split, note));
    }
}

namespace {

// Every match the pattern finds from `from` on, one search after another as split() makes them.
QList<TextRange> scannedMatches(const QString &text, qsizetype from)
{
    QList<TextRange> found;
    // Each search starts where the last match ended, so matches do not overlap, and the loop ends
    // when a search finds nothing.
    for (auto match = InlineSplitter::nextInlineMatch(text, from); match;
         match = InlineSplitter::nextInlineMatch(text, match->end()))
        found.append(*match);
    return found;
}

QList<TextRange> patternMatches(const QString &text, qsizetype from)
{
    QList<TextRange> found;
    // As in other regular expression libraries, transparent bounds let a lookbehind see the text
    // before the range, and non-anchoring bounds keep "^" and "$" from matching at its edges. A
    // search from `from` is thus not treated as if the text began there.
    const auto options = Regex::WithTransparentBounds | Regex::WithoutAnchoringBounds;
    for (const Regex::Match &match :
         InlineSplitter::inlinePattern().matches(text, TextRange::fromBounds(from, text.size()), options))
        found.append(match.range());
    return found;
}

} // namespace

// The hand-written scan stands in for the regular expression; it must find exactly what the
// expression finds: the marks, white space and line breaks of every kind, letters and marks outside
// the Basic Multilingual Plane, digits that are not ASCII, lone surrogates, searches from inside.
TEST(InlineSplitter, ScanFindsWhatThePatternFinds)
{
    const QList<QString> pieces = {
        u(u"["), u(u"]"), u(u"[["), u(u"]]"), u(u"!"), u(u"="), u(u"=="), u(u"#"), u(u"\n"), u(u"\r"), u(u"\r\n"),
        u(u" "), u(u"\t"), u(u"a"), u(u"Z"), u(u"5"), u(u"_"), u(u"/"), u(u"-"), u(u"{."), u(u"{"), u(u"."), u(u"é"),
        u(u"e\u0301"), u(u"\u00A0"), u(u"\u0085"), u(u"\u2028"), u(u"\u3000"), u(u"\u200B"), u(u"\u000B"),
        u(u"\u000C"), u(u"\u001C"), u(u"\uFEFF"), u(u"😀"), u(u"𝒜"), QString(QChar(0xD800)), QString(QChar(0xDC00)),
        u(u"ß"), u(u"٣"), u(u"ǅ"), u(u"ʰ"), u(u"々"), u(u"\u0300"), u(u"tag"),
    };
    QList<QString> texts = {
        u(u"#tag #a/b-c_d #5 x#no #é́ #٣x #_"),
        u(u"[[a]] ![[b|c]] [[]] [[a]b]] [[a\nb]] [[x]"),
        u(u"==a== =={.b}== ==c\nd== === ==e==="),
        u(u"#a\u00A0#b\u2028#c\u0085#d\u000B#e\u001C#f\u200B#g\u3000#h"),
        u(u"#😀 #𝒜x #a😀 ") + QChar(0xD800) + u(u"#lone"),
        u(u"x![[e]]#t==h==[[w]]"),
    };
    // The fixed seed gives the same texts on each run with the same standard library.
    std::mt19937 random(40);
    // This distribution includes its upper limit, hence the - 1.
    std::uniform_int_distribution<qsizetype> piece(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(1, 16);
    for (int i = 0; i < 3000; ++i) {
        QString text;
        for (int n = length(random); n > 0; --n)
            text += pieces[piece(random)];
        texts.append(text);
    }
    for (const QString &text : std::as_const(texts)) {
        // Starts at each UTF-16 unit, so some searches begin inside a mark or between the halves
        // of a surrogate pair, and the last one has nothing left to search.
        for (qsizetype from = 0; from <= text.size(); ++from) {
            const QList<TextRange> expected = patternMatches(text, from);
            const QList<TextRange> found = scannedMatches(text, from);
            if (found != expected) {
                ADD_FAILURE() << "text " << text.toStdString() << " from " << from;
                // Stops at the first difference, since one fault could show up in a great many of
                // the 3000 random texts.
                return;
            }
        }
    }
}

// The check that lets a text run through unsplit reads eight units at a time: a mark, or one half of
// a pair, at every place in and around such a group, lone "[" and "=" that are no mark, and runs
// shorter than a group.
TEST(InlineSplitter, MarkCheckFindsEveryMarkWhereverItStands)
{
    const QList<QString> marks = {u(u"#"), u(u"[["), u(u"=="), u(u"["), u(u"="), u(u"[="), u(u"=["), u(u"]]")};
    // Up to 20 plain characters around a mark give texts with no full group of eight, with one and
    // with two, and with remainders of different lengths.
    for (qsizetype length = 0; length <= 20; ++length) {
        const QString plain = QString(length, QLatin1Char('a'));
        EXPECT_FALSE(InlineSplitter::containsInlineMarks(plain)) << length;
        for (const QString &mark : marks) {
            for (qsizetype at = 0; at <= length; ++at) {
                // The final "é" means that the mark is never the last thing in the text, and it
                // puts a character beyond ASCII into each one.
                const QString text = plain.left(at) + mark + plain.mid(at) + QString(QChar(0x00E9));
                // Worked out from the finished text and not from the mark, because a mark such as
                // "[=" or "]]" must give false.
                const bool expected = text.contains(QLatin1Char('#')) || text.contains(QLatin1String("[["))
                    || text.contains(QLatin1String("=="));
                ASSERT_EQ(InlineSplitter::containsInlineMarks(text), expected) << text.toStdString();
                // A group that only ends on a lone "[" or "=" must not hide a pair in the next one.
                const QString doubled = plain.left(at) + mark + mark.right(1) + plain.mid(at);
                // Repeating the mark's last character turns "[" into "[[" and "[=" into "[==".
                // With "[" placed at 7 the pair lies on 7 and 8, across the border between the
                // first two groups.
                ASSERT_EQ(InlineSplitter::containsInlineMarks(doubled),
                          doubled.contains(QLatin1Char('#')) || doubled.contains(QLatin1String("[["))
                              || doubled.contains(QLatin1String("==")))
                    << doubled.toStdString();
            }
        }
    }
}
