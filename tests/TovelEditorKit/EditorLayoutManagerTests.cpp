/*
 * Checks what the editor's layout manager paints behind and around the text: code fills, quote
 * bars, table lines, list and footnote labels, pictures and wavy underlines. Most tests lay a note
 * out in a fixture, draw it onto a device that records fills, strokes and texts, and compare those
 * with rectangles asked of the same manager. Attributes come either from the highlighter or by
 * hand, the latter to pin down a single geometry rule. A change to the attributes shows only after
 * the next draw, which lays the note out again and drops the earlier records. The selection test
 * goes through a real text view instead, because it is about paint order.
 */
#include "HighlightFixture.h"
#include "RecordingPaintDevice.h"

#include "Shared/Themes/SystemColors.h"
#include "TovelEditorKit/BlockPicture.h"
#include "TovelEditorKit/EditorLayoutManager.h"
#include "TovelEditorKit/EditorMarkerLayoutDelegate.h"
#include "TovelEditorKit/TableRowGeometry.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextView.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Two colours far apart, so fills can be picked out of the recording by colour alone.
const QColor blockFill = QColor(200, 0, 0);
const QColor barColour = QColor(0, 0, 200);

// A note in the editor's layout stack, drawn onto a recording device.
struct Drawn {
    // The constructor links these members by address, so a Drawn has to stay where it was built
    // and can't be copied or moved about.
    TextStorage storage;
    EditorLayoutManager manager;
    TextContainer container{QSizeF(500, TextContainer::unboundedHeight)};
    EditorMarkerLayoutDelegate delegate{true};
    RecordingPaintDevice device;

    // `restyle`: through the test host (live preview, tables gridded); otherwise plain text in
    // the body font, for attributes set by hand.
    explicit Drawn(const QString &text, bool restyle = true, bool paintsBackgrounds = true)
    {
        manager.setPaintsCodeBackgrounds(paintsBackgrounds);
        manager.addTextContainer(&container);
        manager.setDelegate(&delegate);
        manager.setDefaultFont(Font::systemFont(15));
        storage.addLayoutManager(&manager);
        // The manager is already attached when the text goes in, and the styling below needs the
        // text to be there.
        storage.replaceCharacters({0, 0}, text);
        if (restyle) {
            TestHighlightHost host;
            host.adjust = [](MarkdownHighlighter::Options &options) { options.tableWidthLimit = 2000; };
            host.restyle(storage);
        } else {
            storage.addAttribute(TextAttribute::font, Font::systemFont(15), {0, storage.length()});
        }
    }
    void set(const QString &key, const AttributeValue &value, TextRange range) { storage.addAttribute(key, value, range); }
    // Gives -1 when the needle is absent, and the first match at or after `from` otherwise.
    qsizetype at(const QString &needle, qsizetype from = 0) const { return storage.string().indexOf(needle, from); }
    QRectF fragment(qsizetype index) { return manager.lineFragmentRectForGlyph(index); }
    // Draws the glyph range (everything when absent) at the origin.
    RecordingPaintDevice &draw(std::optional<TextRange> glyphs = std::nullopt, QPointF origin = {})
    {
        // Attributes set by hand after construction, such as hidden marks, change which glyphs
        // exist, so glyphs and layout are made anew before each drawing.
        manager.invalidateGlyphsForCharacterRange({0, storage.length()}, 0);
        manager.ensureLayoutForTextContainer(&container);
        // Each recording holds one drawing only; without this the counts in tests that draw twice
        // would add up.
        device.clear();
        QPainter painter(&device);
        // The storage length serves as a glyph count, and the tests pass character indices as
        // glyph indices. Both rely on one glyph per character, hidden ones included.
        manager.drawBackgroundForGlyphRange(painter, glyphs.value_or(TextRange{0, storage.length()}), origin);
        return device;
    }
    // Code fills are told apart by their rounded corners; bars, rules and table lines are found by
    // colour instead.
    QList<QRectF> rounded() const
    {
        QList<QRectF> shapes;
        for (const RecordingPaintDevice::Fill &fill : device.fills) {
            if (fill.rounded)
                shapes.append(fill.rect);
        }
        return shapes;
    }
};

} // namespace

TEST(EditorLayoutManager, CodeBackgroundsOnlyWhenAsked)
{
    const QString text = QStringLiteral("> quoted\n\n- item with `code`\n\n```\nblock\n```\n\n---\n\nend\n");
    for (bool paints : {true, false}) {
        Drawn note(text, true, paints);
        note.draw();
        // The fenced block and the `code` pill make two rounded fills. Bars, rules and bullets
        // below are expected with either setting.
        EXPECT_EQ(note.rounded().size(), paints ? 2 : 0) << "block and inline pill";
        EXPECT_FALSE(note.device.fillsOf(note.manager.resolvedColor(SystemColors::tertiaryLabel())).isEmpty()) << "bar and rule";
        EXPECT_TRUE(note.device.text(QStringLiteral("\u2022"))) << "list glyph";
    }
}

TEST(EditorLayoutManager, BlockBackgroundsAreFilledWhole)
{
    // Drawn from a line in the middle, the block is still filled from its first line.
    Drawn note(QStringLiteral("Intro\n\n```\none\ntwo\nthree\nfour\n```\n\nAfter\n"));
    note.draw();
    ASSERT_EQ(note.rounded().size(), 1);
    const QRectF whole = note.rounded().first();
    // Five glyphs, the word "three" alone, yet the fill has to equal the one from the full
    // drawing.
    note.draw(TextRange{note.at("three"), 5});
    ASSERT_EQ(note.rounded().size(), 1);
    EXPECT_EQ(note.rounded().first(), whole);
    EXPECT_DOUBLE_EQ(whole.left(), 1);
    // The fill is inset by 1 on each side of the 500 wide container: 500 - 1 - 1 = 498.
    EXPECT_DOUBLE_EQ(whole.width(), 498);

    // Trailing line breaks are left out; a run of only line breaks fills nothing.
    Drawn byHand(QStringLiteral("a\ncode\n\n\nb\n\n\nc\n"), false);
    // Seven characters are "code" and three line breaks; the next range is the three line breaks
    // after "b", which is why a single fill is expected.
    byHand.set(EditorAttribute::tovelBlockBackground, Color(blockFill), {byHand.at("code"), 7});
    byHand.set(EditorAttribute::tovelBlockBackground, Color(blockFill), {byHand.at("b") + 1, 3});
    byHand.draw();
    ASSERT_EQ(byHand.rounded().size(), 1);
    const QRectF code = byHand.manager.boundingRectForGlyphRange({byHand.at("code"), 4}, &byHand.container);
    // Measured on the four letters alone, so the fill reaches 3 above and 3 below the code line,
    // whatever blank lines its range also holds.
    EXPECT_DOUBLE_EQ(byHand.rounded().first().top(), code.top() - 3);
    EXPECT_DOUBLE_EQ(byHand.rounded().first().bottom(), code.bottom() + 3);

    // Hidden opening and closing lines: one line fragment more than the visible glyphs.
    Drawn fenced(QStringLiteral("a\n```\ncode\n```\nb\n"), false);
    const qsizetype open = fenced.at("```");
    const qsizetype close = fenced.at("```", open + 3);
    fenced.set(EditorAttribute::tovelBlockBackground, Color(blockFill), TextRange::fromBounds(open, close + 4));
    // The opening mark is hidden together with its line feed, four characters, while the closing
    // one hides only its three backticks and keeps its line feed.
    fenced.set(EditorAttribute::tovelHiddenMarker, true, {open, 4});
    fenced.set(EditorAttribute::tovelHiddenMarker, true, {close, 3});
    fenced.draw();
    ASSERT_EQ(fenced.rounded().size(), 1);
    const QRectF visible = fenced.manager.boundingRectForGlyphRange(TextRange::fromBounds(fenced.at("code"), close + 3), &fenced.container);
    // The last 6 is the margin of 3 above and 3 below; the code line's height stands for the
    // additional line fragment.
    EXPECT_DOUBLE_EQ(fenced.rounded().first().height(), visible.height() + fenced.fragment(fenced.at("code")).height() + 6);
}

TEST(EditorLayoutManager, QuoteBars)
{
    struct Case {
        std::optional<qreal> barIndent;
        std::optional<qreal> headIndent;
        qreal offset;
    };
    // The offset is the indent less 16, but not below 0: 40 gives 24, 10 gives 0, and a head
    // indent of 30 gives 14 when no bar indent is set. With neither, the bar stands at the
    // fragment's left edge.
    const Case cases[] = {{10, std::nullopt, 0}, {40, std::nullopt, 24}, {std::nullopt, 30, 14}, {std::nullopt, std::nullopt, 0}};
    for (const Case &c : cases) {
        Drawn note(QStringLiteral("a\nquoted line\nb\n"), false);
        // Twelve characters take in the line feed after "quoted line".
        const TextRange quote{note.at("quoted"), 12};
        note.set(EditorAttribute::tovelQuoteBar, Color(barColour), quote);
        if (c.barIndent)
            note.set(EditorAttribute::tovelQuoteBarIndent, *c.barIndent, quote);
        if (c.headIndent) {
            ParagraphStyle style;
            style.headIndent = *c.headIndent;
            note.set(TextAttribute::paragraphStyle, style, quote);
        }
        note.draw();
        const QList<QRectF> bars = note.device.fillsOf(barColour);
        ASSERT_EQ(bars.size(), 1);
        const QRectF fragment = note.fragment(quote.location);
        // The bar is 1 wide and stops 2 short at both ends. With a fragment top of 0 and a used
        // bottom of 20 it would run from 2 to 18, a height of 16.
        EXPECT_EQ(bars.first(), QRectF(fragment.left() + c.offset, fragment.top() + 2, 1,
                                       note.manager.lineFragmentUsedRectForGlyph(quote.location).bottom() - fragment.top() - 4));
    }
    // A run of only blank lines and hidden marks has no bar.
    Drawn empty(QStringLiteral("a\n\n> \nb\n"), false);
    // The bar's range is the blank line, "> " and its line feed; hiding the two characters of "> "
    // leaves nothing visible in it.
    empty.set(EditorAttribute::tovelQuoteBar, Color(barColour), {2, 4});
    empty.set(EditorAttribute::tovelHiddenMarker, true, {3, 2});
    empty.draw();
    EXPECT_TRUE(empty.device.fillsOf(barColour).isEmpty());
}

TEST(EditorLayoutManager, TableRowLines)
{
    Drawn note(QStringLiteral("Intro\n\n| a | b |\n|---|---|\n| c | d |\n| e | f |\n"));
    note.draw();
    // The grid's width and colour are read from the row attribute the highlighter left on the
    // header's first character, so the test follows the styling rather than fixed numbers.
    const auto geometry = note.storage.attribute(EditorAttribute::tovelTableRow, note.at("| a")).object<TableRowGeometry>();
    ASSERT_TRUE(geometry);
    const QColor lines = note.manager.resolvedColor(geometry->colour());
    const QColor rule = note.manager.resolvedColor(SystemColors::secondaryLabel());
    const qreal width = geometry->width();
    auto rowTop = [&](const char *row) { return std::round(note.fragment(note.manager.firstLaidOutGlyph(note.at(QString::fromUtf8(row)))).top()); };
    auto rowBottom = [&](const char *row) { return std::round(note.fragment(note.at(QString::fromUtf8(row))).bottom()); };
    const QList<QRectF> fills = note.device.fillsOf(lines);
    // Counts exact matches of position, width and thickness, so an expected 1 also fails when the
    // same line is painted twice.
    auto horizontal = [&](qreal y) { return fills.count(QRectF(std::round(note.container.lineFragmentPadding()), y, width, 1)); };
    EXPECT_EQ(horizontal(rowTop("| a")), 1) << "the top line of the first row";
    EXPECT_EQ(horizontal(rowBottom("| a") - 1), 0) << "no bottom line under the header";
    EXPECT_EQ(horizontal(rowBottom("| c") - 1), 1);
    EXPECT_EQ(horizontal(rowBottom("| e") - 1), 1);
    EXPECT_EQ(horizontal(rowBottom("|---") - 1), 0) << "no bottom line on the delimiter row";
    // The line under the header belongs to the delimiter row: it lies at that row's top, 1.5 thick
    // and in a colour of its own.
    EXPECT_EQ(note.device.fillsOf(rule), QList<QRectF>{QRectF(std::round(note.container.lineFragmentPadding()), rowTop("|---"), width, 1.5)});
    // Frame and divider: three vertical lines per row.
    int verticals = 0;
    // Horizontal lines are as wide as the table, so a width of 1 picks out the vertical ones.
    for (const QRectF &fill : fills)
        verticals += fill.width() == 1 ? 1 : 0;
    // Four rows count, the delimiter row among them. Two columns give two frame sides and one
    // divider, so 4 * 3 = 12.
    EXPECT_EQ(verticals, 4 * 3);
}

TEST(EditorLayoutManager, LabelsAndPictures)
{
    Drawn note(QStringLiteral("item text\nword[^1] more\npicture\n"), false);
    ParagraphStyle narrow;
    narrow.firstLineHeadIndent = narrow.headIndent = 5;
    const qsizetype item = note.at("item");
    note.set(TextAttribute::paragraphStyle, narrow, {item, 10});
    // The label hangs on the first character only and is long on purpose, so that it runs past the
    // left edge.
    note.set(EditorAttribute::tovelListGlyph, QStringLiteral("1234567."), {item, 1});
    const qsizetype reference = note.at("[^1]");
    const Font small = Font::systemFont(10);
    // All four characters of the reference are hidden, and its last one, the closing bracket,
    // carries the number and the small font.
    note.set(EditorAttribute::tovelHiddenMarker, true, {reference, 4});
    note.set(EditorAttribute::tovelFootnoteReferenceGlyph, QStringLiteral("1"), {reference + 3, 1});
    note.set(TextAttribute::font, small, {reference + 3, 1});
    // A picture taller than its line's used rectangle.
    QRectF pictureRect;
    const qsizetype picture = note.at("picture");
    // The drawing only notes the rectangle it is given, so pictureRect is empty until the note has
    // been drawn.
    note.set(EditorAttribute::tovelBlockImage,
             BlockPicture::fromDrawing(QSizeF(40, 200), [&](QPainter &, const QRectF &rect, bool) { pictureRect = rect; }), {picture, 1});
    // Different offsets in x and y, so that leaving the origin out or swapping its parts shows in
    // the positions below.
    note.draw(std::nullopt, QPointF(7, 11));

    // The list glyph ends half a size before the indent, even left of the fragment.
    const auto *glyph = note.device.text(QStringLiteral("1234567."));
    ASSERT_TRUE(glyph);
    const Font body = Font::systemFont(15);
    // From the origin at 7 and the fragment's left edge: plus the indent of 5, less half the font
    // size of 15, less the label's own width.
    EXPECT_NEAR(glyph->baseline.x(), 7 + note.fragment(item).left() + 5 - 7.5 - body.width(QStringLiteral("1234567.")), 1e-9);
    EXPECT_LT(glyph->baseline.x(), 7);
    // The footnote number sits 0.32 of its size above the baseline.
    const auto *number = note.device.text(QStringLiteral("1"));
    ASSERT_TRUE(number);
    const QPointF location = note.manager.locationForGlyph(reference + 3);
    // The size that counts is the small font's on the anchor, so the number is raised by 0.32 * 10
    // = 3.2.
    EXPECT_NEAR(number->baseline.y(), 11 + note.fragment(reference + 3).top() + location.y() - 0.32 * 10, 1e-9);
    EXPECT_NEAR(number->baseline.x(), 7 + note.fragment(reference + 3).left() + location.x(), 1e-9);
    // The picture starts at the used rectangle's top, at its own size.
    const QRectF used = note.manager.lineFragmentUsedRectForGlyph(picture);
    EXPECT_EQ(pictureRect.size(), QSizeF(40, 200));
    EXPECT_DOUBLE_EQ(pictureRect.top(), used.top() + 11);
}

TEST(EditorLayoutManager, WavyUnderline)
{
    Drawn note(QStringLiteral("a [[Missing]] b\n"), false);
    const qsizetype link = note.at("[[");
    // Eleven characters are the whole link, brackets included. The wavy key covers the first nine,
    // leaving "]]" with a plain underline to compare with.
    const TextRange run{link, 11};
    note.set(TextAttribute::underlineStyle, UnderlineStyle::single, run);
    note.set(TextAttribute::underlineColor, Color(barColour), run);
    note.set(EditorAttribute::wavyUnderline, true, {link, 9});
    note.draw();
    QPainter painter(&note.device);
    const QRectF fragment = note.fragment(link);
    const qreal baseline = note.manager.baselineOffsetForGlyph(link);
    // Draws one underline on a cleared device and counts strokes and fills together, as only the
    // wave is expected to be a stroke for certain.
    auto underline = [&](TextRange glyphs) {
        note.device.clear();
        note.manager.drawUnderlineForGlyphRange(painter, glyphs, UnderlineStyle::single, baseline, fragment, {0, 15}, {});
        return note.device.strokes.size() + note.device.fills.size();
    };
    EXPECT_GT(underline({link, 9}), 0u);
    ASSERT_EQ(note.device.strokes.size(), 1);
    const QRectF wave = note.device.strokes.first().path.boundingRect();
    const QRectF bounds = note.manager.boundingRectForGlyphRange({link, 9}, &note.container);
    EXPECT_DOUBLE_EQ(wave.left(), bounds.left());
    EXPECT_DOUBLE_EQ(wave.right(), bounds.right());
    // The wave's top lies 2.5 below the baseline, and its path is 1.4 high from crest to trough.
    EXPECT_DOUBLE_EQ(wave.top(), fragment.top() + note.manager.locationForGlyph(link).y() + 2.5);
    EXPECT_NEAR(wave.height(), 1.4, 1e-9);
    EXPECT_EQ(note.device.strokes.first().color, barColour);

    // Nothing drawn for a wavy run without width; the standard underline without the key.
    note.set(EditorAttribute::tovelHiddenMarker, true, {link, 2});
    note.draw();
    EXPECT_EQ(underline({link, 2}), 0u);
    EXPECT_GT(underline({link + 9, 2}), 0u);
    // A plain underline may be recorded as a fill or as a stroke; if a stroke, it has to be
    // flatter than the wave.
    EXPECT_TRUE(note.device.strokes.isEmpty() || note.device.strokes.first().path.boundingRect().height() < 1.4);
}

TEST(EditorLayoutManager, SelectionLiesOverTheCodeFill)
{
    TextStorage storage;
    EditorLayoutManager manager;
    manager.setPaintsCodeBackgrounds(true);
    TextContainer container(QSizeF(400, TextContainer::unboundedHeight));
    manager.addTextContainer(&container);
    storage.addLayoutManager(&manager);
    TextView view(&container);
    view.resize(400, 200);
    storage.replaceCharacters({0, 0}, QStringLiteral("```\ncode\n```\n"));
    TestHighlightHost().restyle(storage);
    // The first line takes indices 0 to 3, so index 5 is the "o" of "code", well inside the filled
    // block.
    view.setSelectedRange({5, 1});
    RecordingPaintDevice device(QSize(400, 200));
    view.viewport()->render(&device);
    qsizetype codeFill = -1;
    qsizetype selection = -1;
    // Fills are recorded in the order they are painted, so a higher index lies on top. This keeps
    // the first rounded fill and the last one in the selection colour.
    for (qsizetype i = 0; i < device.fills.size(); ++i) {
        if (device.fills[i].rounded && codeFill < 0)
            codeFill = i;
        if (device.fills[i].color == view.selectedTextBackgroundColor())
            selection = i;
    }
    // Both have to be found first: with codeFill still at -1, any selection index would pass the
    // comparison.
    ASSERT_GE(codeFill, 0);
    ASSERT_GE(selection, 0);
    EXPECT_GT(selection, codeFill);
}

TEST(EditorLayoutManager, FoldedBodiesDrawNoDecorations)
{
    Drawn note(QStringLiteral("# Open\n\n> kept\n\n# Folded\n\n> quote\n\n```\ncode\n```\n\nsome `inline` text\n\n| a |\n| - |\n| b |\n\n***\n\n"
                              "- item\n\nword[^1]\n\n[^1]: the note\n"));
    // The folded range starts after the heading's line feed, so the heading itself stays outside
    // it, and runs to the end of the note.
    const qsizetype body = note.at("\n", note.at("# Folded")) + 1;
    const TextRange folded = TextRange::fromBounds(body, note.storage.length());
    note.draw();
    // Counts all that reaches below y: fills and strokes by their bottom edge, texts by their
    // baseline.
    const auto below = [&](qreal y) {
        qsizetype count = 0;
        for (const auto &fill : note.device.fills)
            count += fill.rect.bottom() > y;
        for (const auto &stroke : note.device.strokes)
            count += stroke.path.boundingRect().bottom() > y;
        for (const auto &text : note.device.texts)
            count += text.baseline.y() > y;
        return count;
    };
    const qreal headingTop = note.fragment(note.at("# Folded")).top();
    // Shows that the body draws decorations while open; without it, the zero after folding would
    // prove nothing.
    ASSERT_GT(below(headingTop), 5); // the body's bars, fills, grid, rule, bullet and numbers

    note.set(EditorAttribute::foldedBody, true, folded);
    note.draw();
    // The heading's position is asked for again, since setting the attribute and drawing has laid
    // the note out anew.
    EXPECT_EQ(below(note.fragment(note.at("# Folded")).top()), 0);
    EXPECT_FALSE(note.device.fills.isEmpty()); // the open section's quote bar stays
}
