/*
 * Checks the rules that turn Return, a line break, Backspace and forward delete into edits on
 * Markdown paragraphs, plus the helpers behind them. Most tests write text and caret as one marked
 * string: caretText splits it, the rule answers with an optional edit, and afterEdit applies that
 * edit and marks the new caret, so results compare as plain strings. The last two tests compare
 * answers read from a restart point with answers read from the top, and cover pasted lines.
 */
#include "TovelCore/Editing/ParagraphEditing.h"

#include "TovelCore/Markdown/IncrementalRestyle.h"
#include "TovelCore/Markdown/TovelMarkdown.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// The text after an edit, with "|" where the caret lands.
QString afterEdit(const QString &text, const std::optional<EditorEdit> &edit)
{
    // A declined edit gets its own string, so it can't be taken for an edit that changes nothing.
    if (!edit)
        return QStringLiteral("<nil>");
    QString result = text;
    result.replace(edit->range.location, edit->range.length, edit->replacement);
    // The replaced range counts in the old text but the new caret counts in the edited text, so
    // the marker has to go in after the replacement.
    result.insert(edit->selection.location, u'|');
    return result;
}

// Splits "ab|cd" into the text and the caret; "[" and "]" mark a selection instead.
std::pair<QString, TextRange> caretText(const QString &marked)
{
    QString text = marked;
    // The input must hold a "|" or a pair of brackets. The first "|" is taken as the caret, so
    // table pipes may only come after it.
    const qsizetype caret = text.indexOf(u'|');
    if (caret >= 0) {
        text.remove(caret, 1);
        return {text, TextRange(caret, 0)};
    }
    const qsizetype open = text.indexOf(u'[');
    text.remove(open, 1);
    // The "[" is already gone, so this index is the selection's end in the clean text: "a[bc]d"
    // gives open 1 and close 3, a length of 2.
    const qsizetype close = text.indexOf(u']');
    text.remove(close, 1);
    return {text, TextRange::fromBounds(open, close)};
}

struct RuleCase {
    const char *name;
    QString before; // with the caret as "|" or a selection as "[...]"
    QString after;  // with the caret as "|", or "<nil>"
};

// Runs each row through rule, a callable that takes text and selection and returns an optional
// edit. The trace names the failing row, since all rows share one assertion.
template<class Rule>
void expectCases(const QList<RuleCase> &cases, Rule rule)
{
    for (const RuleCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto [text, selection] = caretText(c.before);
        EXPECT_EQ(afterEdit(text, rule(text, selection)).toStdString(), c.after.toStdString());
    }
}

} // namespace

TEST(ParagraphEditingTest, LineEndingsAndMarkers)
{
    using namespace ParagraphEditing;
    // A trailing backslash marks a break only when it isn't itself escaped: two pair up and leave
    // none, while of three the last one, at offset 3, is the marker.
    EXPECT_EQ(breakMarker(2, "a\\"), TextRange(1, 1));
    EXPECT_FALSE(breakMarker(3, "a\\\\"));
    EXPECT_EQ(breakMarker(4, "a\\\\\\"), TextRange(3, 1));
    // For spaces the marker is the whole trailing run, but a line of spaces alone has no text to
    // break after.
    EXPECT_EQ(breakMarker(4, "a   "), TextRange(1, 3));
    EXPECT_FALSE(breakMarker(5, "a\n   "));
    EXPECT_FALSE(breakMarker(3, "   "));
    EXPECT_FALSE(breakMarker(0, "a"));
    EXPECT_FALSE(breakMarker(9, "a"));

    const QString crlf = "a\r\n\r\nb";
    // Each result pairs a count with the far edge of the run. CR LF is one ending, so offsets 1 to
    // 5 hold two; a lone CR is none, and the edge stays at the given offset.
    EXPECT_EQ(endingsBefore(5, crlf), (EndingsBefore{2, 1}));
    EXPECT_EQ(endingsAfter(1, crlf), (EndingsAfter{2, 5}));
    EXPECT_EQ(endingsBefore(2, "a\rb"), (EndingsBefore{0, 2}));
    EXPECT_EQ(endingsAfter(1, "a\rb"), (EndingsAfter{0, 1}));
    EXPECT_EQ(endingsBefore(1, "\nx"), (EndingsBefore{1, 0}));
    EXPECT_EQ(lineContent(4, "ab\r\ncd\n"), (LineContent{{4, 2}, "cd"}));
    EXPECT_EQ(lineContent(99, "ab"), (LineContent{{0, 2}, "ab"}));

    // A marker counts only if a line with text follows; a blank next line or the end of the text
    // makes the answer false.
    EXPECT_TRUE(endsInLineBreak(0, "a\\\nb"));
    EXPECT_FALSE(endsInLineBreak(0, "a\\\n "));
    EXPECT_FALSE(endsInLineBreak(0, "a\\"));

    EXPECT_EQ(withoutBreakMarkers("a\\\nb"), "a\nb");
    // An escaped pair stays, and so does a backslash with no line ending after it. Trailing spaces
    // are left in place as well.
    EXPECT_EQ(withoutBreakMarkers("a\\\\\nb\\"), "a\\\\\nb\\");
    EXPECT_EQ(withoutBreakMarkers("a  \r\nb\\\\\\\nc"), "a  \r\nb\\\\\nc");
}

TEST(ParagraphEditingTest, LineClasses)
{
    for (const QString line : QStringList{"*emphasis* starts here", "-minus", "2024 was a year", "plain"})
        EXPECT_TRUE(ParagraphEditing::isProseLine(line)) << line.toStdString();
    // Block markers count even with nothing after them, as "1." and ":" show, so such lines aren't
    // prose.
    for (const QString line : QStringList{"- item", "1. item", "1.", "> quote", "# Title", "#tag", "| a | b |", "    code",
                               "\tcode", "[^1]: note", ": definition", ":", "===", "***", "```", "$$", "",
                               "   ", QString(QChar(0xFFFC))})
        EXPECT_FALSE(ParagraphEditing::isProseLine(line)) << line.toStdString();

    // A scene break needs at least three of the same mark, with or without spaces between them.
    for (const QString line : QStringList{"* * *", "___", "###", "- - -"})
        EXPECT_TRUE(ParagraphEditing::isSceneBreak(line)) << line.toStdString();
    for (const QString line : QStringList{"**", "*-*", "abc"})
        EXPECT_FALSE(ParagraphEditing::isSceneBreak(line)) << line.toStdString();

    EXPECT_TRUE(ParagraphEditing::isBlank(""));
    EXPECT_TRUE(ParagraphEditing::isBlank(" \t\r"));
    EXPECT_FALSE(ParagraphEditing::isBlank(" x"));
}

TEST(ParagraphEditingTest, WhereParagraphRulesWrite)
{
    struct Case {
        const char *name;
        QString text; // "^" marks the offset
        bool writes;
    };
    // A math fence is a line with "$$" and nothing else but blanks. Fences pair up in order, so a
    // third one stays open to the end of the text. A blank line inside front matter stops it from
    // counting as such, and pipe text is a table only next to a divider line.
    const QList<Case> cases = {
        {"inside fenced code", "```\nco^de\n```\n", false},
        {"on an opening fence", "``^`\ncode\n```\n", false},
        {"on a closing fence", "```\ncode\n``^`\n", false},
        {"inside display math", "$$\nx^ = 1\n$$\n", false},
        {"below display math", "$$\nx\n$$\nte^xt", true},
        {"display math opened by an indented fence", "  $$\t\nx^ = 1\n", false},
        {"display math across CR LF and CR lines", "$$\r\na\rx^ = 1\r\n", false},
        {"display math opened after a line separator", "text\u2028$$\u2028x^", false},
        {"dollars within a line open nothing", "a $$ b\nte^xt", true},
        {"three dollars open nothing", "$$$\nte^xt", true},
        {"dollars before the fence on its line", "x$$\nte^xt", true},
        {"two fences then an open one", "$$\n$$\n $$ \nx^", false},
        {"in the front matter", "---\ntit^le: x\n---\nbody", false},
        {"on the front matter's closing line", "---\ntitle: x\n--^-\nbody", false},
        {"below the front matter", "---\ntitle: x\n---\nbo^dy", true},
        {"front matter with a blank line inside", "---\ntitle: x\n\nmo^re\n---\n", true},
        {"heading line", "# Ti^tle", true},
        {"blank line", "a\n^\nb", true},
        {"scene break below a paragraph", "para\n--^-", true},
        {"list item", "- it^em", false},
        {"table row", "| a | b |\n|---|---|\n| c^ | d |", false},
        {"pipe text above a divider", "a |^ b\n---|---", false},
        {"pipe text below a divider", "---|---\na ^|b", false},
        {"pipe text without a divider", "a ^|b\nplain", true},
        {"definition term", "te^rm\n: meaning", false},
        {"plain prose", "pla^in", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString text = c.text;
        const qsizetype at = text.indexOf(u'^');
        text.remove(at, 1);
        EXPECT_EQ(ParagraphEditing::writesParagraphs(at, text), c.writes);
    }
}

TEST(ParagraphEditingTest, ReturnKey)
{
    // A split between two texts leaves two line endings there, counting those present: "abc\n|def"
    // gains one, while "abc|\ndef" gains three so that the caret's empty paragraph stands apart on
    // both sides. A break marker at the split is dropped, CR LF is kept, and open emphasis is
    // closed before the split and reopened after it.
    expectCases(
        {
            {"end of the only line", "Hello|", "Hello\n\n|"},
            {"empty note", "|", "\n|"},
            {"middle of a line", "ab|cd", "ab\n\n|cd"},
            {"end of a line before a single ending", "abc|\ndef", "abc\n\n|\n\ndef"},
            {"end of a line before a blank line", "abc|\n\ndef", "abc\n\n|\n\ndef"},
            {"start of a paragraph's second line", "abc\n|def", "abc\n\n|def"},
            {"start of a line after a break marker", "abc\\\n|def", "abc\n\n|def"},
            {"CRLF text", "ab|cd\r\nef", "ab\r\n\r\n|cd\r\nef"},
            {"split inside bold", "**bold te|xt**", "**bold te**\n\n**|xt**"},
            {"space before the caret dropped", "**bold |text**", "**bold**\n\n**|text**"},
            {"after an opening mark splits before it", "a **|bold** b", "a \n\n|**bold** b"},
            {"before a closing mark splits after it", "a **bold|** b", "a **bold**\n\n| b"},
            {"nested marks", "*a **b|c** d*", "*a **b***\n\n***|c** d*"},
            {"selection replaced", "a[bc]d", "a\n\n|d"},
            {"inside fenced code", "```\nco|de\n```", "<nil>"},
            {"inside display math", "$$\nx|\n$$", "<nil>"},
            {"in the front matter", "---\na: |b\n---\n", "<nil>"},
            {"on a list line", "- it|em", "<nil>"},
        },
        [](const QString &text, TextRange selection) { return ParagraphEditing::returnKey(text, selection); });
    // {1, 5} would end at 6 in a text of two characters; such a selection is refused, not clamped.
    EXPECT_FALSE(ParagraphEditing::returnKey("ab", {1, 5}));
    EXPECT_FALSE(ParagraphEditing::returnKey("ab", {-1, 0}));
}

TEST(ParagraphEditingTest, ReturnKeyInVerse)
{
    // In verse the first Return writes a backslash break, and a second one on the empty line after
    // it turns that break into a paragraph gap. A heading splits as in prose.
    expectCases(
        {
            {"end of a prose line", "Roses are red|", "Roses are red\\\n|"},
            {"empty line after a break", "Roses are red\\\n|", "Roses are red\n\n|"},
            {"start of an empty last line without a break", "a\n|", "<nil>"},
            {"heading line", "# Ti|tle", "# Ti\n\n|tle"},
        },
        [](const QString &text, TextRange selection) {
            return ParagraphEditing::returnKey(text, selection, ParagraphEditing::Rule::verse);
        });
}

TEST(ParagraphEditingTest, LineBreak)
{
    // A break asked for right after a break becomes a paragraph gap, while on an empty last line
    // below a gap the gap shrinks to one break.
    expectCases(
        {
            {"inside a prose line", "ab|cd", "ab\\\n|cd"},
            {"start of a paragraph's second line", "abc\n|def", "abc\\\n|def"},
            {"again right after a break", "abc\\\n|def", "abc\n\n|def"},
            {"on a heading line", "# Ti|tle", "# Ti\n\n|tle"},
            {"blank line after a blank line", "abc\n\n|", "abc\\\n|"},
            {"start of a paragraph after a blank line", "abc\n\n|def", "abc\n\n\n\n|def"},
            {"on a list line", "- it|em", "<nil>"},
        },
        [](const QString &text, TextRange selection) { return ParagraphEditing::lineBreak(text, selection); });
}

TEST(ParagraphEditingTest, BackspaceAndForwardDelete)
{
    // Backspace joins at a line start that follows a paragraph gap or a marked break, and takes
    // the marker along with the endings. A plain single ending gets no edit.
    expectCases(
        {
            {"joins paragraphs", "abc\n\n|def", "abc|def"},
            {"removes a break marker", "abc\\\n|def", "abc|def"},
            {"single ending without marker", "abc\n|def", "<nil>"},
            {"list item after a blank line", "abc\n\n|- item", "<nil>"},
            {"blank line above text", "abc\n\n|\ndef", "<nil>"},
            {"selection", "a[b]c", "<nil>"},
            {"start of text", "|abc", "<nil>"},
            {"inside fenced code", "```\na\n\n|b\n```", "<nil>"},
        },
        [](const QString &text, TextRange selection) { return ParagraphEditing::backspace(text, selection); });
    // Mirrors backspace, reading forward from the caret. In "abc\n\n|\n\ndef" the two endings
    // after the caret go and the two before it stay, so the gap survives.
    expectCases(
        {
            {"joins paragraphs", "abc|\n\ndef", "abc|def"},
            {"right before a break marker", "abc|\\\ndef", "abc|def"},
            {"single ending without marker", "abc|\ndef", "<nil>"},
            {"in the middle of a line", "a|bc\n\ndef", "<nil>"},
            {"before a list item", "abc|\n\n- x", "<nil>"},
            {"collapses extra blank lines", "abc\n\n|\n\ndef", "abc\n\n|def"},
            {"at the end", "abc|", "<nil>"},
        },
        [](const QString &text, TextRange selection) { return ParagraphEditing::deleteForward(text, selection); });
}

// The editor hands the rules a restart point of its styling's parts (a top-level block's line
// after a blank line, one part before the caret's own), where no fence is open, so that they read
// the lines from there rather than from the top: everywhere in a note with front matter, fences
// holding blank lines and fence marks, display math holding a blank line and lists, every rule
// answers as when it reads from the top.
TEST(ParagraphEditingTest, RulesReadingFromARestartPointAnswerAsFromTheTop)
{
    const QString text = QStringLiteral(
        "---\ntitle: x\n---\n\nIntro *para*.\n\n```\ncode\n\nmore code\n```\n\nAfter the fence.\n\n$$\na = b\n\nc = d\n$$\n\n"
        "Below the math.\n\n~~~~\n```\n\nstill code\n~~~~\n\nLast words\\\nand a break.\n\n- a list\n\n  ```\n  listed\n\n  code\n  ```\n\n"
        "> quoted\n\nEnd.\n\n\n\nAfter blank lines.\n");
    IncrementalRestyle restyle;
    restyle.learn(text, TovelMarkdown::parse(text));
    const QList<qsizetype> points = restyle.restartPoints();
    // With few points nearly every caret would restart at the top, and the comparisons below would
    // prove little.
    ASSERT_GT(points.size(), 10);
    for (qsizetype at = 0; at <= text.size(); ++at) {
        const TextRange caret(at, 0);
        // upper_bound needs ascending points and counts those at or before the caret, so the
        // caret's own part is at own - 1. With own at 3 the reading starts from points.at(1); in
        // the first part max keeps the index at 0.
        const qsizetype own = std::upper_bound(points.cbegin(), points.cend(), at) - points.cbegin();
        const qsizetype fresh = points.at(std::max<qsizetype>(0, own - 2));
        const std::string where = QStringLiteral("at %1 from %2").arg(at).arg(fresh).toStdString();
        EXPECT_EQ(ParagraphEditing::returnKey(text, caret, ParagraphEditing::Rule::prose, fresh), ParagraphEditing::returnKey(text, caret)) << where;
        EXPECT_EQ(ParagraphEditing::returnKey(text, caret, ParagraphEditing::Rule::verse, fresh),
                  ParagraphEditing::returnKey(text, caret, ParagraphEditing::Rule::verse)) << where;
        EXPECT_EQ(ParagraphEditing::lineBreak(text, caret, fresh), ParagraphEditing::lineBreak(text, caret)) << where;
        EXPECT_EQ(ParagraphEditing::backspace(text, caret, fresh), ParagraphEditing::backspace(text, caret)) << where;
        EXPECT_EQ(ParagraphEditing::deleteForward(text, caret, fresh), ParagraphEditing::deleteForward(text, caret)) << where;
        // Tried from each point up to the caret, not just the nearby one, since the answer mustn't
        // depend on the choice.
        for (qsizetype i = 0; i < own; ++i)
            EXPECT_EQ(ParagraphEditing::writesParagraphs(at, text, points.at(i)), ParagraphEditing::writesParagraphs(at, text)) << where;
    }
}

TEST(ParagraphEditingTest, PastedParagraphs)
{
    // Single endings become blank lines, written as LF, and the endings that close the paste
    // shrink to one. No value comes back when there is nothing to separate or a line isn't prose.
    EXPECT_EQ(ParagraphEditing::paragraphs("one\ntwo\nthree"), QString("one\n\ntwo\n\nthree"));
    EXPECT_EQ(ParagraphEditing::paragraphs("one\r\ntwo\r\n"), QString("one\n\ntwo\n"));
    EXPECT_EQ(ParagraphEditing::paragraphs("one\rtwo\n\n"), QString("one\n\ntwo\n"));
    EXPECT_FALSE(ParagraphEditing::paragraphs("single line"));
    EXPECT_FALSE(ParagraphEditing::paragraphs("one\n\ntwo"));
    EXPECT_FALSE(ParagraphEditing::paragraphs("one\n- item"));
    EXPECT_FALSE(ParagraphEditing::paragraphs("\n\n"));
}
