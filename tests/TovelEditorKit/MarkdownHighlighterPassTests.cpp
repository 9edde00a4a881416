/*
 * Checks rules that belong to a highlighting pass as a whole: what live preview switches off, that
 * ranges are cut to the text, that hiding never empties a node, and how fonts are chosen. Several
 * tests go through Highlighted with an adjusted TestHighlightHost. The clamping test calls apply
 * on a TextStorage itself, because it needs syntax trees that do not match the text, and two font
 * tests use design and Style directly. The last test joins both ends, from the host's body font to
 * the font of a word in the note.
 */
#include "HighlightFixture.h"

#include "Shared/Themes/SystemColors.h"
#include "TovelCore/Markdown/TovelMarkdown.h"

#include <gtest/gtest.h>

using namespace MarkdownHighlighter;

namespace {

// Returns the host by value, so a test can go on to set its own adjust callback on it.
TestHighlightHost livePreviewOff()
{
    TestHighlightHost host;
    host.livePreview = false;
    return host;
}

} // namespace

TEST(MarkdownHighlighterPass, LivePreviewOffHidesNothingYetStyles)
{
    // Counts requests for pictures. The callbacks return a null picture, so what matters is
    // whether they are called at all.
    int pictures = 0;
    TestHighlightHost host = livePreviewOff();
    host.adjust = [&](Options &options) {
        options.diagramImage = [&](const QString &) { ++pictures; return PicturePointer(); };
        options.embedImage = [&](const QString &) { ++pictures; return PicturePointer(); };
        options.mathImage = [&](const QString &, bool) { ++pictures; return PicturePointer(); };
    };
    const Highlighted note(QStringLiteral("## Title\n\nSome **bold** and `code` and [[Note]] ^anchor\n\n---\n\n"
                                          "```mermaid\ngraph TD\n```\n\n![[Other]]\n"),
                           host);
    EXPECT_FALSE(note.anyHidden()) << note.visible().toStdString();
    // The note holds a mermaid block and an embed, and with live preview off neither may even ask
    // for its picture.
    EXPECT_EQ(pictures, 0);
    // Index 0 is the first hash of the heading: it stays visible but is dimmed.
    EXPECT_EQ(note.foreground(0), SystemColors::tertiaryLabel());
    EXPECT_EQ(note.font(note.at("Title")).weight(), QFont::DemiBold);
    EXPECT_EQ(note.font(note.at("bold")).weight(), QFont::DemiBold);
    EXPECT_EQ(note.foreground(note.at("Note")), SystemColors::controlAccent());
    // Reads the third hyphen of the thematic break, which stays ordinary text when live preview is
    // off.
    EXPECT_FALSE(note.has(EditorAttribute::tovelThematicRule, note.at("---") + 2));
}

TEST(MarkdownHighlighterPass, BlockAnchors)
{
    // The anchor text includes the spaces before the caret, which have to hide along with it or
    // they would trail at the line's end.
    struct Case {
        const char *text;
        const char *anchor;
        bool hidden;
    };
    // The last case has nothing but the anchor in its paragraph, so it is dimmed but stays
    // visible.
    const Case cases[] = {
        {"A paragraph ^name\n", " ^name", true},
        {"First\nline two ^name-2\nafter\n", " ^name-2", true},
        {"  ^name\n", "  ^name", false},
    };
    for (const Case &c : cases) {
        const Highlighted note(QString::fromUtf8(c.text));
        const qsizetype start = note.at(QString::fromUtf8(c.anchor));
        // Stops here if the anchor is not found, since the checks below use start as an index.
        ASSERT_GE(start, 0);
        const qsizetype caret = note.at(QStringLiteral("^"));
        EXPECT_EQ(note.foreground(caret), SystemColors::tertiaryLabel()) << c.text;
        EXPECT_EQ(note.hidden(caret), c.hidden) << c.text;
        EXPECT_EQ(note.hidden(start), c.hidden) << c.text;
        // In the first case start is 11 and the h at 10 must stay visible. In the last one start
        // is 0, so this asks about index -1, which has to count as not hidden.
        EXPECT_FALSE(note.hidden(start - 1)) << c.text;
    }
}

TEST(MarkdownHighlighterPass, RangesAreClampedToTheSource)
{
    const QString text = QStringLiteral("**bold**");
    TextStorage storage(text);
    Options options = TestHighlightHost().options();
    // A tree parsed from a longer text: every range runs past the end of this one.
    const MarkdownNode longer = TovelMarkdown::parse(QStringLiteral("**bold** and much more text after it"));
    // The text has 8 characters. Location 4 with length 100 is cut to 4 up to 8, location 50 lies
    // wholly outside, and location -3 with length 5 ends before 2, which leaves indexes 0 and 1.
    MarkdownNode node(MarkdownNode::Kind(MarkdownNode::Type::strong), {}, {4, 100});
    MarkdownNode outside(MarkdownNode::Kind(MarkdownNode::Type::emphasis), {}, {50, 5});
    MarkdownNode negative(MarkdownNode::Kind(MarkdownNode::Type::strikethrough), {}, {-3, 5});
    const MarkdownNode root(MarkdownNode::Kind(MarkdownNode::Type::document), {}, {0, 200}, {node, outside, negative});
    storage.beginEditing();
    MarkdownHighlighter::apply(longer, storage, text, options);
    MarkdownHighlighter::apply(root, storage, text, options);
    storage.endEditing();
    // Highlighting sets attributes and must leave the characters alone.
    EXPECT_EQ(storage.length(), text.size());
    EXPECT_EQ(storage.attribute(TextAttribute::font, 7).font()->weight(), QFont::DemiBold);
    // Index 2 is the first one past the cut strikethrough range. The tree parsed from the longer
    // text has no strikethrough, so the one found at index 1 can come from the hand-made tree
    // alone.
    EXPECT_FALSE(storage.attribute(TextAttribute::strikethroughStyle, 2).isValid());
    EXPECT_TRUE(storage.attribute(TextAttribute::strikethroughStyle, 1).isValid());
}

TEST(MarkdownHighlighterPass, HideNeverTakesAWholeNode)
{
    // Marks that would be all of a node's text stay: a lone pair of hashes is a heading whose run
    // of hashes is the whole node, and a lone tag is the whole paragraph.
    for (const char *text : {"##", "<u>", "a\n\n</u>"})
        EXPECT_EQ(Highlighted(QString::fromUtf8(text)).visible(), QString::fromUtf8(text)) << text;
    // A tag beside text hides.
    EXPECT_EQ(Highlighted(QStringLiteral("<u>a")).visible(), QStringLiteral("a"));
}

TEST(MarkdownHighlighterPass, DesignFollowsTheFamilyName)
{
    const QList<std::pair<QString, FontDesign>> cases{
        {QStringLiteral("DejaVu Serif"), FontDesign::serif},
        {QStringLiteral("Noto Serif Display"), FontDesign::serif},
        {QStringLiteral("DejaVu Sans"), FontDesign::standard},
        // A serif face whose name does not say so.
        {QStringLiteral("Georgia"), FontDesign::standard},
    };
    for (const auto &[family, expected] : cases) {
        Font font(family, 15);
        // The font goes out to a QFont and back, so the design has to be worked out from the
        // family name that the QFont carries.
        QFont qfont = font.qfont();
        EXPECT_EQ(design(Font(qfont)), expected) << family.toStdString();
    }
}

TEST(MarkdownHighlighterPass, StyleFonts)
{
    Style mono;
    mono.mono = true;
    mono.size = 15;
    const Font monoFont = mono.font();
    // Monospaced text is set smaller than the style asks: a size of 15 comes out as 13.
    EXPECT_DOUBLE_EQ(monoFont.pointSize(), 13);
    EXPECT_EQ(monoFont.family(), SystemFonts::family(FontDesign::monospaced));

    Style serif;
    serif.design = FontDesign::serif;
    serif.italic = true;
    serif.weight = QFont::DemiBold;
    // With neither a face nor a family set, the design picks the system font, and there the
    // semibold weight stays as it is.
    EXPECT_EQ(serif.font().family(), SystemFonts::family(FontDesign::serif));
    EXPECT_TRUE(serif.font().isItalic());
    EXPECT_EQ(serif.font().weight(), QFont::DemiBold);

    // A face or a family wins over the system font; semibold becomes bold there.
    Style faced;
    faced.size = 20;
    faced.weight = QFont::DemiBold;
    faced.face = Font(QStringLiteral("DejaVu Serif"), 12);
    EXPECT_EQ(faced.font().family(), QStringLiteral("DejaVu Serif"));
    // The size comes from the style, so the 12 points of the face itself are ignored.
    EXPECT_DOUBLE_EQ(faced.font().pointSize(), 20);
    EXPECT_EQ(faced.font().weight(), QFont::Bold);
    // The copy keeps size 20 and the semibold weight. Dropping the face leaves the family as the
    // source of the font's name.
    Style family = faced;
    family.face.reset();
    family.family = Font(QStringLiteral("DejaVu Sans Mono"), 12);
    family.italic = true;
    EXPECT_EQ(family.font().family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_TRUE(family.font().isItalic());
}

TEST(MarkdownHighlighterPass, RootStyleFollowsTheBodyFont)
{
    TestHighlightHost host;
    host.bodyFont = Font(QStringLiteral("DejaVu Serif"), 17);
    const Highlighted serif(QStringLiteral("Some *words*"), host);
    // Without typesetInBodyFace the body font lends its design and size but not its face: DejaVu
    // Serif at 17 gives the system serif at 17.
    EXPECT_EQ(serif.font(serif.at("words")).family(), SystemFonts::family(FontDesign::serif));
    EXPECT_DOUBLE_EQ(serif.font(serif.at("words")).pointSize(), 17);

    // With typesetInBodyFace on, the body font's own family is used, and strong text comes out
    // bold, as in the faced style above.
    host.adjust = [](Options &options) { options.typesetInBodyFace = true; };
    host.bodyFont = Font(QStringLiteral("DejaVu Sans Mono"), 16);
    const Highlighted faced(QStringLiteral("Some **words**"), host);
    EXPECT_EQ(faced.font(faced.at("words")).family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(faced.font(faced.at("words")).weight(), QFont::Bold);
}
