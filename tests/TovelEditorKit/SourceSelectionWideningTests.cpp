#include "TovelEditorKit/SourceSelectionWidening.h"

#include <QList>
#include <gtest/gtest.h>

namespace {

using SourceSelectionWidening::Window;

struct Document {
    const char *name;
    QString text;
    bool parsesInPart; // whether some selection is answered from a parse of part of the text
};

// Documents whose constructs meet block edges, run over blank lines, or change how text elsewhere
// reads. Marks sit inside fences, code and HTML so that a wrong block boundary shows as a
// different widening.
QList<Document> documents()
{
    QList<Document> documents{
        {"lists, quotes and inlines",
         QStringLiteral("Intro with **bold words** and a [link\nthat spans](https://example.com) two lines.\n\n"
                        "- first item\n- second item with *emphasis*\n\n- loose item after a blank\n\n"
                        "1. one\n2. two\n\n   continued *inside* two\n\n"
                        "Plain paragraph.\n\n> quote *line*\n> more quote\n\n> [!note] Title\n> callout **body**\n\n"
                        "Para ==marked== text ==styled=={.red} end.\n\nTerm\n: definition *text*\n\n"
                        "# Heading one\n\nSetext heading\n==============\n\n"
                        "Last words with [[Wiki Link|shown]] and #tag.\n"),
         true},
        {"fences over blank lines",
         QStringLiteral("Before the fence.\n\n```js\ncode *line*\n\nstill **code**\n\n```\n\nAfter the *fence*.\n\n"
                        "~~~\ntilde *code*\n\n````\nnot a closer\n\n~~~\n\nBetween **here**.\n\n"
                        "````md\n```\n*inner*\n```\n\ntext in *four*\n````\n\nNot ``` a fence.\n\n"
                        "``` a `b`\n\nInline *code* above.\n\n~~~~\n\nfirst *inside*\n\nsecond *inside*\n\n~~~~\n\n"
                        "Tail paragraph.\n\n```\nunclosed *fence*\n\nLooks like *prose*.\n"),
         true},
        {"tables, indented code and HTML",
         QStringLiteral("| a | *b* |\n|---|---|\n| 1 | **2** |\n\nText after *table*.\n\n    indented *code*\n\n"
                        "    more *indented* code\n\nText after code.\n\n<div>\nhtml *block*\n</div>\n\n"
                        "*emphasis across\nlines* ends here.\n\n***\n\n- [ ] task *one*\n- [x] task two\n\nFinal *words*.\n"),
         true},
        {"nested and lazy lists",
         QStringLiteral("- a *one*\nlazy *line*\n\n- b\n\n  - nested *deep*\n\n    deep *para*\n\nout *here*\n\n"
                        "* star\n\n+ plus *item*\n\n10) ten\n\nafter **all**\n"),
         true},
        {"carriage returns",
         QStringLiteral("Para *one*\r\n\r\n- item *a*\r\n\r\nPara **two**\r\n  \r\nPara *three*\r\n\r\nEnd.\r\n"), true},
        {"footnotes",
         QStringLiteral("Text with a note[^1] and *more*.\n\n[^1]: The *note*\n\n    continued *here*.\n\nAfter *it*.\n\nEnd.\n"),
         false},
        {"reference links",
         QStringLiteral("A [*ref*] here.\n\nOther *text*.\n\n[ref]: https://example.com\n\nLast *line*.\n"), false},
        {"HTML comment over blank lines",
         QStringLiteral("<!--\n\nNot *emphasis* here.\n\nStill a *comment*.\n\n-->\n\nEnd *there*.\n"), false},
        {"fence in a list",
         QStringLiteral("- item\n\n  ```\n  *code*\n\n  more\n  ```\n\nEnd *there*.\n"), false},
        {"indented fence at the top level",
         QStringLiteral("  ```\n\nin *code*\n\n```\n\nafter *it*\n"), false},
        {"fence lines in an HTML block", QStringLiteral("<div>\n```\n</div>\n\nText *a*.\n\n```\n"), false},
    };
    // Plain blocks around each, so that a selection has blocks to leave out on both sides.
    for (Document &document : documents)
        document.text = QStringLiteral("Pad *a*.\n\nPad **b**.\n\n") + document.text + QStringLiteral("\nPad *c*.\n\nPad **d**.\n");
    return documents;
}

} // namespace

// Every selection of every document, at every start and several lengths, widens as over the whole
// parse; where the part parse is certain it is used.
TEST(SourceSelectionWideningTest, APartParseWidensAsTheWholeParse)
{
    const qsizetype lengths[] = {1, 2, 3, 5, 8, 13, 21, 40, 90};
    for (const Document &document : documents()) {
        const QString &text = document.text;
        int differences = 0;
        int partParses = 0;
        for (qsizetype start = 0; start < text.size(); ++start) {
            for (const qsizetype length : lengths) {
                const TextRange selection(start, length);
                if (selection.end() > text.size())
                    break;
                const TextRange whole = SourceSelectionWidening::widenedByWholeParse(text, selection);
                const TextRange part = SourceSelectionWidening::widened(text, selection);
                if (const std::optional<Window> window = SourceSelectionWidening::window(text, selection)) {
                    ++partParses;
                    EXPECT_TRUE(window->parsed.contains(window->core) && window->core.contains(selection))
                        << document.name << " " << testing::PrintToString(selection);
                }
                if (part != whole && ++differences <= 5)
                    ADD_FAILURE() << document.name << ": " << testing::PrintToString(selection) << " widens to "
                                  << testing::PrintToString(part) << ", over the whole parse to " << testing::PrintToString(whole);
            }
        }
        EXPECT_EQ(differences, 0) << document.name;
        EXPECT_EQ(partParses > 0, document.parsesInPart) << document.name;
    }
}

// The parse covers the blocks holding the selection and one more on each side.
TEST(SourceSelectionWideningTest, TheWindowIsTheEnclosingBlocksWithOneBlockOfMargin)
{
    const QString text = QStringLiteral("Aa\n\nBb\n\nCc *dd*\nee\n\nFf\n\nGg\n");
    const qsizetype c = text.indexOf(u'C');
    const qsizetype f = text.indexOf(u'F');
    const qsizetype g = text.indexOf(u'G');
    const qsizetype b = text.indexOf(u'B');
    EXPECT_EQ(SourceSelectionWidening::window(text, {c + 4, 2}), (Window{TextRange::fromBounds(b, g), TextRange::fromBounds(c, f)}));
    // A selection reaching into the blank line ends its core at the next block.
    EXPECT_EQ(SourceSelectionWidening::window(text, {c, f - c}), (Window{TextRange::fromBounds(b, g), TextRange::fromBounds(c, f)}));
    // Near the start the margin is what there is; the whole text is parsed as a whole.
    EXPECT_EQ(SourceSelectionWidening::window(text, {0, 1}), (Window{TextRange::fromBounds(0, c), TextRange::fromBounds(0, b)}));
    EXPECT_EQ(SourceSelectionWidening::window(text, {0, text.size()}), std::nullopt);
    EXPECT_EQ(SourceSelectionWidening::widened(text, {c + 4, 2}), TextRange(c + 3, 4));
}
