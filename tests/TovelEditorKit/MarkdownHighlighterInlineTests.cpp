/*
 * Runs short Markdown strings through the highlighter and checks the attributes that inline
 * constructs end up with: which characters are hidden, and which fonts, colours, underlines and
 * links the rest carry. A test builds a Highlighted from a source string and, where options
 * matter, a TestHighlightHost whose adjust callback edits the Options; it then finds a character
 * with at() and reads the attributes there. Hidden marks stay in the text, so positions count the
 * source characters with the marks included, while visible() gives what is left once they are
 * hidden. Tables of cases stream a case's text, name or flags into the failure message.
 */
#include "HighlightFixture.h"

#include "Shared/Themes/SystemColors.h"

#include <gtest/gtest.h>

using namespace MarkdownHighlighter;

TEST(MarkdownHighlighterInlines, MarksAreHiddenAroundStyledText)
{
    // The source and what remains of it once the hidden characters are left out.
    struct Case {
        const char *text;
        const char *visible;
    };
    // With double backticks as the fence, the single backtick inside is content and stays. A #Part
    // is hidden with the brackets when a note name stands before it, so [[Note#Part]] shows Note,
    // but [[#Intro]] has no name and shows Intro. A bare [[#]] keeps its hash, so something is
    // left to see. A tag's hash belongs to its text and stays too.
    const Case cases[] = {
        {"a *b* c", "a b c"},
        {"a **b** c", "a b c"},
        {"a ~~b~~ c", "a b c"},
        {"a `x` c", "a x c"},
        {"a ``b`c`` d", "a b`c d"},
        {"a ==b== c", "a b c"},
        {"a [t](http://u.example) c", "a t c"},
        {"a [[Note]] c", "a Note c"},
        {"a [[Note#Part|shown]] c", "a shown c"},
        {"a [[Note#Part]] c", "a Note c"},
        {"a [[Note|shown]] c", "a shown c"},
        {"![[Note]]", "Note"},
        {"a [[#Intro]] c", "a Intro c"},
        {"a ![[#Intro]] c", "a Intro c"},
        {"a [[#Intro|shown]] c", "a shown c"},
        {"a [[#]] c", "a # c"},
        {"a #tag c", "a #tag c"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Highlighted(QString::fromUtf8(c.text)).visible(), QString::fromUtf8(c.visible)) << c.text;
        // The same text again with live preview off, where no character may be hidden, so a new
        // case is checked in both modes.
        TestHighlightHost off;
        off.livePreview = false;
        EXPECT_FALSE(Highlighted(QString::fromUtf8(c.text), off).anyHidden()) << c.text;
    }
}

TEST(MarkdownHighlighterInlines, EmphasisStrongAndStrikethrough)
{
    const Highlighted note(QStringLiteral("*i* **b** ~~s~~ ***bi***"));
    EXPECT_TRUE(note.font(note.at("i")).isItalic());
    // The text holds two letters b, at 6 inside ** and at 19 inside ***. The one at 19 is italic,
    // so the check two lines down needs at() to find the first.
    EXPECT_EQ(note.font(note.at("b")).weight(), QFont::DemiBold);
    EXPECT_FALSE(note.font(note.at("b")).isItalic());
    EXPECT_EQ(note.value(TextAttribute::strikethroughStyle, note.at("s")).number(), 1);
    EXPECT_EQ(note.foreground(note.at("s")), SystemColors::secondaryLabel());
    // The pair "bi" first occurs at 19, because the b at 6 is followed by an asterisk.
    EXPECT_TRUE(note.font(note.at("bi")).isItalic());
    EXPECT_EQ(note.font(note.at("bi")).weight(), QFont::DemiBold);
}

TEST(MarkdownHighlighterInlines, CodeSpans)
{
    const Highlighted note(QStringLiteral("a `x` b"));
    const Color pill = SystemColors::quaternaryLabel().withAlpha(0.25);
    // In "a `x` b" the backticks are at 2 and 4 and the x at 3. Font and pill cover the backticks
    // as well, though these are hidden; the space at 5 is the first character past the pill.
    for (qsizetype i = 2; i <= 4; ++i) {
        EXPECT_EQ(note.font(i).family(), SystemFonts::family(FontDesign::monospaced)) << i;
        EXPECT_EQ(note.value(EditorAttribute::tovelInlineBackground, i).color(), pill) << i;
    }
    EXPECT_FALSE(note.has(EditorAttribute::tovelInlineBackground, 5));
    EXPECT_TRUE(note.hidden(2));
    EXPECT_FALSE(note.hidden(3));
    EXPECT_TRUE(note.hidden(4));
}

TEST(MarkdownHighlighterInlines, Highlights)
{
    const Color red(QColor(255, 0, 0));
    // The two flags decide which lookup returns a look for the name red. With both false the name
    // is unknown to either.
    struct Case {
        const char *name;
        bool highlightKnowsRed;
        bool styleKnowsRed;
        const char *visible;
    };
    // When neither lookup knows the name, the == marks still hide but {.red} stays on show as
    // plain text. Once one of them knows it, the suffix hides with the marks.
    const Case cases[] = {
        {"plain", false, false, "x a y"},
        {"named highlight", true, false, "x a y"},
        {"named text style", false, true, "x a y"},
        {"unknown name", false, false, "x a{.red} y"},
    };
    for (const Case &c : cases) {
        // The case's name also picks the source: "plain" is the one without the {.red} suffix, so
        // renaming it changes what is tested. QByteArray makes this a comparison of the
        // characters, where two char pointers would compare addresses.
        const bool named = QByteArray(c.name) != "plain";
        TestHighlightHost host;
        // The callbacks hold c and red by reference, so the options built here must not be used
        // after this pass of the loop.
        host.adjust = [&](Options &options) {
            options.namedHighlight = [&](const QString &name) -> std::optional<NamedHighlightLook> {
                if (c.highlightKnowsRed && name == QStringLiteral("red"))
                    return NamedHighlightLook{red, UnderlineStyle::thick};
                return std::nullopt;
            };
            options.namedTextStyle = [&](const QString &name) -> std::optional<NamedTextStyleLook> {
                if (c.styleKnowsRed && name == QStringLiteral("red"))
                    return NamedTextStyleLook{Font(QStringLiteral("DejaVu Serif"), 22), 1.5, red};
                return std::nullopt;
            };
        };
        const Highlighted note(QString::fromUtf8(named ? "x ==a=={.red} y" : "x ==a== y"), host);
        const qsizetype a = note.at("a");
        EXPECT_EQ(note.visible(), QString::fromUtf8(c.visible)) << c.name;
        // An optional, so that a missing background can be told apart from a wrong colour.
        const std::optional<Color> pill = note.value(EditorAttribute::tovelInlineBackground, a).color();
        // A named text style takes the place of the highlight: its family, kerning and colour
        // apply and there is no pill at all.
        if (c.styleKnowsRed) {
            EXPECT_FALSE(pill) << c.name;
            EXPECT_EQ(note.font(a).family(), QStringLiteral("DejaVu Serif"));
            EXPECT_EQ(note.value(TextAttribute::kern, a).number(), 1.5);
            EXPECT_EQ(note.foreground(a), red);
        } else if (c.highlightKnowsRed) {
            // A named highlight keeps the pill, in its own colour at 0.22 alpha, and adds its
            // underline in the full colour.
            EXPECT_EQ(pill, red.withAlpha(0.22)) << c.name;
            EXPECT_EQ(note.underline(a), UnderlineStyle::thick);
            EXPECT_EQ(note.value(TextAttribute::underlineColor, a).color(), red);
        } else {
            // Both the plain and the unknown case fall back to the accent colour, and the pill
            // starts on the opening == and not on the letter after it.
            EXPECT_EQ(pill, SystemColors::controlAccent().withAlpha(0.22)) << c.name;
            EXPECT_TRUE(note.has(EditorAttribute::tovelInlineBackground, note.at("==")));
        }
    }
}

TEST(MarkdownHighlighterInlines, MarkdownLinks)
{
    const Highlighted note(QStringLiteral("see [text](http://u.example/p) now"));
    const qsizetype text = note.at("text");
    EXPECT_EQ(note.foreground(text), SystemColors::link());
    EXPECT_EQ(note.value(TextAttribute::link, text).url(), QUrl(QStringLiteral("http://u.example/p")));
    EXPECT_FALSE(note.has(TextAttribute::link, note.at("now")));

    // A destination the host makes no URL of keeps its colour and has no link.
    TestHighlightHost host;
    host.adjust = [](Options &options) { options.link = [](const QString &) { return std::optional<QUrl>(); }; };
    const Highlighted unlinked(QStringLiteral("[text](nowhere)"), host);
    // Index 1 is the first letter after the opening bracket.
    EXPECT_EQ(unlinked.foreground(1), SystemColors::link());
    EXPECT_FALSE(unlinked.has(TextAttribute::link, 1));
}

TEST(MarkdownHighlighterInlines, WikilinkAddressesAndShownText)
{
    struct Case {
        const char *text;
        const char *visible;
        const char *address; // null: none
    };
    // The address holds the note's name alone: neither #Part nor the shown text goes into it. It
    // is percent-encoded as UTF-8, so a space gives %20 and the emoji its four bytes,
    // %F0%9F%98%80. The e and the combining accent U+0301 stay two characters and give e%CC%81;
    // composing them into one letter would give %C3%A9 and another address.
    const Case cases[] = {
        {"[[Note]]", "Note", "tovel://note/Note"},
        {"[[My Note#Part]]", "My Note", "tovel://note/My%20Note"},
        {"[[Note|shown]]", "shown", "tovel://note/Note"},
        {"![[Note]]", "Note", "tovel://note/Note"},
        {"[[A😀b|shown]]", "shown", "tovel://note/A%F0%9F%98%80b"},
        {"[[Cafe\u0301|shown]]", "shown", "tovel://note/Cafe%CC%81"},
    };
    for (const Case &c : cases) {
        const Highlighted note(QString::fromUtf8(c.text));
        EXPECT_EQ(note.visible(), QString::fromUtf8(c.visible)) << c.text;
        const qsizetype shown = note.at(QString::fromUtf8(c.visible));
        EXPECT_EQ(note.foreground(shown), SystemColors::controlAccent()) << c.text;
        // Strict mode keeps QUrl from repairing a mistyped expected address, which the default
        // tolerant mode would try to do.
        EXPECT_EQ(note.value(TextAttribute::link, shown).url(), QUrl(QString::fromUtf8(c.address), QUrl::StrictMode)) << c.text;
    }
}

TEST(MarkdownHighlighterInlines, WikilinkMarks)
{
    const Color accent = SystemColors::controlAccent();
    const int dotted = UnderlineStyle::single | UnderlineStyle::patternDot;
    struct Case {
        bool marks;
        bool solid;
        bool resolved;
        Color foreground;
        int underline;
        bool wavy;
    };
    // With marks on, the text keeps the accent colour and the underline tells the state: dotted
    // for a resolved note, thick when solidLinkMarks is set, and single plus the wavy key for an
    // unresolved one. With marks off, a resolved note has no underline, and an unresolved one
    // takes the secondary label colour with dots.
    const Case cases[] = {
        {true, false, true, accent, dotted, false},
        {true, true, true, accent, UnderlineStyle::single | UnderlineStyle::thick, false},
        {true, false, false, accent, UnderlineStyle::single, true},
        {false, false, true, accent, 0, false},
        {false, false, false, SystemColors::secondaryLabel(), dotted, false},
    };
    for (const Case &c : cases) {
        TestHighlightHost host;
        host.adjust = [&](Options &options) {
            options.wikiLinkMarks = c.marks;
            options.solidLinkMarks = c.solid;
            options.wikiIsResolved = [&](const QString &) { return c.resolved; };
        };
        const Highlighted note(QStringLiteral("[[Note]]"), host);
        // Index 2 is the N of Note, just after the two opening brackets.
        EXPECT_EQ(note.foreground(2), c.foreground) << c.marks << c.solid << c.resolved;
        EXPECT_EQ(note.underline(2), c.underline) << c.marks << c.solid << c.resolved;
        EXPECT_EQ(note.has(wavyUnderlineKey, 2), c.wavy) << c.marks << c.solid << c.resolved;
    }

    // A target the resolver rejects gets a dotted accent underline under its inner text only.
    TestHighlightHost host;
    host.adjust = [](Options &options) { options.wikilinkResolves = [](const QString &target) { return target != "Gone"; }; };
    const Highlighted gone(QStringLiteral("[[Gone]] [[Here]]"), host);
    EXPECT_EQ(gone.underline(gone.at("Gone")), dotted);
    EXPECT_EQ(gone.value(TextAttribute::underlineColor, gone.at("Gone")).color(), accent);
    // Index 0 is an opening bracket, so the underline must not spread from the inner text to the
    // marks. Here passes the resolver and gets none.
    EXPECT_EQ(gone.underline(0), 0);
    EXPECT_EQ(gone.underline(gone.at("Here")), 0);
}

TEST(MarkdownHighlighterInlines, Tags)
{
    const Highlighted note(QStringLiteral("a #project/plan b"));
    const qsizetype tag = note.at("#project");
    EXPECT_EQ(note.foreground(tag), SystemColors::controlAccent());
    // Five characters in is still inside the tag, so the colour covers more than the hash.
    EXPECT_EQ(note.foreground(tag + 5), SystemColors::controlAccent());
    // The slash of a nested tag stays a path separator in the address, and the hash is left out.
    EXPECT_EQ(note.value(TextAttribute::link, tag + 1).url(), QUrl(QStringLiteral("tovel://tag/project/plan")));
    // The tag runs from 2 to 14; the space at 15 ends it and has the body colour again.
    EXPECT_EQ(note.foreground(note.at(" b")), SystemColors::label());

    TestHighlightHost unsafe;
    unsafe.adjust = [](Options &options) { options.linkAttributesAreSafe = false; };
    // A tag, a wikilink and a Markdown link in one text, scanned character by character: with
    // linkAttributesAreSafe off, none of the three may set a link attribute.
    const Highlighted plain(QStringLiteral("a #tag and [[Note]] and [t](http://x.example)"), unsafe);
    for (qsizetype i = 0; i < plain.text().size(); ++i)
        EXPECT_FALSE(plain.has(TextAttribute::link, i)) << i;
}

TEST(MarkdownHighlighterInlines, HardBreakBackslashes)
{
    struct Case {
        const char *text;
        const char *visible;
    };
    // A backslash hides when a line feed follows it, even before a blank line or at the end of the
    // note. It stays when the text ends right after it, when the next line is a heading, and when
    // there are two, since the first then escapes the second.
    const Case cases[] = {
        {"one\\\ntwo\n", "one\ntwo\n"},
        {"one\\\\\ntwo\n", "one\\\\\ntwo\n"},
        {"one\\\n\nnext\n", "one\n\nnext\n"},
        {"one\\\n", "one\n"},
        {"one\\\n# Heading\n", "one\\\nHeading\n"},
        {"one\\", "one\\"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Highlighted(QString::fromUtf8(c.text)).visible(), QString::fromUtf8(c.visible)) << c.text;
}
