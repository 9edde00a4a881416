/*
 * Checks the steps that every Mermaid source passes before a parser sees it: splitting into lines,
 * cleaning away comments and front matter, and choosing a diagram kind from the first word of the
 * header. The helpers of Mermaid are tested one by one, and Mermaid::scene is run on whole sources
 * to show that the chosen builder is reached. A missing scene means that the kind is unknown or
 * that there is nothing to draw.
 */
#include "MermaidTestSupport.h"

#include "Shared/MermaidReading/Mermaid.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Uses the shared test style, so scenes built by different tests can be compared.
std::optional<MermaidScene> scene(const QString &source)
{
    return Mermaid::scene(source, MermaidTestSupport::style());
}

TEST(MermaidDispatch, HeadersReachTheFlowchartParserOnlyThroughTheirKindWord)
{
    // The kind word has to match as a whole, in any case: "graph;" is refused for its semicolon
    // although its body is fine. "graph TD" is a known kind but has no nodes, so it gives no scene
    // either.
    const struct {
        const char *source;
        bool drawn;
    } cases[] = {
        {"flowchart TD\nA-->B", true},
        {"Flowchart TD\nA-->B", true},
        {"graph: LR\nA-->B", true},
        {"FLOWCHART-ELK\nA-->B", true},
        {"graph;\nA-->B", false},
        {"barChart\nA-->B", false},
        {"graph\tLR\nA-->B", true},
        {"graph TD", false},
        {"GitGraph\ncommit", true},
        {"gitGraph:\ncommit", true},
        {"MINDMAP\n  root", true},
        {"Gantt\nA : 2024-01-01, 1d", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(scene(QString::fromUtf8(c.source)).has_value(), c.drawn) << c.source;
}

TEST(MermaidDispatch, KindWordIsTheLowerCasedFirstWordWithoutOneColon)
{
    // Exactly one trailing colon is removed, so "graph::" becomes "graph:", which names no kind.
    // An empty header gives an empty word.
    const struct {
        const char *header;
        const char *word;
    } cases[] = {
        {"stateDiagram-v2", "statediagram-v2"}, {"classDiagram-v2 x", "classdiagram-v2"}, {"erDiagram", "erdiagram"},
        {"sequenceDiagram", "sequencediagram"}, {"gitGraph", "gitgraph"},           {"GITGRAPH:", "gitgraph"},
        {"graph::", "graph:"},                 {"  graph   LR", "graph"},            {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Mermaid::kindWord(QString::fromUtf8(c.header)), QString::fromUtf8(c.word)) << c.header;
}

TEST(MermaidDispatch, CleaningDropsCommentsFrontMatterAndLeadingBlanks)
{
    // The header is trimmed on both sides, while later lines keep their indentation with a tab
    // turned into four spaces. Blank lines are dropped before the header only; the one after
    // "A-->B" stays.
    const auto cleaned = Mermaid::cleanedLines(
        QStringLiteral("%%{init: {}}%%\n\n  \t\n---\ntitle: x\n---\n%% note\n\t graph LR \nA-->B\n\n  %% inside\n\tC"));
    ASSERT_TRUE(cleaned);
    EXPECT_EQ(*cleaned, (QStringList{QStringLiteral("graph LR"), QStringLiteral("A-->B"), QString(), QStringLiteral("    C")}));

    // Front matter without its closing line stays, and its opening line becomes the header.
    const auto open = Mermaid::cleanedLines(QStringLiteral("---\ntitle: x\ngraph LR\nA-->B"));
    ASSERT_TRUE(open);
    EXPECT_EQ(open->first(), QStringLiteral("---"));
    EXPECT_FALSE(scene(QStringLiteral("---\ntitle: x\ngraph LR\nA-->B")));
    EXPECT_TRUE(scene(QStringLiteral("---\ntitle: x\n---\ngraph LR\nA-->B")));

    // When cleaning leaves no line there is no list at all, so a caller may rely on a first line
    // being present.
    for (const char *empty : {"", "\n  \n\t", "%% only a comment", "---\ntitle: x\n---\n"})
        EXPECT_FALSE(Mermaid::cleanedLines(QString::fromUtf8(empty))) << empty;

    // Comments and directives anywhere change nothing.
    EXPECT_EQ(scene(QStringLiteral("%%{init: {'theme': 'dark'}}%%\n%% a\ngraph LR\n%% b\nA-->B\n%%{x}%%")),
              scene(QStringLiteral("graph LR\nA-->B")));
}

TEST(MermaidDispatch, LinesBreakOnceAtEveryKindOfLineEnd)
{
    // A carriage return followed by a line feed counts as one break, not two. The second check
    // shows that empty lines, including the one after a final break, are kept.
    EXPECT_EQ(Mermaid::lines(QStringLiteral("a\r\nb\rc\nd") + QChar(0x2028) + u'e' + QChar(0x2029) + u'f' + QChar(0x85) + u'g'),
              (QStringList{"a", "b", "c", "d", "e", "f", "g"}));
    EXPECT_EQ(Mermaid::lines(QStringLiteral("a\r\n\r\nb\n")), (QStringList{"a", "", "b", ""}));
}

TEST(MermaidDispatch, AcceptsAtMostFiveThousandCleanedLines)
{
    // The header counts too, so 4999 lines follow it to reach 5000. The repeated A is always the
    // same node, which keeps the layout small.
    QStringList lines{QStringLiteral("graph TD")};
    while (lines.size() < 5000)
        lines.append(QStringLiteral("A"));
    // Comment lines do not count.
    lines.insert(1, QStringLiteral("%% not counted"));
    EXPECT_TRUE(scene(lines.join(u'\n')));
    // Now 5001 lines remain after cleaning, and the source is refused.
    lines.append(QStringLiteral("A"));
    EXPECT_FALSE(scene(lines.join(u'\n')));
}

TEST(MermaidDispatch, KindNamesTheFirstWordAsWritten)
{
    // Unlike kindWord this keeps case and colon, as the word is meant to be shown. Without a
    // usable header, as with empty input or front matter that never closes, it falls back to
    // "diagram".
    const struct {
        const char *source;
        const char *kind;
    } cases[] = {
        {"barChart\nx", "barChart"},
        {"%% c\n\n  gitGraph: \ncommit", "gitGraph:"},
        {"---\ntitle: x\n---\nGraph LR", "Graph"},
        {"---\ntitle: x\ngraph LR", "diagram"},
        {"", "diagram"},
        {" \n\t\n", "diagram"},
        {"%%{init}%%\n  pie  title x", "pie"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Mermaid::kind(QString::fromUtf8(c.source)), QString::fromUtf8(c.kind)) << c.source;
}

TEST(MermaidDispatch, IsMermaidTakesTheInfoStringsFirstWord)
{
    // Only the first word counts, in any case and after leading blanks; it has to match in full,
    // so "mermaidjs" is not taken.
    for (const char *yes : {"mermaid", " Mermaid ", "mermaid theme=dark", "\tMERMAID\t"})
        EXPECT_TRUE(Mermaid::isMermaid(QString::fromUtf8(yes))) << yes;
    for (const char *no : {"mermaidjs", "", "  ", "js mermaid"})
        EXPECT_FALSE(Mermaid::isMermaid(QString::fromUtf8(no))) << no;
}

TEST(MermaidDispatch, SceneDependsOnTheFontSizeNotTheColours)
{
    const QString source = QStringLiteral("graph LR\nA[Start] -- go --> B{Choice}\nB --> C((End))");
    MermaidStyle other = MermaidTestSupport::style();
    other.ink = QColor(200, 10, 10);
    other.page = QColor(10, 10, 10);
    other.accent = QColor(1, 2, 3);
    const auto first = Mermaid::scene(source, MermaidTestSupport::style());
    ASSERT_TRUE(first);
    // Equal scenes under different colours mean that a scene may be kept when the colours change.
    // The font size changes the measured text and with it the layout, so it needs a new scene.
    EXPECT_EQ(first, Mermaid::scene(source, other));
    other.fontSize = 20;
    EXPECT_NE(first, Mermaid::scene(source, other));
}

} // namespace

TEST(MermaidDispatch, ChartKindsReachTheirBuilders)
{
    // Each pair has the same kind of header. The first source holds one drawable item, the second
    // only a line that yields none, such as a slice of 0 or a score that is no number, and must
    // give no scene.
    const struct {
        const char *drawn;
        const char *empty;
    } cases[] = {
        {"sequenceDiagram\nA->>B: hi", "sequenceDiagram\nA->>B"},
        {"pie\n\"A\": 1", "pie\n\"A\": 0"},
        {"timeline\nSpring : Sowing", "timeline\n: Sowing"},
        {"Journey\nWater: 5: Ann", "journey\nWater: five"},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(Mermaid::scene(QString::fromUtf8(c.drawn), MermaidTestSupport::style())) << c.drawn;
        EXPECT_FALSE(Mermaid::scene(QString::fromUtf8(c.empty), MermaidTestSupport::style())) << c.empty;
    }
}
