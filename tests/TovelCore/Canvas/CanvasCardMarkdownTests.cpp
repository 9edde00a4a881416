/*
 * Checks how card text in markdown is turned into lines, styled and linked runs, plain text, a
 * title with its rest, and a short preview. Most tests walk a table of sources with the exact
 * result expected, so whole runs are compared: text, style and link together. The last tests take
 * the links back through the function that decides which may be followed, where note links and
 * http or https addresses pass.
 */
#include "TovelCore/Canvas/CanvasCardMarkdown.h"

#include <gtest/gtest.h>

namespace {

namespace Card = CanvasCardMarkdown;
using CardRun = Card::Run;

QString q(const char *text) { return QString::fromUtf8(text); }

// These three build expected runs. A run without a link holds nullopt, which differs from one with
// an empty link.
CardRun plainRun(const char *text) { return CardRun{q(text), 0, std::nullopt}; }
CardRun styled(const char *text, int intents) { return CardRun{q(text), intents, std::nullopt}; }
CardRun linked(const char *text, const char *url, int intents = 0) { return CardRun{q(text), intents, q(url)}; }

// A wrong line count is reported without stopping, and value(0) gives a default line for an empty
// list, so the remaining rows of a table still run.
Card::Line onlyLine(const char *text)
{
    const QList<Card::Line> lines = Card::lines(q(text));
    EXPECT_EQ(lines.size(), 1) << text;
    return lines.value(0);
}

} // namespace

// Readable runs in failure messages.
namespace CanvasCardMarkdown {
// GoogleTest finds this by argument-dependent lookup, so it has to be in the namespace of Run; in
// the unnamed namespace above it would not be used.
void PrintTo(const Run &run, std::ostream *os)
{
    *os << '"' << run.text.toStdString() << "\" intents " << run.intents;
    if (run.link)
        *os << " link " << run.link->toStdString();
}
} // namespace CanvasCardMarkdown

TEST(CanvasCardMarkdownLines, LineKindsReplaceTheirMarks)
{
    // A heading takes one to six hashes followed by a space or the end of the line: "#Plan", a tab
    // after the hash and seven hashes stay as text. In "* [X] Send" just the bullet is replaced
    // and the brackets remain. Tags are shown as typed while entities are decoded.
    struct Case {
        const char *source;
        const char *shown;
        bool heading;
    } cases[] = {
        {"## Plan", "Plan", true},
        {"#Plan", "#Plan", false},
        {"####### Plan", "####### Plan", false},
        {"#\tPlan", "#\tPlan", false},
        {"  # Plan  ", "Plan", true},
        {"###", "", true},
        {"- [x] Send", "\u2611 Send", false},
        {"- [ ] Send", "\u2610 Send", false},
        {"* [X] Send", "\u2022 [X] Send", false},
        {"+ milk", "\u2022 milk", false},
        {"    - nested", "    \u2022 nested", false},
        {"> quoted", "quoted", false},
        {">quoted", ">quoted", false},
        {"1. first", "1. first", false},
        {"  leading spaces", "  leading spaces", false},
        {"---", "---", false},
        {"[a]: b", "[a]: b", false},
        {"    indented code", "    indented code", false},
        {"```", "```", false},
        {"<div>", "<div>", false},
        {"a <b>bold</b> &amp; &copy;", "a <b>bold</b> & \u00a9", false},
        {"", "", false},
    };
    for (const Case &item : cases) {
        const Card::Line line = onlyLine(item.source);
        EXPECT_EQ(line.text(), q(item.shown)) << item.source;
        EXPECT_EQ(line.heading, item.heading) << item.source;
    }
    EXPECT_EQ(Card::lines(QString()).size(), 1);
    // The line after the last break counts even when empty: "a", "", "b" and "" make 4.
    EXPECT_EQ(Card::lines(q("a\n\nb\n")).size(), 4);
}

TEST(CanvasCardMarkdownLines, InlineMarksBecomeStyledAndLinkedRuns)
{
    // A wiki link shows the part after the bar and targets the name before "#" or "^", so
    // "[[Roadmap#Q3|plan]]" shows "plan" and leads to Roadmap. It ends at the first "]]", which
    // leaves a "]" behind in the row with "[draft]". Embeds show their inner text and get no link.
    struct Case {
        const char *source;
        QList<CardRun> runs;
    } cases[] = {
        {"*a*", {styled("a", Card::emphasized)}},
        {"_a_ b", {styled("a", Card::emphasized), plainRun(" b")}},
        {"x **b** y", {plainRun("x "), styled("b", Card::stronglyEmphasized), plainRun(" y")}},
        {"`c`", {styled("c", Card::code)}},
        {"~~d~~", {styled("d", Card::strikethrough)}},
        {"***e***", {styled("e", Card::emphasized | Card::stronglyEmphasized)}},
        {"[[Roadmap#Q3|plan]]", {linked("plan", "tovel-note:Roadmap")}},
        {"[[Roadmap^abc]]", {linked("Roadmap", "tovel-note:Roadmap")}},
        {"[[ My Plan ]]", {linked("My Plan", "tovel-note:My%20Plan")}},
        {"[[#Q3]]", {linked("Q3", "tovel-note:Q3")}},
        {"[[Roadmap|see [draft]]]", {linked("see [draft", "tovel-note:Roadmap"), plainRun("]")}},
        {"[[Roadmap|a [b]]", {linked("a [b", "tovel-note:Roadmap")}},
        {"![[diagram.png]]", {plainRun("diagram.png")}},
        {"![[Plan#Goals|x]]", {plainRun("Plan#Goals|x")}},
        {"![chart](c.png)", {plainRun("chart")}},
        {"==key==", {plainRun("key")}},
        {"[site](https://example.org) **[b](https://b.org)**",
         {linked("site", "https://example.org"), plainRun(" "), linked("b", "https://b.org", Card::stronglyEmphasized)}},
        {"\\*not\\*", {plainRun("*not*")}},
    };
    for (const Case &item : cases)
        EXPECT_EQ(onlyLine(item.source).runs, item.runs) << item.source;
}

TEST(CanvasCardMarkdownLines, NoteNamesArePercentEncodedExceptLettersMarksAndDigits)
{
    const Card::Line line = onlyLine("[[Café 東京 №2/x]]");
    ASSERT_EQ(line.runs.size(), 1);
    EXPECT_EQ(line.runs[0].text, q("Café 東京 №2/x"));
    // é, the two ideographs and the 2 stay as they are. The space, the slash and №, which is a
    // symbol, are encoded, the last as its three UTF-8 bytes. The name must survive the way back
    // through QUrl.
    EXPECT_EQ(line.runs[0].link, q("tovel-note:Café%20東京%20%E2%84%962%2Fx"));
    const auto back = Card::link(QUrl(*line.runs[0].link));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, Card::Link::note(q("Café 東京 №2/x")));
}

TEST(CanvasCardMarkdownLines, BareWebAddressesLinkToThemselvesUnlessAlreadyLinked)
{
    // A closing full stop or unmatched bracket is left out of the address, while the balanced
    // "(b)" stays in. Where an address sits inside a link's text, the link's own target wins.
    struct Case {
        const char *source;
        QList<CardRun> runs;
    } cases[] = {
        {"See https://example.org/a.", {plainRun("See "), linked("https://example.org/a", "https://example.org/a"), plainRun(".")}},
        {"(http://x.org/p), then", {plainRun("("), linked("http://x.org/p", "http://x.org/p"), plainRun("), then")}},
        {"http://en.org/wiki/A_(b)", {linked("http://en.org/wiki/A_(b)", "http://en.org/wiki/A_(b)")}},
        {"**HTTPS://X.ORG** now", {linked("HTTPS://X.ORG", "HTTPS://X.ORG", Card::stronglyEmphasized), plainRun(" now")}},
        {"mail ana@example.org", {plainRun("mail ana@example.org")}},
        {"www.example.org and ftp://x.org", {plainRun("www.example.org and ftp://x.org")}},
        {"https://", {plainRun("https://")}},
        {"[see https://a.org](https://b.org)", {linked("see https://a.org", "https://b.org")}},
        {"<https://a.org>", {linked("https://a.org", "https://a.org")}},
    };
    for (const Case &item : cases)
        EXPECT_EQ(onlyLine(item.source).runs, item.runs) << item.source;
}

TEST(CanvasCardMarkdownText, PlainAndAttributedJoinTheLines)
{
    const QString text = q("## *Plan*\n- [ ] call [[Ana]]\n> note `x`");
    EXPECT_EQ(Card::plain(text), q("Plan\n\u2610 call Ana\nnote x"));
    // The heading adds strong to the emphasis already on "Plan". Neighbouring plain text is joined
    // across the line break into one run, so the break and the checkbox share a run.
    const QList<CardRun> expected = {
        styled("Plan", Card::emphasized | Card::stronglyEmphasized),
        plainRun("\n\u2610 call "),
        linked("Ana", "tovel-note:Ana"),
        plainRun("\nnote "),
        styled("x", Card::code),
    };
    EXPECT_EQ(Card::attributed(text), expected);
    EXPECT_EQ(Card::attributed(q("# a\n# b")), (QList<CardRun>{styled("a", 2), plainRun("\n"), styled("b", 2)}));
    EXPECT_EQ(Card::plain(q("a\r\n# b\r")), q("a\r\nb\r"));
}

TEST(CanvasCardMarkdownText, SplitTakesTheFirstLineAsTitle)
{
    // The title loses its marks, including the hashes of "###Title", which has no space after them
    // and would not be a heading in lines(). The rest is trimmed at its ends and keeps its inner
    // break.
    struct Case {
        const char *text;
        const char *title;
        const char *rest;
    } cases[] = {
        {"# Title\n\n  Body  \n", "Title", "Body"},
        {"", "", ""},
        {"###Title", "Title", ""},
        {"**Bold** [[Note]]\nline 1\nline 2", "Bold Note", "line 1\nline 2"},
    };
    for (const Case &item : cases) {
        const auto [title, rest] = Card::split(q(item.text));
        EXPECT_EQ(title, q(item.title)) << item.text;
        EXPECT_EQ(rest, q(item.rest)) << item.text;
    }
}

TEST(CanvasCardMarkdownText, PreviewSkipsBlankLinesAndARepeatedTitle)
{
    // The title is matched without regard to case or accents, and dropped only ahead of the first
    // line shown; the second "# My Note" stays. Zero or a negative maxLines sets no limit. An
    // image without a description leaves a blank line, which is skipped.
    struct Case {
        const char *title;
        const char *body;
        int maxLines;
        const char *preview;
    } cases[] = {
        {"my note", "# My Note\n\nFirst *line*\n# My Note\nthird", 6, "First line\nMy Note\nthird"},
        {"Cafe", "  ## Café  \r\nnext", 6, "next"},
        {"x", "a\nb\nc\nd", 2, "a\nb"},
        {"x", "a\u2028b\u0085c\rd\u000Be", 0, "a\nb\nc\nd\ne"},
        {"x", "a\nb\nc", -1, "a\nb\nc"},
        {"x", "\t \n![](x.png)\nz", 6, "z"},
        {"x", "", 6, ""},
    };
    for (const Case &item : cases)
        EXPECT_EQ(Card::preview(q(item.title), q(item.body), item.maxLines), q(item.preview)) << item.body;
}

TEST(CanvasCardMarkdownText, PreviewReadsOnlyTheFirst2400Characters)
{
    EXPECT_EQ(Card::preview(q("t"), QString(2400, u'\n') + q("late"), 6), QString());
    // The 2399 breaks leave room for one character, the "l" of "late".
    EXPECT_EQ(Card::preview(q("t"), QString(2399, u'\n') + q("late"), 6), q("l"));
    // Characters are what a reader sees: a letter with two combining marks is one.
    QString combined;
    for (int index = 0; index < 2400; ++index)
        combined += q("e\u0301\u0323");
    const QString shown = Card::preview(q("t"), combined + q("TAIL"), 6);
    // Each letter with its two marks takes three UTF-16 units, so 2400 characters make 7200 units
    // and the tail is cut off.
    EXPECT_EQ(shown.size(), 7200);
    EXPECT_FALSE(shown.contains(q("T")));
}

TEST(CanvasCardMarkdownLinks, OnlyNoteAndWebLinksAreFollowed)
{
    EXPECT_EQ(Card::link(QUrl(q("tovel-note:Road%20map"))), Card::Link::note(q("Road map")));
    EXPECT_EQ(Card::link(QUrl(q("tovel-note:%C3%A9t%C3%A9%20%E6%9D%B1"))), Card::Link::note(q("été 東")));
    // The byte FF is not valid UTF-8, so the name is kept in its encoded form.
    EXPECT_EQ(Card::link(QUrl(q("tovel-note:%FF"))), Card::Link::note(q("%FF")));
    const QUrl upper(q("HTTPS://Example.org/A"));
    EXPECT_EQ(Card::link(upper), Card::Link::web(upper));
    EXPECT_EQ(Card::link(QUrl(q("http://x.org"))), Card::Link::web(QUrl(q("http://x.org"))));
    for (const char *url : {"file:///etc/passwd", "mailto:a@b.org", "javascript:alert(1)", "tovel://open?path=a",
                            "ftp://x.org", "no-scheme", ""})
        EXPECT_FALSE(Card::link(QUrl(q(url)))) << url;
}

TEST(CanvasCardMarkdownLinks, CardTextCannotProduceOtherSchemes)
{
    for (const char *source : {"[x](file:///etc/passwd)", "[x](javascript:alert(1))", "[x](tovel://open)", "<file:///a>"}) {
        for (const CardRun &run : onlyLine(source).runs) {
            // A source that yields no link at all passes too; a link that is there must be
            // refused.
            if (run.link) {
                EXPECT_FALSE(Card::link(QUrl(*run.link))) << source;
            }
        }
    }
}
