/*
 * Checks the attributes the highlighter leaves on block-level Markdown: headings, code, tables,
 * quotes, lists, rules, definitions and underline tags. Most tests restyle a short note through
 * TestHighlightHost and read fonts, colours and hidden marks by character index. Changes to the
 * host select the case, such as live preview off, a caret position or block typography off. Hidden
 * marks stay in the text and keep their colours, so a test can look at what is visible and at how
 * the marks are styled separately.
 */
#include "HighlightFixture.h"

#include "Shared/Themes/SystemColors.h"
#include "TovelCore/Markdown/TovelMarkdown.h"

#include <gtest/gtest.h>

using namespace MarkdownHighlighter;

TEST(MarkdownHighlighterBlocks, AtxHeading)
{
    // The paragraph before the heading gives its spacing before something to stand against; the
    // heading tests below start the same way.
    const Highlighted note(QStringLiteral("Intro\n\n## Title\n"));
    const qsizetype hashes = note.at("##");
    EXPECT_EQ(note.visible(), QStringLiteral("Intro\n\nTitle\n"));
    EXPECT_EQ(note.foreground(hashes), SystemColors::tertiaryLabel());
    EXPECT_EQ(note.foreground(hashes + 1), SystemColors::tertiaryLabel());
    const Font title = note.font(note.at("Title"));
    EXPECT_DOUBLE_EQ(title.pointSize(), HeadingStyle::scaledSize(2, 15));
    EXPECT_EQ(title.weight(), QFont::DemiBold);
    const ParagraphStyle paragraph = note.paragraph(note.at("Title"));
    EXPECT_EQ(paragraph.paragraphSpacingBefore, 14);
    EXPECT_EQ(paragraph.paragraphSpacing, 6);
    EXPECT_EQ(paragraph.lineSpacing, 6);

    TestHighlightHost off;
    // With live preview off the marks stay visible, but keep the dimmed colour. Index 3 is the T
    // of Title, the first character after "## ".
    off.livePreview = false;
    const Highlighted plain(QStringLiteral("## Title\n"), off);
    EXPECT_FALSE(plain.anyHidden());
    EXPECT_EQ(plain.foreground(0), SystemColors::tertiaryLabel());
    EXPECT_EQ(plain.foreground(1), SystemColors::tertiaryLabel());
    EXPECT_EQ(plain.foreground(3), SystemColors::label());
}

TEST(MarkdownHighlighterBlocks, EmptyHeadingLines)
{
    struct Case {
        const char *text;
        const char *visible;
        const char *placeholder; // on the line's last character, or null
    };
    // White space after the hashes is what makes an empty heading: its marks are hidden and a
    // placeholder names the level. Bare hashes stay visible without one, with or without a line
    // break after them.
    const Case cases[] = {
        {"Intro\n\n## \n", "Intro\n\n\n", "Heading 2"},
        {"Intro\n\n###\t \n", "Intro\n\n\n", "Heading 3"},
        {"Intro\n\n##\n", "Intro\n\n##\n", nullptr},
        {"##", "##", nullptr},
    };
    for (const Case &c : cases) {
        const Highlighted note(QString::fromUtf8(c.text));
        EXPECT_EQ(note.visible(), QString::fromUtf8(c.visible)) << c.text;
        // Index of the last character before a final line break. "Intro\n\n## \n" is 11 long, so
        // this gives 9, the space after the hashes.
        const qsizetype last = note.text().endsWith(u'\n') ? note.text().size() - 2 : note.text().size() - 1;
        EXPECT_EQ(note.value(EditorAttribute::tovelEmptyBlockPlaceholder, last).string(),
                  c.placeholder ? std::optional<QString>(QString::fromUtf8(c.placeholder)) : std::nullopt)
            << c.text;
        // The anchor comes and goes with the placeholder, on the same character.
        EXPECT_EQ(note.has(EditorAttribute::tovelEmptyBlockAnchor, last), c.placeholder != nullptr) << c.text;
    }
}

TEST(MarkdownHighlighterBlocks, SetextHeadings)
{
    const QString text = QStringLiteral("Intro\n\nTitle\n===\nAfter\n");
    const qsizetype underline = text.indexOf("===");
    struct Case {
        std::optional<qsizetype> caret;
        bool deferred;
    };
    // The underline starts at 13 and its line break is at 16. A caret at either place is still on
    // that line and defers the heading; "After" starts at 17, which is already off it. No caret
    // defers nothing.
    for (const Case &c : {Case{underline + 3, true}, Case{underline, true}, Case{text.indexOf("After"), false}, Case{std::nullopt, false}}) {
        // Declared inside the loop, so a deferral reported for one case cannot pass for the next.
        std::optional<TextRange> told;
        TestHighlightHost host;
        host.caret = c.caret;
        host.adjust = [&](Options &options) { options.onSetextDeferral = [&](TextRange range) { told = range; }; };
        const Highlighted note(text, host);
        const qsizetype title = note.at("Title");
        if (c.deferred) {
            // The reported range is the three signs and their line break, hence the length of 4.
            EXPECT_EQ(told, std::optional<TextRange>(TextRange{underline, 4}));
            // While deferred, the title stays body text and the underline stays in view.
            EXPECT_FALSE(note.anyHidden());
            EXPECT_DOUBLE_EQ(note.font(title).pointSize(), 15);
        } else {
            EXPECT_FALSE(told);
            EXPECT_EQ(note.visible(), QStringLiteral("Intro\n\nTitle\n\nAfter\n"));
            EXPECT_DOUBLE_EQ(note.font(title).pointSize(), HeadingStyle::scaledSize(1, 15));
            // The anchor sits on the last underline character, where the hidden line has no
            // visible one left to carry it.
            EXPECT_TRUE(note.has(EditorAttribute::tovelEmptyBlockAnchor, underline + 2));
            // The hidden underline keeps body metrics.
            EXPECT_DOUBLE_EQ(note.font(underline).pointSize(), 15);
            EXPECT_EQ(note.paragraph(underline), ParagraphStyle());
        }
    }
    // Trailing spaces after the underline are part of the hidden contents.
    const Highlighted spaced(QStringLiteral("Title\n---  \nAfter\n"));
    EXPECT_EQ(spaced.visible(), QStringLiteral("Title\n\nAfter\n"));
    EXPECT_DOUBLE_EQ(spaced.font(0).pointSize(), HeadingStyle::scaledSize(2, 15));
}

TEST(MarkdownHighlighterBlocks, StandardHeadingStyleTakesItsLastEntryForDeepLevels)
{
    TestHighlightHost host;
    host.adjust = [](Options &options) { options.heading = HeadingStyle::standard(); };
    const Highlighted note(QStringLiteral("Intro\n\n##### Deep\n"), host);
    // Level 5 has no entry of its own, so it takes the last size, 16, and the last spacing before,
    // 10.
    EXPECT_DOUBLE_EQ(note.font(note.at("Deep")).pointSize(), 16);
    EXPECT_EQ(note.paragraph(note.at("Deep")).paragraphSpacingBefore, 10);

    // Replaces the earlier adjustment as a whole, so the standard heading style is no longer set
    // by this host.
    host.adjust = [](Options &options) { options.followsBodyFamily = true; };
    host.bodyFont = Font(QStringLiteral("DejaVu Serif"), 16);
    const Highlighted follows(QStringLiteral("Intro\n\n# Top\n"), host);
    // 28 is also what HeadingStyle::proportional gives level 1 for a body of 16: 16 * 26 / 15 is
    // 27.7, rounded up.
    EXPECT_DOUBLE_EQ(follows.font(follows.at("Top")).pointSize(), 28);
    EXPECT_EQ(follows.font(follows.at("Top")).family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(follows.paragraph(follows.at("Top")).lineSpacing, 3);
}

TEST(MarkdownHighlighterBlocks, FencedCode)
{
    // The highlighter alone: the fences are block typography's to hide.
    TestHighlightHost alone;
    alone.blockTypography = false;
    const Highlighted known(QStringLiteral("```python\ndef f():\n    return \"s\"\n```\n"), alone);
    // Read at index 0, on the opening fence: the background covers the fence as well as the code.
    const Color background = known.value(EditorAttribute::tovelBlockBackground, 0).color().value_or(Color());
    EXPECT_EQ(background, SystemColors::quaternaryLabel().withAlpha(0.18));
    EXPECT_EQ(known.foreground(known.at("def")), SystemColors::systemPurple());
    EXPECT_EQ(known.foreground(known.at("return")), SystemColors::systemPurple());
    // One past the quote, so that the letter inside the string is tested.
    EXPECT_EQ(known.foreground(known.at("\"s\"") + 1), SystemColors::systemGreen());
    EXPECT_EQ(known.font(known.at("def")).family(), SystemFonts::family(FontDesign::monospaced));
    EXPECT_DOUBLE_EQ(known.font(known.at("def")).pointSize(), 13);
    EXPECT_FALSE(known.anyHidden());

    // An unknown language still gets the monospaced font and the background, but no token colours:
    // keyword and string keep the label colour.
    const Highlighted unknown(QStringLiteral("```nolang\ndef \"s\"\n```\n"));
    EXPECT_EQ(unknown.foreground(unknown.at("def")), SystemColors::label());
    EXPECT_EQ(unknown.foreground(unknown.at("\"s\"") + 1), SystemColors::label());
    EXPECT_EQ(unknown.font(unknown.at("def")).family(), SystemFonts::family(FontDesign::monospaced));
    EXPECT_TRUE(unknown.has(EditorAttribute::tovelBlockBackground, unknown.at("def")));
}

TEST(MarkdownHighlighterBlocks, CodeAndTablesTakeOffBookSetting)
{
    // A justified, hyphenated paragraph style (as block typography may leave) is set as typed.
    const QString text = QStringLiteral("```\ncode\n```\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\nProse\n");
    TextStorage storage(text);
    ParagraphStyle book;
    book.alignment = TextAlignment::justified;
    book.hyphenationFactor = 0.5;
    // The style covers the whole text beforehand, so code and table have something to reset and
    // the prose something to keep.
    storage.addAttribute(TextAttribute::paragraphStyle, book, {0, text.size()});
    const Options options = TestHighlightHost().options();
    // Calls the highlighter directly instead of restyling through the host, so it works on the
    // style just set. The text parsed must be the text in the storage, since the parsed positions
    // are used as indexes into it.
    MarkdownHighlighter::apply(TovelMarkdown::parse(text), storage, text, options);
    for (const char *line : {"code", "| 1"}) {
        const ParagraphStyle style = *storage.attribute(TextAttribute::paragraphStyle, text.indexOf(QString::fromUtf8(line))).paragraphStyle();
        EXPECT_EQ(style.alignment, TextAlignment::natural) << line;
        EXPECT_EQ(style.hyphenationFactor, 0) << line;
    }
    // Prose keeps the style it came with, justification and hyphenation included.
    EXPECT_EQ(storage.attribute(TextAttribute::paragraphStyle, text.indexOf("Prose")).paragraphStyle(), book);
}

TEST(MarkdownHighlighterBlocks, TableWithLivePreviewOffStaysMonospacedSource)
{
    TestHighlightHost host;
    host.livePreview = false;
    // A width limit is set, so the missing table attributes below come from live preview being off
    // and not from a missing limit.
    host.adjust = [](Options &options) { options.tableWidthLimit = 600; };
    const Highlighted note(QStringLiteral("| a | b |\n|---|---|\n| 1 | 2 |\n"), host);
    EXPECT_FALSE(note.anyHidden());
    // One character each from the header, the last row and the delimiter line.
    for (const qsizetype i : {qsizetype(0), note.at("1"), note.at("---")})
        EXPECT_EQ(note.font(i).family(), SystemFonts::family(FontDesign::monospaced));
    EXPECT_FALSE(note.has(EditorAttribute::tovelTableRow, 0));
    EXPECT_FALSE(note.has(EditorAttribute::tovelTableHeaderRule, 0));
}

TEST(MarkdownHighlighterBlocks, QuotesAndCallouts)
{
    const Highlighted quote(QStringLiteral("> one\n> two\n"));
    EXPECT_TRUE(quote.has(EditorAttribute::tovelQuoteBlock, quote.at("two")));
    EXPECT_EQ(quote.foreground(quote.at("two")), SystemColors::secondaryLabel());
    // The quote sign and the space after it are both dimmed as the mark; the quoted text has the
    // stronger secondary colour.
    EXPECT_EQ(quote.foreground(quote.at("> two")), SystemColors::tertiaryLabel());
    EXPECT_EQ(quote.foreground(quote.at("> two") + 1), SystemColors::tertiaryLabel());

    const Highlighted callout(QStringLiteral("> [!note]+ Title\n> body\n"));
    const qsizetype marker = callout.at("[!note]+");
    EXPECT_EQ(callout.value(EditorAttribute::tovelCalloutKind, 0).string(), QStringLiteral("note"));
    EXPECT_EQ(callout.foreground(0), SystemColors::tertiaryLabel());
    // "[!note]+" is 8 long. The fold sign at its end is styled with the marker, while the title
    // after it goes back to normal weight.
    for (qsizetype i = marker; i < marker + 8; ++i) {
        EXPECT_EQ(callout.foreground(i), SystemColors::controlAccent()) << i;
        EXPECT_EQ(callout.font(i).weight(), QFont::DemiBold) << i;
    }
    EXPECT_EQ(callout.foreground(callout.at("Title")), SystemColors::secondaryLabel());
    EXPECT_EQ(callout.font(callout.at("Title")).weight(), QFont::Normal);
    EXPECT_EQ(callout.foreground(callout.at("body")), SystemColors::secondaryLabel());
}

TEST(MarkdownHighlighterBlocks, ListsAndTasks)
{
    const Highlighted checked(QStringLiteral("- [x] done\n"));
    EXPECT_EQ(checked.value(EditorAttribute::tovelTaskChecked, checked.at("done")).boolean(), true);
    EXPECT_EQ(checked.foreground(checked.at("done")), SystemColors::secondaryLabel());
    const qsizetype box = checked.at("[x]");
    // The 3 characters of the box have their own look, smaller than the body at 13 against 15, and
    // do not take the secondary colour of the finished text.
    for (qsizetype i = box; i < box + 3; ++i) {
        EXPECT_EQ(checked.foreground(i), SystemColors::controlAccent());
        EXPECT_EQ(checked.font(i).family(), SystemFonts::family(FontDesign::monospaced));
        EXPECT_DOUBLE_EQ(checked.font(i).pointSize(), 13);
        EXPECT_EQ(checked.font(i).weight(), QFont::Medium);
    }

    const Highlighted open(QStringLiteral("- [ ] todo\n"));
    EXPECT_EQ(open.value(EditorAttribute::tovelTaskChecked, open.at("todo")).boolean(), false);
    EXPECT_EQ(open.foreground(open.at("todo")), SystemColors::label());

    const Highlighted plain(QStringLiteral("- item\n"));
    EXPECT_TRUE(plain.has(EditorAttribute::tovelListItem, plain.at("item")));
    // A plain item has no checked attribute at all, which keeps it apart from an open task, where
    // the attribute is there and false.
    EXPECT_FALSE(plain.has(EditorAttribute::tovelTaskChecked, plain.at("item")));

    // Behind a number the brackets are ordinary text: same colour as the words after them, and the
    // body size of 15.
    const Highlighted ordered(QStringLiteral("1. [x] done\n"));
    EXPECT_EQ(ordered.foreground(ordered.at("[x]")), ordered.foreground(ordered.at("done")));
    EXPECT_DOUBLE_EQ(ordered.font(ordered.at("[x]")).pointSize(), 15);
}

TEST(MarkdownHighlighterBlocks, ThematicBreaksAndDefinitions)
{
    const Highlighted rule(QStringLiteral("Above\n\n---\n\nBelow\n"));
    const qsizetype dashes = rule.at("---");
    EXPECT_EQ(rule.visible(), QStringLiteral("Above\n\n\n\nBelow\n"));
    // The rule's colour sits on the last of the three dashes alone, together with the anchor. The
    // dashes themselves are hidden, so the line shows as empty.
    EXPECT_EQ(rule.value(EditorAttribute::tovelThematicRule, dashes + 2).color(), SystemColors::tertiaryLabel());
    EXPECT_TRUE(rule.has(EditorAttribute::tovelEmptyBlockAnchor, dashes + 2));
    EXPECT_FALSE(rule.has(EditorAttribute::tovelThematicRule, dashes + 1));

    TestHighlightHost alone; // the description's marker is block typography's to hide
    alone.blockTypography = false;
    const Highlighted definition(QStringLiteral("Term\n: the meaning\n"), alone);
    EXPECT_EQ(definition.font(0).weight(), QFont::DemiBold);
    const qsizetype colon = definition.at(":");
    EXPECT_TRUE(definition.has(EditorAttribute::tovelDefinitionDescription, definition.at("meaning")));
    EXPECT_EQ(definition.foreground(colon), SystemColors::tertiaryLabel());
    // Two past the colon is the first letter of the description; the colon before it is dimmed as
    // a mark.
    EXPECT_EQ(definition.foreground(colon + 2), SystemColors::label());
    EXPECT_FALSE(definition.anyHidden());
}

TEST(MarkdownHighlighterBlocks, QueryBlocks)
{
    const Highlighted query(QStringLiteral("```tovel\nTABLE \"x\"\n```\n"));
    const qsizetype body = query.at("TABLE");
    EXPECT_EQ(query.font(body).family(), SystemFonts::family(FontDesign::monospaced));
    // The same background as for fenced code, though the contents are a query.
    EXPECT_EQ(query.value(EditorAttribute::tovelBlockBackground, body).color(), SystemColors::quaternaryLabel().withAlpha(0.18));
    // No token colours in a query.
    EXPECT_EQ(query.foreground(query.at("\"x\"") + 1), SystemColors::label());
}

TEST(MarkdownHighlighterBlocks, UnderlineTagsBetweenSiblings)
{
    struct Case {
        const char *text;
        const char *underlined;
        const char *plain;
    };
    // The second case has no closing tag: the underline then runs to the end of the text, through
    // the emphasis inside it. The text before the tag stays plain.
    const Case cases[] = {
        {"<u>a</u> b", "a", " b"},
        {"x <u>a *b* c", "a *b* c", "x "},
    };
    for (const Case &c : cases) {
        const Highlighted note(QString::fromUtf8(c.text));
        const qsizetype start = note.at(QString::fromUtf8(c.underlined));
        // strlen counts bytes, which match the text's indexes because the needles are plain ASCII.
        for (qsizetype i = start; i < start + qsizetype(strlen(c.underlined)); ++i)
            EXPECT_EQ(note.underline(i), UnderlineStyle::single) << c.text << " at " << i;
        const qsizetype plain = note.at(QString::fromUtf8(c.plain));
        for (qsizetype i = plain; i < plain + qsizetype(strlen(c.plain)); ++i)
            EXPECT_EQ(note.underline(i), 0) << c.text << " at " << i;
        EXPECT_FALSE(note.visible().contains(QStringLiteral("<u>"))) << c.text;
        EXPECT_FALSE(note.visible().contains(QStringLiteral("</u>"))) << c.text;
    }
}
