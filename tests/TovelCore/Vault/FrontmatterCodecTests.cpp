/*
 * Exercises the codec that cuts a note into a leading block of "key: value" lines and a body, and
 * joins them again. Splitting gives three things: the block's text as written, a flat map of its
 * values, and the body. Combining takes the same three, and uses the written text to leave alone
 * the lines whose values did not change, so the written text matters as much as the map. The
 * middle helpers (segments, key order, unrepresentable keys) are checked because both directions
 * must agree on which lines belong to which key. Each test builds its own input, so the tests can
 * run in any order.
 */
#include "TovelCore/Vault/FrontmatterCodec.h"

#include <gtest/gtest.h>

#include <iterator>

using Values = QHash<QString, QString>;

namespace {

// fromUtf8 drops a leading byte-order mark; the codec must see it as a character.
QString s(const char *utf8)
{
    const QByteArray bytes(utf8);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QChar(0xFEFF) + QString::fromUtf8(bytes.mid(3));
    return QString::fromUtf8(bytes);
}

} // namespace

TEST(FrontmatterCodecSplit, RecognisesOnlyAClosedBlockOpenedByAnExactDelimiter)
{
    struct Case {
        const char *text;
        // No value means that no block was recognised; the body must then be the whole text, with
        // nothing cut off.
        std::optional<const char *> raw;
        const char *body;
    };
    // A delimiter is exactly three hyphens on a line. A carriage return, a trailing space or a
    // fourth hyphen disqualifies the opening line, and so does anything before it, even an empty
    // line. The same strictness holds for closing: in the last row "--- " is an inner line, the
    // next "---" closes the block, and the later "---" is body text.
    const Case cases[] = {
        {"---\ntitle: Hello\n---\nBody", "---\ntitle: Hello\n---", "Body"},
        {"---\n---", "---\n---", ""},
        {"---\na: 1\n---\n", "---\na: 1\n---", ""},
        {"---\na: 1\n---", "---\na: 1\n---", ""},
        {"---\r\na: 1\r\n---\r\nBody", std::nullopt, "---\r\na: 1\r\n---\r\nBody"},
        {"\n---\na: 1\n---\n", std::nullopt, "\n---\na: 1\n---\n"},
        {"\xEF\xBB\xBF---\na: 1\n---\n", std::nullopt, "\xEF\xBB\xBF---\na: 1\n---\n"},
        {"----\na: 1\n----\n", std::nullopt, "----\na: 1\n----\n"},
        {"--- \na: 1\n---\n", std::nullopt, "--- \na: 1\n---\n"},
        {"---\na: 1", std::nullopt, "---\na: 1"},
        {"---\na: 1\n...\nx", std::nullopt, "---\na: 1\n...\nx"},
        {"---", std::nullopt, "---"},
        {"---\na: 1\n--- \n---\nrest\n---\n", "---\na: 1\n--- \n---", "rest\n---\n"},
    };
    for (const Case &c : cases) {
        const auto split = FrontmatterCodec::split(s(c.text));
        // The raw text ends at the closing hyphens, without their line feed. "---\na: 1\n---\n"
        // and "---\na: 1\n---" therefore split into the same raw text and the same empty body.
        EXPECT_EQ(split.frontmatter.raw, c.raw ? std::optional(s(*c.raw)) : std::nullopt) << c.text;
        EXPECT_EQ(split.body, s(c.body)) << c.text;
        if (!c.raw)
            EXPECT_TRUE(split.frontmatter.values.isEmpty()) << c.text;
    }
}

TEST(FrontmatterCodecSplit, FlattensTopLevelValues)
{
    // A colon needs a space or the line's end after it, so "see:below" and "time:12" are no keys.
    // The tags items fold to "[a, b]", with spaces trimmed and the bare "-" skipped. The empty
    // line ends the list, which leaves "[x]" and gives "  - y" to no key. A nested map has no flat
    // value and folds to an empty string, and of the two lines for "a" the later one wins.
    const QString text = s("---\n"
                           "title: 'Hello: world'\n"
                           "see:below\n"
                           "time:12\n"
                           "'my key': v  \n"
                           "tags:\n"
                           "  - a\n"
                           "  -  b \n"
                           "  -\n"
                           "list:\n"
                           "  - x\n"
                           "\n"
                           "  - y\n"
                           "flow: [a, b]  # note\n"
                           "meta:\n"
                           "  author: Ann\n"
                           "a: 1\n"
                           "a: 2\n"
                           "empty:\n"
                           "# comment: here\n"
                           "---\n");
    const Values expected{{s("title"), s("'Hello: world'")}, {s("'my key'"), s("v")},
                          {s("tags"), s("[a, b]")},          {s("list"), s("[x]")},
                          {s("flow"), s("[a, b]  # note")},  {s("meta"), QString()},
                          {s("a"), s("2")},                  {s("empty"), QString()}};
    EXPECT_EQ(FrontmatterCodec::split(text).frontmatter.values, expected);
    // A repeated key is listed once, so "a" appears a single time although it has two lines.
    EXPECT_EQ(FrontmatterCodec::orderedKeys(FrontmatterCodec::split(text).frontmatter.raw),
              (QStringList{s("title"), s("'my key'"), s("tags"), s("list"), s("flow"), s("meta"), s("a"), s("empty")}));
}

// YAML's empty quoted strings are empty values; any other quoted value keeps its quotes. The block
// still comes back as written when another key changes.
TEST(FrontmatterCodecSplit, AnEmptyQuotedStringIsAnEmptyValue)
{
    const QString raw = s("---\ndesc: ''\nalt: \"\"\nkeep: 'x'\nspaced: ' '\ntitle: A\nmeta:\n  by: ''\n---");
    const auto split = FrontmatterCodec::split(raw + s("\nBody"));
    const Values expected{{s("desc"), QString()}, {s("alt"), QString()}, {s("keep"), s("'x'")},
                          {s("spaced"), s("' '")}, {s("title"), s("A")},  {s("meta"), QString()}};
    EXPECT_EQ(split.frontmatter.values, expected);
    // An empty value in the map does not mean an empty key: "meta" folds to nothing but has lines
    // below it, and this set is what tells the two apart.
    EXPECT_TRUE(FrontmatterCodec::unrepresentableKeys(split.frontmatter.raw).contains(s("meta")));
    ASSERT_EQ(FrontmatterCodec::nestedLeaves(s("meta"), split.frontmatter.raw).size(), 1);
    EXPECT_EQ(FrontmatterCodec::nestedLeaves(s("meta"), split.frontmatter.raw).first().value, QString());
    // The leaf already reads as empty, so setting it to empty is no change and the two quotes stay
    // in the text.
    EXPECT_EQ(FrontmatterCodec::settingNestedValue(QString(), {s("meta"), s("by")}, split.frontmatter.raw), raw);

    // Just the title differs from what was read. The '' and "" lines compare equal to the empty
    // values in the map and must keep their quotes.
    Values changed = expected;
    changed.insert(s("title"), s("B"));
    EXPECT_EQ(FrontmatterCodec::combine(changed, split.frontmatter.raw, split.body),
              s("---\ndesc: ''\nalt: \"\"\nkeep: 'x'\nspaced: ' '\ntitle: B\nmeta:\n  by: ''\n---\nBody"));
}

TEST(FrontmatterCodecSplit, SegmentsKeepEveryInnerLine)
{
    // The six segments are "tags:" with "  - a", the empty line, "  - b", "- c", "# c", and "x: 1"
    // with the line of spaces. An empty line stands alone here, while a line of spaces counts as
    // indented and stays with the key above it.
    const QStringList inner{s("tags:"), s("  - a"), QString(), s("  - b"), s("- c"), s("# c"), s("x: 1"), s("   ")};
    const auto segments = FrontmatterCodec::segments(inner);
    QStringList joined;
    for (const auto &segment : segments)
        joined.append(segment.lines);
    // No line may be lost, doubled or moved, or a block rebuilt from its segments would differ
    // from the file.
    EXPECT_EQ(joined, inner);
    // This one must stop the test on failure, because the lines below index into the list.
    ASSERT_EQ(segments.size(), 6);
    EXPECT_EQ(segments[0].lines, (QStringList{s("tags:"), s("  - a")}));
    EXPECT_FALSE(segments[2].key); // "  - b" after a blank line belongs to no key
    EXPECT_FALSE(segments[3].key); // and so does "- c" after it
    EXPECT_EQ(segments[5].lines, (QStringList{s("x: 1"), s("   ")}));
}

// Splitting folds the values as it reads the lines; it must agree with cutting the block into
// segments and folding each, a later segment of a key winning, on any mix of lines.
TEST(FrontmatterCodecSplit, FoldsValuesAsTheSegmentsDo)
{
    // The pool mixes lines that start a key, continue a list, end it or belong to nothing. The
    // bytes E3 80 80 are the ideographic space U+3000, which checks that both ways of folding
    // treat spaces outside ASCII alike.
    const char *const lines[] = {
        "tags:", "tags: [x]", "a: 1", "a:", "'q k': v", "key:value", "  - item", "- top", "-", "  -", "\t- tab",
        "  -  spaced  ", "  - \xE3\x80\x80wide\xE3\x80\x80", "  nested: 2", "", "   ", "# note", "-x", "  - a, b",
        "\xE3\x80\x80- ideographic", "e: ''", "q: \"\"",
    };
    constexpr int count = int(std::size(lines));
    // A fixed seed gives the same 400 blocks on each run, so a failing mix can be reproduced.
    quint32 state = 7;
    for (int round = 0; round < 400; ++round) {
        QStringList inner;
        // Lengths run from 0 to 12, so the empty block comes up as well.
        const int length = round % 13;
        for (int i = 0; i < length; ++i) {
            // A linear congruential step; the unsigned overflow wraps by definition. The upper
            // half of the state picks the line, since the low bits of such a generator repeat
            // after few steps.
            state = state * 1103515245u + 12345u;
            inner.append(s(lines[(state >> 16) % count]));
        }
        Values expected;
        for (const FrontmatterSegment &segment : FrontmatterCodec::segments(inner)) {
            // Inserting overwrites an earlier entry, which is how the later segment of a key wins.
            // Segments without a key add nothing.
            if (segment.key)
                expected.insert(*segment.key, FrontmatterCodec::foldedValue(segment));
        }
        // An empty list gets no line feed of its own; otherwise the block would hold one empty
        // line instead of none.
        const QString text = QStringLiteral("---\n") + inner.join(QLatin1Char('\n')) + (inner.isEmpty() ? QString() : QStringLiteral("\n"))
            + QStringLiteral("---\nbody");
        EXPECT_EQ(FrontmatterCodec::split(text).frontmatter.values, expected) << inner.join(QStringLiteral("|")).toStdString();
    }
}

TEST(FrontmatterCodecSplit, UnrepresentableKeys)
{
    // A block scalar header is enough to make a key unrepresentable, even with no text below it,
    // as for "b". "meta" counts because it holds a map. The unindented tags list folds to a flat
    // list and "empty" is simply empty, so neither counts.
    const QString raw = s("---\n"
                          "summary: |\n"
                          "  text\n"
                          "b: >-\n"
                          "c: |2\n"
                          "d: >+\n"
                          "e: |2-\n"
                          "meta:\n"
                          "  author: Ann\n"
                          "tags:\n"
                          "- x\n"
                          "- y\n"
                          "empty:\n"
                          "---");
    EXPECT_EQ(FrontmatterCodec::unrepresentableKeys(raw),
              (QSet<QString>{s("summary"), s("b"), s("c"), s("d"), s("meta")}));
    // Without a closing delimiter there is no block, and so there are no keys to report.
    EXPECT_TRUE(FrontmatterCodec::unrepresentableKeys(s("---\nsummary: |\n")).isEmpty());
    EXPECT_TRUE(FrontmatterCodec::unrepresentableKeys(std::nullopt).isEmpty());
}

TEST(FrontmatterCodecSplit, DisplayOrderAndSegmentLines)
{
    const QString raw = s("---\nc: 1\nb: 2\nb: 3\n---");
    // Keys found in the block come first, in its order, and the others follow sorted. The doubled
    // "z" is returned once.
    EXPECT_EQ(FrontmatterCodec::displayOrder({s("b"), s("z"), s("A"), s("c"), s("z")}, raw),
              (QStringList{s("c"), s("b"), s("A"), s("z")}));
    // For a repeated key the lines are those of its first segment, although the value map takes
    // the last. The lookup is exact about case and needs a closed block.
    EXPECT_EQ(FrontmatterCodec::segmentLines(s("b"), raw), QStringList{s("b: 2")});
    EXPECT_FALSE(FrontmatterCodec::segmentLines(s("B"), raw));
    EXPECT_FALSE(FrontmatterCodec::segmentLines(s("b"), s("---\nb: 2")));
}

TEST(FrontmatterCodecCombine, UnchangedTextRoundTripsExactly)
{
    const char *texts[] = {
        "---\n# leading comment\ntitle:   Odd  spacing  \n\nquote: \"x: y\"\ntags:\n    - a\n    - b\nnested:\n  k: v\nsummary: |\n  line\n---\nBody\n",
        "---\n---\n\nBody",
        "no block at all\n",
        "---\r\nwindows: yes\r\n---\r\n",
        "",
    };
    for (const char *text : texts) {
        const auto split = FrontmatterCodec::split(s(text));
        // The map goes back in just as it was read, so odd spacing, comments, nested maps and
        // block scalars must all survive. Where no block was found, combining returns the body
        // alone.
        EXPECT_EQ(FrontmatterCodec::combine(split.frontmatter.values, split.frontmatter.raw, split.body), s(text)) << text;
    }
    // A text that ends at the closing delimiter gains one line feed.
    const auto bare = FrontmatterCodec::split(s("---\na: 1\n---"));
    EXPECT_EQ(FrontmatterCodec::combine(bare.frontmatter.values, bare.frontmatter.raw, bare.body), s("---\na: 1\n---\n"));
}

TEST(FrontmatterCodecCombine, RewritesOnlyChangedRemovedAndNewKeys)
{
    const QString raw = s("---\ntitle: A\n# note\ntags: [x]\n---");
    const QString body = s("Body");
    struct Case {
        const char *name;
        Values values;
        const char *expected;
    };
    // A removed key takes its own line with it but not the comment below. A remaining comment is
    // enough to keep the block even when the map is empty. New keys go after the last line in
    // sorted order, and an empty value is written as "Alpha: " with its space.
    const Case cases[] = {
        {"changed", {{s("title"), s("B")}, {s("tags"), s("[x]")}}, "---\ntitle: B\n# note\ntags: [x]\n---\nBody"},
        {"removed", {{s("tags"), s("[x]")}}, "---\n# note\ntags: [x]\n---\nBody"},
        {"comment keeps the block", {}, "---\n# note\n---\nBody"},
        {"added sorted after the last line",
         {{s("title"), s("A")}, {s("tags"), s("[x]")}, {s("zeta"), s("z")}, {s("Alpha"), QString()}},
         "---\ntitle: A\n# note\ntags: [x]\nAlpha: \nzeta: z\n---\nBody"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FrontmatterCodec::combine(c.values, raw, body), s(c.expected)) << c.name;

    // Once the last key goes and just blank lines are left, the delimiters go too and the body
    // stands alone.
    EXPECT_EQ(FrontmatterCodec::combine({}, s("---\na: 1\n\n  \n---"), body), body);
    EXPECT_EQ(FrontmatterCodec::combine({{s("b"), s("2")}, {s("a"), s("1")}}, std::nullopt, body),
              s("---\na: 1\nb: 2\n---\nBody"));
    EXPECT_EQ(FrontmatterCodec::combine({{s("a"), s("1")}}, s("---\na: 1"), body), s("---\na: 1\n---\nBody"));
}

TEST(FrontmatterCodecCombine, ListsStayInTheirStyle)
{
    const QString blockList = s("---\ntags:\n  - a\n  - b\nother: 1\n---");
    struct Case {
        const char *value;
        const char *expected;
    };
    // A flow value set over a block list is written as one item per line in the list's
    // indentation, without the quotes. "[]" and "[ , ' ']" yield no items to write that way, so
    // they are put inline as given, and a plain value replaces all the list's lines.
    const Case cases[] = {
        {"[a, 'c', \"d\"]", "---\ntags:\n  - a\n  - c\n  - d\nother: 1\n---\n"},
        {"[]", "---\ntags: []\nother: 1\n---\n"},
        {"[ , ' ']", "---\ntags: [ , ' ']\nother: 1\n---\n"},
        {"solo", "---\ntags: solo\nother: 1\n---\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FrontmatterCodec::combine({{s("tags"), s(c.value)}, {s("other"), s("1")}}, blockList, QString()),
                  s(c.expected))
            << c.value;
    // The reverse holds as well: a list written inline grows inline.
    EXPECT_EQ(FrontmatterCodec::combine({{s("tags"), s("[a, b]")}}, s("---\ntags: [a]\n---"), QString()),
              s("---\ntags: [a, b]\n---\n"));
}

TEST(FrontmatterCodecCombine, ComparesCanonicalForms)
{
    // "é" precomposed in the file, decomposed in the map: nothing changed, nothing rewritten.
    const QString raw = s("---\ncaf\xC3\xA9: cr\xC3\xA8me   \n---");
    // Compared code unit by code unit, the key would look removed and another one added. The three
    // trailing spaces in the result show that the line was kept, not written anew.
    const Values decomposed{{s("cafe\xCC\x81"), s("cre\xCC\x80me")}};
    EXPECT_EQ(FrontmatterCodec::combine(decomposed, raw, s("x")), raw + s("\nx"));
}

TEST(FrontmatterCodecCombine, PlacingSegment)
{
    EXPECT_EQ(FrontmatterCodec::placingSegment({s("k: v")}, s("k"), std::nullopt), s("---\nk: v\n---"));
    // The new lines take the place of the first "k" segment, and the later "k" is dropped together
    // with its list item, so that the key is left with one segment.
    EXPECT_EQ(FrontmatterCodec::placingSegment({s("k:"), s("  - a")}, s("k"), s("---\nk: 1\nx: 2\nk: 3\n  - y\n---")),
              s("---\nk:\n  - a\nx: 2\n---"));
    // A key the block lacks goes after the last line, here a comment.
    EXPECT_EQ(FrontmatterCodec::placingSegment({s("k: v")}, s("k"), s("---\n# c\n---")), s("---\n# c\nk: v\n---"));
}
