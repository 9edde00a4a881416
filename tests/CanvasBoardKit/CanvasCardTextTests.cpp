/*
 * Checks the styled text built for a canvas card, the links found by clicking on it, and the
 * cutting of long text to what a box can show. The styling tests build a card from Markdown, find
 * a piece of the visible string and inspect the attributes of its run. The click tests lay the
 * same string out a second time in Layout, take points from the glyph rectangles and pass them to
 * CanvasCardText::link, so the expected positions do not depend on fixed font measurements. The
 * last test compares the lines drawn from the cut text with those drawn from the whole.
 */
#include "Shared/CanvasBoardKit/CanvasCardText.h"
#include "Shared/CanvasBoardKit/CanvasTextBlock.h"

#include "Shared/Themes/SystemColors.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"

#include <gtest/gtest.h>

namespace {

const Color linkColour(QColor(10, 120, 200), QColor(90, 170, 250));

// Two different spacings, 4 for the title and 2 for the body, keep the styles unequal, so a run
// that received the wrong one fails the comparison.
ParagraphStyle styleWithSpacing(qreal spacing)
{
    ParagraphStyle style;
    style.paragraphSpacing = spacing;
    return style;
}

const ParagraphStyle titleStyle = styleWithSpacing(4);
const ParagraphStyle bodyStyle = styleWithSpacing(2);

// Uses the shared colour and styles, so tests can compare attributes with the same constants by
// equality.
AttributedString cardOf(const QString &text)
{
    return CanvasCardText::card(text, linkColour, titleStyle, bodyStyle);
}

// The attributes of the run holding `piece` (its first occurrence), checked to cover all of it.
TextAttributes attributesOf(const AttributedString &string, const QString &piece)
{
    const qsizetype at = string.string().indexOf(piece);
    EXPECT_GE(at, 0) << qPrintable(piece);
    TextRange run;
    // When the piece is missing, indexOf gives -1. The check above records the failure and the
    // clamp to 0 keeps the lookup from using a negative index.
    const TextAttributes attributes = string.attributes(std::max<qsizetype>(at, 0), &run);
    EXPECT_LE(run.location, at) << qPrintable(piece);
    // The run has to reach the end of the piece. A piece whose first half alone has the right
    // style is therefore reported, although the attributes are read at its first character.
    EXPECT_GE(run.end(), at + piece.size()) << qPrintable(piece);
    return attributes;
}

// A run without a font yields a default Font, so a missing attribute shows up as a mismatch and
// not as an access to an empty optional.
Font fontOf(const AttributedString &string, const QString &piece)
{
    return attributesOf(string, piece).value(TextAttribute::font).font().value_or(Font());
}

// Where the board will find a character: the string laid out as the hit-test does.
struct Layout {
    TextStorage storage;
    LayoutManager manager;
    TextContainer container;

    Layout(const AttributedString &string, qreal width) : container(QSizeF(width, TextContainer::unboundedHeight))
    {
        // Without padding the text starts at x = 0, so the rectangles can be used directly as
        // click points.
        container.setLineFragmentPadding(0);
        manager.addTextContainer(&container);
        // Some characters carry no font, such as the break between two body lines. They are
        // measured with this default.
        manager.setDefaultFont(Font::systemFont(CanvasCardText::bodyFontSize));
        storage.addLayoutManager(&manager);
        storage.setAttributedString(string);
    }
    // The character index is passed as a glyph index, so this works for text with one glyph per
    // character, as in the strings used here.
    QRectF rectOf(qsizetype character) { return manager.boundingRectForGlyphRange({character, 1}, &container); }
};

} // namespace

TEST(CanvasCardText, TitleAndBodyRunsCarryTheirFontsAndStyles)
{
    const AttributedString card = cardOf(QStringLiteral("Plan\n- a **b**"));
    // The list marker turns into a bullet and the bold marks disappear, so the positions below
    // count in the visible string and not in the Markdown.
    EXPECT_EQ(card.string(), QStringLiteral("Plan\n\u2022 a b"));

    const TextAttributes title = attributesOf(card, QStringLiteral("Plan\n"));
    EXPECT_EQ(title.value(TextAttribute::font).font(), Font::systemFont(14, QFont::DemiBold));
    EXPECT_EQ(title.value(TextAttribute::foregroundColor).color(), SystemColors::label());
    EXPECT_EQ(title.value(TextAttribute::paragraphStyle).paragraphStyle(), titleStyle);

    const TextAttributes plain = attributesOf(card, QStringLiteral("\u2022 a "));
    EXPECT_EQ(plain.value(TextAttribute::font).font(), Font::systemFont(13));
    EXPECT_EQ(fontOf(card, QStringLiteral("b")), Font::systemFont(13, QFont::DemiBold));
    // "Plan" and its break take positions 0 to 4, so the body starts at 5. The body is checked
    // character by character because it consists of several runs that differ in font but share
    // style and colour.
    for (qsizetype i = 5; i < card.length(); ++i) {
        EXPECT_EQ(card.attribute(TextAttribute::paragraphStyle, i).paragraphStyle(), bodyStyle) << i;
        EXPECT_EQ(card.attribute(TextAttribute::foregroundColor, i).color(), SystemColors::label()) << i;
    }
}

TEST(CanvasCardText, TitleLineOnlyAndHeadings)
{
    const AttributedString single = cardOf(QStringLiteral("Plan"));
    EXPECT_EQ(single.string(), QStringLiteral("Plan\n"));
    // A card with a title alone still ends in a line break. Position 4 is that break, and it
    // belongs to the title's paragraph. An empty text, checked at the end, gets no break at all.
    EXPECT_EQ(single.attribute(TextAttribute::paragraphStyle, 4).paragraphStyle(), titleStyle);

    const AttributedString headed = cardOf(QStringLiteral("# Plan\nintro\n## Later"));
    EXPECT_EQ(headed.string(), QStringLiteral("Plan\nintro\nLater"));
    // A heading after the first line is body text in heavier weight: 13 points, not the title's
    // 14.
    EXPECT_EQ(fontOf(headed, QStringLiteral("Later")), Font::systemFont(13, QFont::DemiBold));
    EXPECT_EQ(fontOf(headed, QStringLiteral("intro")), Font::systemFont(13));
    // The break between body lines carries the colour only.
    const TextAttributes lineBreak = headed.attributes(10);
    // Position 10 is the break after "intro": "Plan" and its break fill 0 to 4 and "intro" fills 5
    // to 9.
    EXPECT_FALSE(lineBreak.contains(TextAttribute::font));
    EXPECT_EQ(lineBreak.value(TextAttribute::foregroundColor).color(), SystemColors::label());

    EXPECT_EQ(cardOf(QString()).length(), 0);
}

TEST(CanvasCardText, InlineStylesChooseTheFont)
{
    // Code is set one point smaller than the body. It keeps the weight of a heading around it but
    // drops the slant of emphasis, while struck text keeps the ordinary font because the stroke is
    // an attribute of its own.
    struct Case {
        const char *line, *piece;
        Font font;
    } cases[] = {
        {"## head `code`", "code", Font::monospacedFont(12, QFont::DemiBold)},
        {"*`code`*", "code", Font::monospacedFont(12)},
        {"***both***", "both", Font::systemFont(13, QFont::DemiBold).withItalic(true)},
        {"*slanted*", "slanted", Font::systemFont(13).withItalic(true)},
        {"~~gone~~", "gone", Font::systemFont(13)},
    };
    for (const Case &item : cases) {
        // The first line becomes the title, so a short "T" goes before each sample to make it body
        // text.
        const AttributedString card = cardOf(QStringLiteral("T\n") + QString::fromUtf8(item.line));
        EXPECT_EQ(fontOf(card, QString::fromUtf8(item.piece)), item.font) << item.line;
    }
    const AttributedString struck = cardOf(QStringLiteral("T\n~~gone~~ kept"));
    EXPECT_EQ(attributesOf(struck, QStringLiteral("gone")).value(TextAttribute::strikethroughStyle).number(), 1);
    // The piece starts with the space right after the struck word, so the stroke has to end
    // exactly there.
    EXPECT_FALSE(attributesOf(struck, QStringLiteral(" kept")).contains(TextAttribute::strikethroughStyle));
}

TEST(CanvasCardText, LinksAreColouredAndUnderlinedWhateverTheirEmphasis)
{
    // One link is a web address inside emphasis and the other a note inside bold, which covers
    // both link kinds with different fonts around them.
    const AttributedString card = cardOf(QStringLiteral("T\n*[web](https://example.org/a)* and **[[Plan]]**"));
    for (const char *piece : {"web", "Plan"}) {
        const TextAttributes link = attributesOf(card, QString::fromLatin1(piece));
        EXPECT_EQ(link.value(TextAttribute::foregroundColor).color(), linkColour) << piece;
        EXPECT_EQ(link.value(TextAttribute::underlineStyle).number(), 1) << piece;
    }
    // The link colour and underline are added to the emphasis and do not replace it.
    EXPECT_TRUE(fontOf(card, QStringLiteral("web")).isItalic());
    EXPECT_EQ(attributesOf(card, QStringLiteral("web")).value(TextAttribute::link).url(), QUrl(QStringLiteral("https://example.org/a")));
    const std::optional<QUrl> note = attributesOf(card, QStringLiteral("Plan")).value(TextAttribute::link).url();
    ASSERT_TRUE(note);
    // A note link is stored as a URL too, and its own scheme tells it apart from a web address.
    EXPECT_EQ(note->scheme(), QStringLiteral("tovel-note"));
    EXPECT_FALSE(attributesOf(card, QStringLiteral(" and ")).contains(TextAttribute::link));
}

TEST(CanvasCardText, ClicksFindTheLinkUnderThemWithOnePointOfSlack)
{
    const AttributedString card = cardOf(QStringLiteral("Title\nsee [[Plan]] or [site](https://example.org)\nok"));
    const qreal width = 400;
    Layout layout(card, width);
    const QString &text = card.string();
    // The first capital P in the visible string is the one in "Plan", because "Title" and "see"
    // contain none. Adding 3 to the word's start reaches its last letter.
    const QRectF planFirst = layout.rectOf(text.indexOf(u'P'));
    const QRectF planLast = layout.rectOf(text.indexOf(QStringLiteral("Plan")) + 3);
    const QRectF site = layout.rectOf(text.indexOf(QStringLiteral("site")) + 1);
    const QRectF ok = layout.rectOf(text.indexOf(QStringLiteral("ok")) + 1);
    const auto note = CanvasCardMarkdown::Link::note(QStringLiteral("Plan"));
    const auto web = CanvasCardMarkdown::Link::web(QUrl(QStringLiteral("https://example.org")));

    // Each point is derived from a laid-out rectangle. The misses cover the places where a
    // nearest-glyph lookup could wrongly settle on a link: below the line, beyond the end of a
    // line, below the text and at negative coordinates. A width of zero or less gives no link
    // either, even at a point that hits with the normal width.
    struct Case {
        const char *what;
        QPointF at;
        qreal width;
        std::optional<CanvasCardMarkdown::Link> link;
    } cases[] = {
        {"on the first glyph", planFirst.center(), width, note},
        {"on the last glyph", planLast.center(), width, note},
        {"just below the link", {planLast.center().x(), planLast.bottom() + 0.5}, width, std::nullopt},
        {"on a web link", site.center(), width, web},
        {"on plain text", layout.rectOf(text.indexOf(QStringLiteral("see"))).center(), width, std::nullopt},
        {"on the title", layout.rectOf(1).center(), width, std::nullopt},
        {"far right of the short last line", {ok.right() + 40, ok.center().y()}, width, std::nullopt},
        {"far below the text", {ok.center().x(), ok.bottom() + 40}, width, std::nullopt},
        {"at a negative x", {-0.5, planFirst.center().y()}, width, std::nullopt},
        {"at a negative y", {planFirst.center().x(), -0.5}, width, std::nullopt},
        {"with no width", planFirst.center(), 0, std::nullopt},
        {"with a negative width", planFirst.center(), -5, std::nullopt},
    };
    for (const Case &item : cases)
        EXPECT_EQ(CanvasCardText::link(item.at, card, item.width), item.link) << item.what;
    // An empty string has no glyph to test and has to give no link.
    EXPECT_FALSE(CanvasCardText::link({1, 1}, AttributedString(), width));

    // A link ending the card has no glyph after it: the slack alone decides.
    const AttributedString ending = cardOf(QStringLiteral("Title\nok\n[[Plan]]"));
    const QRectF last = Layout(ending, width).rectOf(ending.length() - 1);
    // Up to one point past the right edge still counts as the link, so 0.5 and 0.9 hit while 1.5
    // misses.
    for (qreal past : {0.5, 0.9})
        EXPECT_EQ(CanvasCardText::link({last.right() + past, last.center().y()}, ending, width), note) << past;
    EXPECT_EQ(CanvasCardText::link({last.right() + 1.5, last.center().y()}, ending, width), std::nullopt);
}

TEST(CanvasCardText, HitTestWrapsTruncatedTitlesAndFollowsTheLineHeightMultiple)
{
    ParagraphStyle title;
    title.lineBreakMode = LineBreakMode::truncatingTail;
    title.lineHeightMultiple = 1.2;
    ParagraphStyle body;
    body.lineHeightMultiple = 1.2;
    const QString text = QStringLiteral("A title long enough to need several lines in a narrow card\n[[Plan]]");
    const AttributedString card = CanvasCardText::card(text, linkColour, title, body);
    const qsizetype plan = card.string().indexOf(QStringLiteral("Plan"));
    const qreal width = 120;

    // The card itself asks for a truncated title, but link() is expected to place the body as if
    // the title wrapped. The reference layout therefore switches to word wrapping and keeps the
    // line height multiple.
    ParagraphStyle wrappingTitle = title;
    wrappingTitle.lineBreakMode = LineBreakMode::wordWrapping;
    Layout multiplied(CanvasCardText::card(text, linkColour, wrappingTitle, body), width);
    // A control layout without the multiple, which shows where the link would sit if the hit-test
    // ignored it.
    Layout single(CanvasCardText::card(text, linkColour, ParagraphStyle(), ParagraphStyle()), width);
    // The character at plan - 1 is the line break, so plan - 2, used below, is the last letter of
    // the title.
    const QRectF target = multiplied.rectOf(plan);
    const QRectF withoutMultiple = single.rectOf(plan);
    // The title wraps onto several lines, each taller by the multiple.
    ASSERT_GT(multiplied.rectOf(plan - 2).top(), multiplied.rectOf(0).bottom());
    // With a gap of more than 4, the point one below the control's top lies more than 3 above the
    // real link. A hit there would mean the multiple had been left out.
    ASSERT_GT(target.top() - withoutMultiple.top(), 4);

    EXPECT_EQ(CanvasCardText::link(target.center(), card, width), CanvasCardMarkdown::Link::note(QStringLiteral("Plan")));
    EXPECT_EQ(CanvasCardText::link({target.center().x(), withoutMultiple.top() + 1}, card, width), std::nullopt);
}

TEST(CanvasCardText, PreviewKeepsSixLinesUnlessToldOtherwise)
{
    QStringList lines;
    for (int i = 1; i <= 10; ++i)
        lines << QStringLiteral("line %1").arg(i);
    const QString body = lines.join(u'\n');
    EXPECT_EQ(CanvasCardText::preview(QStringLiteral("Note"), body).split(u'\n'), lines.mid(0, 6));
    EXPECT_EQ(CanvasCardText::preview(QStringLiteral("Note"), body, 2).split(u'\n'), lines.mid(0, 2));
}

// A card laid out from only the part of its text its box can show draws the very lines the whole
// text draws, however long the text, its lines or the blank stretch after its title.
TEST(CanvasCardText, TheVisiblePartDrawsWhatTheWholeTextDraws)
{
    ParagraphStyle title;
    title.lineBreakMode = LineBreakMode::truncatingTail;
    ParagraphStyle body;
    body.lineHeightMultiple = 1.5;
    // Both texts go through the same styling and the same box, so a difference in the drawn lines
    // can come from the cut alone.
    const auto drawn = [&](const QString &text, QSizeF box) {
        const AttributedString card = CanvasCardText::card(text, linkColour, title, body);
        return CanvasTextBlock(card, box, false, Font::systemFont(CanvasCardText::bodyFontSize)).lines();
    };
    QString manyLines = QStringLiteral("# Plan\n");
    for (int i = 0; i < 3000; ++i)
        manyLines += QStringLiteral("- [ ] step %1 with **bold** and [[Note %1|a link]]\n").arg(i);
    // The phrase has 42 characters, so 3000 copies make 126000 in a single line, with marks and
    // links wherever a cut might fall.
    const QString prose = QStringLiteral("Some *prose* with [[links]] and **marks** ").repeated(3000);
    struct Case {
        const char *name;
        QString text;
    };
    const Case cases[] = {
        {"many lines", manyLines},
        {"one long line", QStringLiteral("Title\n") + prose},
        {"a long title", prose + QStringLiteral("\nbody")},
        {"blank lines after the title", QStringLiteral("Title\n") + QString(5000, u'\n') + QStringLiteral("   first\nsecond")},
        {"short", QStringLiteral("Title\n\nbody line")},
        {"title only", QStringLiteral("Just a title")},
        {"empty", QString()},
    };
    for (const Case &c : cases) {
        // The small box shows a few lines and the tall one many, so the amount of text kept has to
        // follow the box.
        for (const QSizeF box : {QSizeF(260, 120), QSizeF(400, 900)}) {
            SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(int(box.height())));
            const QString part = CanvasCardText::visiblePart(c.text, box);
            // Without this bound, a visiblePart that returned its whole input would pass the
            // comparison below. The long samples exceed 100000 characters, so they have to be cut
            // to meet it.
            EXPECT_LE(part.size(), 40000);
            EXPECT_EQ(drawn(part, box), drawn(c.text, box));
        }
    }
}
