/*
 * Checks glyph generation, line layout, hit testing and drawing of the LayoutManager, mostly by
 * comparing two layouts that must agree. A Stack connects storage, manager, container and a
 * MarkerDelegate that reads custom attributes from the storage to hide characters, size anchors
 * and flatten lines. Edits and attributes go in through the storage, and the tests then ask the
 * manager for rectangles and positions, which must already reflect them. Changes to the delegate's
 * own fields are not noticed that way, so a test has to invalidate glyphs or layout after making
 * them. Where Qt can give the answer, a plain QTextLayout serves as the reference.
 */
#include "TovelText/LayoutManager.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"

#include "common/TestEnvironment.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

// These attribute names mean something only to the MarkerDelegate below, which looks them up in
// the storage for each character.
const QString hidden = QStringLiteral("tovelHiddenMarker");
const QString anchorWidth = QStringLiteral("anchorWidth");
const QString folded = QStringLiteral("tovelFoldedBody");

// A delegate in the manner of the editor's: characters marked hidden get null glyphs, characters
// with an anchor width get a control glyph of that width and the font's line height, folded
// characters' fragments collapse, and a paragraph starting with hidden marks gets its spacing
// before in the fragment hook.
class MarkerDelegate : public LayoutManagerDelegate {
public:
    // While this is false no glyph property is changed, for anchors and folded text as well as for
    // hidden marks.
    bool hidesMarkers = true;
    // Turns on the paragraph spacing added in shouldSetLineFragmentRect; it is off by default so
    // that other tests see only the layout's own spacing.
    bool headingAir = false;
    // Character indexes before which a line may not break at a word;
    // shouldBreakLineByWordBeforeCharacter answers false for these.
    QList<qsizetype> refusedBreaks;
    int fragmentCalls = 0;

    // The properties run parallel to the range: entry i belongs to character range.location + i.
    // The return value says whether any entry was changed.
    bool shouldGenerateGlyphs(LayoutManager &manager, QList<GlyphProperties> &properties, TextRange range) override
    {
        bool changed = false;
        const TextStorage &storage = *manager.textStorage();
        for (qsizetype i = 0; i < range.length; ++i) {
            const qsizetype c = range.location + i;
            if (!hidesMarkers)
                break;
            // Anchors are tested first, so a character that is both hidden and an anchor becomes
            // an anchor and keeps its line open.
            if (storage.attribute(anchorWidth, c).isValid()) {
                // Assigned rather than added, so the control glyph carries no other property,
                // while hiding below adds null to whatever is already set.
                properties[i] = GlyphProperty::controlCharacter;
                changed = true;
            } else if (storage.attribute(hidden, c).isValid()
                       || (storage.attribute(folded, c).isValid() && storage.string().at(c) != u'\n')) {
                properties[i] |= GlyphProperty::null;
                changed = true;
            }
        }
        return changed;
    }
    // The whitespace action is chosen for anchors alone; every other control character keeps the
    // action the manager proposed.
    ControlCharacterAction shouldUseAction(LayoutManager &manager, ControlCharacterAction action, qsizetype c) override
    {
        return manager.textStorage()->attribute(anchorWidth, c).isValid() ? ControlCharacterAction::whitespace : action;
    }
    // The width comes straight from the attribute, so the character must carry a number under
    // anchorWidth. The height is a full line of the font, which lets even a zero-width anchor hold
    // its line open.
    QRectF boundingBoxForControlGlyph(LayoutManager &manager, qsizetype, TextContainer *, QRectF, QPointF, qsizetype c) override
    {
        return QRectF(0, 0, *manager.textStorage()->attribute(anchorWidth, c).number(), manager.fontAt(c).defaultLineHeight());
    }
    bool shouldBreakLineByWordBeforeCharacter(LayoutManager &, qsizetype c) override { return !refusedBreaks.contains(c); }
    bool shouldSetLineFragmentRect(LayoutManager &manager, QRectF &rect, QRectF &used, qreal &baseline, TextContainer *,
                                   TextRange glyphs) override
    {
        ++fragmentCalls;
        const TextStorage &storage = *manager.textStorage();
        // A fragment can start past the last character; clamping makes it follow the attributes of
        // the text's last character.
        const qsizetype c = std::min(glyphs.location, storage.length() - 1);
        // A folded fragment loses its height and its used size, so the next line starts at the
        // same y.
        if (storage.attribute(folded, c).isValid()) {
            rect.setHeight(0);
            used.setSize({0, 0});
            baseline = 0;
            return true;
        }
        if (!headingAir)
            return false;
        const ParagraphStyle style = manager.paragraphStyleAt(c);
        // Covers what lies between the paragraph's start and this fragment. In "intro\n## Title"
        // with a fragment at 9, the line feed at 5 gives a start of 6 and a range of 6 to 9.
        const TextRange paragraph = TextRange::fromBounds(storage.string().lastIndexOf(u'\n', c - 1) + 1, c);
        TextRange run;
        // The hook acts only if the paragraph has spacing, is not the first one, and opens with
        // hidden marks that reach up to this fragment. The last condition leaves out wrapped
        // lines: with marks ending at 9, a second line starting at 20 gets no spacing again.
        if (style.paragraphSpacingBefore <= 0 || paragraph.location == 0
            || !storage.attribute(hidden, paragraph.location, &run, {paragraph.location, storage.length()}).isValid()
            || run.end() < c)
            return false;
        // The fragment grows while the used rectangle and the baseline move down by the same
        // amount, so the whole spacing ends up above the text.
        rect.setHeight(rect.height() + style.paragraphSpacingBefore);
        used.translate(0, style.paragraphSpacingBefore);
        baseline += style.paragraphSpacingBefore;
        return true;
    }
};

// Sets up the full text system with the delegate already in place when the text arrives, so the
// first layout goes through its hooks. The container is as wide as asked and has no height limit.
struct Stack {
    TextStorage storage;
    LayoutManager manager;
    TextContainer container{QSizeF(400, TextContainer::unboundedHeight)};
    MarkerDelegate delegate;
    Font font{TestEnvironment::loadDejaVuSans(), 15};

    explicit Stack(const QString &text, qreal width = 400)
    {
        container.setSize({width, TextContainer::unboundedHeight});
        manager.addTextContainer(&container);
        manager.setDelegate(&delegate);
        manager.setDefaultFont(font);
        storage.addLayoutManager(&manager);
        storage.replaceCharacters({0, 0}, text, {{TextAttribute::font, font}});
    }
    // Only marks the characters; the delegate turns the mark into null glyphs when glyphs are
    // generated.
    void hide(TextRange range) { storage.addAttribute(hidden, true, range); }

    // Draws everything on white, background before glyphs so that the text stays on top. The image
    // is 200 high, and anything lower is cut off, so compared texts have to be short.
    QImage render()
    {
        QImage image(int(container.width()), 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        const TextRange all = manager.glyphRangeForTextContainer(&container);
        manager.drawBackgroundForGlyphRange(painter, all, {0, 0});
        manager.drawGlyphsForGlyphRange(painter, all, {0, 0});
        return image;
    }
};

} // namespace

TEST(LayoutManagerHiddenGlyphs, HiddenMarksLayOutExactlyLikeTheBareWord)
{
    Stack marked(QStringLiteral("**word** and more"));
    marked.hide({0, 2});
    marked.hide({6, 2});
    Stack bare(QStringLiteral("word and more"));

    EXPECT_TRUE(marked.manager.isNullGlyph(0));
    EXPECT_FALSE(marked.manager.isNullGlyph(2));
    EXPECT_EQ(marked.manager.lineFragmentRectForGlyph(0), bare.manager.lineFragmentRectForGlyph(0));
    EXPECT_EQ(marked.manager.lineFragmentUsedRectForGlyph(0), bare.manager.lineFragmentUsedRectForGlyph(0));
    for (qsizetype i = 0; i < bare.storage.length(); ++i) {
        // Maps a character of the bare text to its place in the marked one. The word's letters 0
        // to 3 lie behind two marks and the rest behind four: the "d" at 3 maps to 5 and the space
        // at 4 maps to 8.
        const qsizetype m = i < 4 ? i + 2 : i + 4;
        EXPECT_EQ(marked.manager.locationForGlyph(m), bare.manager.locationForGlyph(i)) << "glyph " << i;
    }
    // Every hidden glyph stands where the next shown glyph starts: the caret after the opening
    // marks is where it was before them, and so for the closing marks.
    const qreal start = marked.manager.locationForGlyph(0).x();
    // Null glyphs have no width, so both opening marks and the "w" share one x.
    EXPECT_EQ(marked.manager.locationForGlyph(1).x(), start);
    EXPECT_EQ(marked.manager.locationForGlyph(2).x(), start);
    EXPECT_EQ(marked.manager.locationForGlyph(6).x(), marked.manager.locationForGlyph(8).x());
    EXPECT_EQ(marked.manager.boundingRectForGlyphRange({0, 2}, nullptr).width(), 0);
    EXPECT_EQ(marked.render(), bare.render());

    // With the marks shown again (after the caller invalidates) every glyph takes room.
    marked.delegate.hidesMarkers = false;
    EXPECT_EQ(marked.manager.locationForGlyph(2).x(), start) << "a delegate change alone does not relayout";
    // The null property is set when glyphs are generated, so the glyphs themselves have to be
    // invalidated for the delegate to be asked again.
    marked.manager.invalidateGlyphsForCharacterRange({0, marked.storage.length()}, 0);
    EXPECT_GT(marked.manager.locationForGlyph(2).x(), start + 5);
}

// Colours split the attribute runs but not the shaping: kerned pairs with a colour change between
// them stand where they stand in plain text, and lines break in the same places.
TEST(LayoutManagerParagraphs, ColourRunsLayOutLikePlainText)
{
    // The letter pairs are ones that fonts commonly kern, so shaping each colour run by itself
    // would shift them visibly.
    const QString text = QStringLiteral("AVATAR To Yo WAVE LT AV ").repeated(4);
    Stack coloured(text, 300);
    for (qsizetype i = 0; i < text.size(); i += 2)
        coloured.storage.addAttribute(TextAttribute::foregroundColor, QColor(i % 4 ? Qt::red : Qt::blue), {i, 1});
    Stack plain(text, 300);
    // Makes sure that the colours really split the storage into many runs; in a single run the
    // comparison would prove nothing.
    ASSERT_GT(coloured.storage.runs().size(), text.size() / 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        EXPECT_EQ(coloured.manager.locationForGlyph(i), plain.manager.locationForGlyph(i)) << "glyph " << i;
        EXPECT_EQ(coloured.manager.lineFragmentRectForGlyph(i), plain.manager.lineFragmentRectForGlyph(i)) << "glyph " << i;
    }
}

// Runs in the font that opens the paragraph are laid out in the layout's own font, without a
// format of their own: they must stand exactly where a format on every run puts them, whichever
// font opens the paragraph.
TEST(LayoutManagerParagraphs, RunsInTheOpeningFontLayOutLikeFormattedRuns)
{
    const Font body(TestEnvironment::loadDejaVuSans(), 15);
    const Font bold = body.withWeight(QFont::Bold);
    const Font small = body.withSize(11);
    struct Run {
        QString text;
        Font font;
    };
    const QList<std::pair<const char *, QList<Run>>> cases = {
        {"body first",
         {{QStringLiteral("Take a long AVATAR walk "), body}, {QStringLiteral("WAVE bold "), bold}, {QStringLiteral("To Yo in the body font again, "), body},
          {QStringLiteral("small print "), small}, {QStringLiteral("and the body to the end of the line and on"), body}}},
        {"bold first",
         {{QStringLiteral("Bold "), bold}, {QStringLiteral("AV body text To Yo that wraps over the line "), body}, {QStringLiteral("LT bold "), bold},
          {QStringLiteral("and the body once more after it all"), body}}},
    };
    for (const auto &[name, runs] : cases) {
        QString text;
        for (const Run &run : runs)
            text += run.text;
        // The whole text starts in the body font, and the loop below then sets each run's font in
        // the storage and in the reference formats alike.
        Stack stack(text, 300);
        QList<QTextLayout::FormatRange> formats;
        qsizetype at = 0;
        for (const Run &run : runs) {
            stack.storage.addAttribute(TextAttribute::font, run.font, {at, run.text.size()});
            QTextCharFormat format;
            format.setFont(run.font.qfont());
            formats.append({int(at), int(run.text.size()), format});
            at += run.text.size();
        }

        // The reference also takes the first run's font as its own, but carries an explicit format
        // on every run, so both ways of giving the font meet here.
        QTextLayout reference(text, runs.first().font.qfont());
        reference.setFormats(formats);
        QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        reference.setTextOption(option);
        reference.beginLayout();
        for (QTextLine line = reference.createLine(); line.isValid(); line = reference.createLine()) {
            // The padding is taken off on both sides and added again as the line's x, so cursorToX
            // gives the same coordinates as locationForGlyph.
            line.setLineWidth(300 - 2 * stack.container.lineFragmentPadding());
            line.setPosition({stack.container.lineFragmentPadding(), 0});
        }
        reference.endLayout();
        // The comparison has to include a wrap, where a width that is slightly off would move
        // whole words.
        ASSERT_GE(reference.lineCount(), 2) << name;

        for (qsizetype i = 0; i < text.size(); ++i) {
            const QTextLine line = reference.lineForTextPosition(int(i));
            EXPECT_EQ(stack.manager.locationForGlyph(i).x(), line.cursorToX(int(i))) << name << ", glyph " << i;
            // A line's height includes the leading only when it is positive; a negative leading
            // does not shrink the line.
            EXPECT_EQ(stack.manager.lineFragmentRectForGlyph(i).height(), line.ascent() + line.descent() + std::max<qreal>(0, line.leading()))
                << name << ", glyph " << i;
        }
    }
}

// Runs met again are not shaped again but copied from their first shaping: wherever the same
// text, short or long, comes back in another font, letter spacing, paragraph font, direction or
// alignment, or needs a fallback font, every paragraph must still lay out exactly like one shaped
// afresh.
TEST(LayoutManagerParagraphs, RepeatedRunsLayOutLikeFreshlyShapedOnes)
{
    const Font body(TestEnvironment::loadDejaVuSans(), 15);
    const Font bold = body.withWeight(QFont::Bold);
    const Font mono(QStringLiteral("DejaVu Sans Mono"), 13);
    // A kern of 0 means that no attribute is set at all, so such runs keep the font's plain
    // spacing.
    struct Run {
        QString text;
        Font font;
        qreal kern = 0;
    };
    struct Paragraph {
        const char *name;
        QList<Run> runs;
        bool justified = false;
    };
    const QString code = QStringLiteral("code");
    const QString joint = QStringLiteral(" and ");
    // The bracket is mirrored in right-to-left text, so the same characters need other glyphs
    // there than between Latin words.
    const QString marks = QStringLiteral(" (!?.., ");
    const QString shalom = QStringLiteral("\u05E9\u05DC\u05D5\u05DD");
    // Longer than the short runs, and wider than a line.
    const QString sentence = QStringLiteral("a sentence long enough to wrap and be kept among the longer runs, ");
    const QList<Paragraph> paragraphs = {
        {"body first", {{QStringLiteral("Take "), body}, {code, bold}, {joint, body}, {code, mono}, {QStringLiteral(" again"), body}}},
        {"bold first", {{code, bold}, {joint, body}, {code, mono}, {QStringLiteral(" again"), body}}},
        {"the first again", {{QStringLiteral("Take "), body}, {code, bold}, {joint, body}, {code, mono}, {QStringLiteral(" again"), body}}},
        {"letter spaced", {{QStringLiteral("Take "), body}, {code, bold}, {joint, body, 2.5}, {code, mono, 1}, {joint, body}}},
        // Punctuation between two words takes their direction.
        {"left to right with a Hebrew word", {{code, body}, {marks, bold}, {code, body}, {joint, bold}, {shalom, bold}, {joint, body}}},
        {"right to left", {{shalom, body}, {marks, bold}, {shalom, body}, {code, bold}, {joint, body}, {shalom, bold}}},
        {"fallback fonts", {{QStringLiteral("\u6F22\u5B57"), body}, {joint, body}, {code, bold}, {QStringLiteral("\u6F22\u5B57 "), bold}, {code, mono}}},
        {"justified",
         {{QStringLiteral("Words "), body}, {code, bold}, {joint, body}, {code, mono}, {joint, body}, {code, bold}, {joint, body},
          {QStringLiteral("more words to wrap over the line "), body}, {code, mono}, {joint, body}, {code, bold}, {joint, body}, {code, mono}},
         true},
        {"a long run", {{sentence, body}, {code, mono}, {sentence, bold}, {code, body}}},
        {"the long run again", {{code, bold}, {sentence, body}, {code, mono}, {sentence, bold}}},
        {"the long run justified", {{code, mono}, {sentence, body}, {code, bold}, {sentence, body}, {code, mono}}, true},
    };

    // A run is kept when met a second time: three rounds of the paragraphs lay out every run
    // from the cache at least once.
    constexpr int rounds = 3;
    // All rounds go into one text in one storage, so the same manager meets each run again and
    // again.
    QString text;
    for (int round = 0; round < rounds; ++round) {
        for (const Paragraph &paragraph : paragraphs) {
            for (const Run &run : paragraph.runs)
                text += run.text;
            text += u'\n';
        }
    }
    const qreal width = 300;
    // Applies the fonts, kerning and alignment of one paragraph from a given offset. The same
    // lambda styles the long text and the lone copy, so the two cannot differ in attributes.
    auto style = [](Stack &stack, qsizetype at, const Paragraph &paragraph) {
        const qsizetype start = at;
        for (const Run &run : paragraph.runs) {
            stack.storage.addAttribute(TextAttribute::font, run.font, {at, run.text.size()});
            if (run.kern != 0)
                stack.storage.addAttribute(TextAttribute::kern, run.kern, {at, run.text.size()});
            at += run.text.size();
        }
        // The style covers one character more than the runs, so that the paragraph's line feed
        // carries it too.
        ParagraphStyle justified;
        justified.alignment = TextAlignment::justified;
        if (paragraph.justified)
            stack.storage.addAttribute(TextAttribute::paragraphStyle, justified, {start, at - start + 1});
    };
    // The glyphs themselves, beyond their positions: a mirrored bracket is as wide as the other.
    auto render = [width](Stack &stack, TextRange glyphs) {
        QImage image(int(width), 240, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        // Shifts the first line's top to the image's top, so a paragraph far down in the long text
        // can be compared with the same one standing alone.
        stack.manager.drawGlyphsForGlyphRange(painter, glyphs, {0, -stack.manager.lineFragmentRectForGlyph(glyphs.location).y()});
        return image;
    };
    Stack stack(text, width);
    qsizetype at = 0;
    for (int round = 0; round < rounds; ++round) {
        for (const Paragraph &paragraph : paragraphs) {
            SCOPED_TRACE(round);
            const qsizetype start = at;
            style(stack, start, paragraph);
            QString content;
            QList<QTextLayout::FormatRange> formats;
            for (const Run &run : paragraph.runs) {
                QTextCharFormat format;
                format.setFont(run.font.qfont());
                if (run.kern != 0) {
                    // Absolute spacing adds the value itself after each letter, like the kern
                    // attribute, where Qt's percentage type would scale the letter's advance.
                    format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
                    format.setFontLetterSpacing(run.kern);
                }
                formats.append({int(content.size()), int(run.text.size()), format});
                content += run.text;
            }
            // One more than the content, for the line feed that the reference leaves out.
            at += content.size() + 1;

            QTextLayout reference(content, paragraph.runs.first().font.qfont());
            reference.setFormats(formats);
            // The direction comes from the first strong character, so a paragraph opening with the
            // Hebrew word is right-to-left and aligned right.
            const bool rightToLeft = content.isRightToLeft();
            QTextOption option(paragraph.justified ? Qt::AlignJustify : rightToLeft ? Qt::AlignRight : Qt::AlignLeft);
            option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            option.setTabStopDistance(28);
            reference.setTextOption(option);
            reference.beginLayout();
            const qreal padding = stack.container.lineFragmentPadding();
            for (QTextLine line = reference.createLine(); line.isValid(); line = reference.createLine()) {
                line.setLineWidth(width - 2 * padding);
                line.setPosition({padding, 0});
            }
            reference.endLayout();
            // The last line of a justified paragraph is not stretched, so a single line would
            // leave justification untested.
            if (paragraph.justified)
                ASSERT_GE(reference.lineCount(), 2);

            for (qsizetype i = 0; i < content.size(); ++i) {
                const QTextLine line = reference.lineForTextPosition(int(i));
                // cursorToX may move the position it is given to a valid cursor position, so it
                // works on a copy and the loop index stays as it is.
                int position = int(i);
                EXPECT_EQ(stack.manager.locationForGlyph(start + i).x(), line.cursorToX(&position)) << paragraph.name << ", glyph " << i;
                EXPECT_EQ(stack.manager.lineFragmentRectForGlyph(start + i).height(), line.ascent() + line.descent() + std::max<qreal>(0, line.leading()))
                    << paragraph.name << ", glyph " << i;
            }
            // The paragraph alone in its own manager, closed by a line feed as it is in the long
            // text. Comparing pixels catches wrong glyphs that happen to have the right widths.
            Stack lone(content + u'\n', width);
            style(lone, 0, paragraph);
            EXPECT_EQ(render(stack, {start, content.size()}), render(lone, {0, content.size()})) << paragraph.name;
        }
    }
}

TEST(LayoutManagerHiddenGlyphs, AnchorIsExactlyAsWideAsTheDelegateSays)
{
    // Covers no width, a fraction and a width far beyond any letter.
    for (const qreal width : {0.0, 1.0, 13.25, 120.5}) {
        Stack stack(QStringLiteral("a|b"));
        stack.storage.addAttribute(anchorWidth, width, {1, 1});
        const qreal anchor = stack.manager.locationForGlyph(1).x();
        const qreal after = stack.manager.locationForGlyph(2).x();
        // Qt lays text out in steps of 1/64, so that is as close as a width can be expected to
        // come.
        EXPECT_NEAR(after - anchor, width, 1.0 / 64) << width;
        // Even at width 0 the anchor is a control glyph and not a null one, which is what keeps
        // its line from collapsing.
        EXPECT_FALSE(stack.manager.isNullGlyph(1));
        EXPECT_TRUE(stack.manager.propertyForGlyph(1).testFlag(GlyphProperty::controlCharacter));
    }
}

TEST(LayoutManagerHiddenGlyphs, AnchorsStayExactInJustifiedParagraphs)
{
    // The anchor sits mid-line between stretched spaces; at every width the lines around it are
    // justified and it keeps its own width.
    const QString text = QStringLiteral("some words before the | anchor and many more words after it so that the paragraph wraps "
                                        "over several lines at every width tried here");
    const qsizetype anchorAt = text.indexOf(u'|');
    for (const qreal width : {180.0, 230.0, 290.0, 370.0}) {
        Stack stack(text, width);
        ParagraphStyle justified;
        justified.alignment = TextAlignment::justified;
        stack.storage.addAttribute(TextAttribute::paragraphStyle, justified, {0, text.size()});
        stack.storage.addAttribute(anchorWidth, 30.0, {anchorAt, 1});
        TextRange line;
        const QRectF used = stack.manager.lineFragmentUsedRectForGlyph(anchorAt, &line);
        // Justification stretches every line but the last, so the anchor would go untested if it
        // stood there.
        ASSERT_LT(line.end(), text.size()) << "the anchor's line is not the last: it is justified";
        EXPECT_NEAR(used.right(), width, 0.5) << "justified to the right edge at " << width;
        const qreal anchor = stack.manager.locationForGlyph(anchorAt).x();
        const qreal after = stack.manager.locationForGlyph(anchorAt + 1).x();
        // The spaces around the anchor grow, yet the distance to the next glyph must stay 30: the
        // anchor takes no share of the extra width.
        EXPECT_NEAR(after - anchor, 30.0, 1.0 / 64) << width;
    }
}

TEST(LayoutManagerHiddenGlyphs, HiddenParagraphTakesNoHeightUnlessAnchored)
{
    // Three paragraphs; the middle one is all hidden marks.
    Stack stack(QStringLiteral("one\n---\nthree"));
    const qreal lineHeight = stack.manager.lineFragmentRectForGlyph(0).height();
    stack.hide({4, 3});
    // The paragraph's line feed at 7 is not hidden, yet the line has no height, since nothing
    // visible is left on it.
    EXPECT_EQ(stack.manager.lineFragmentRectForGlyph(5).height(), 0);
    // Glyph 9 is in "three", which now directly follows the first line.
    EXPECT_EQ(stack.manager.lineFragmentRectForGlyph(9).y(), lineHeight);
    // A zero-width anchor on its last character keeps the line one line high.
    stack.storage.addAttribute(anchorWidth, 0, {6, 1});
    // Character 6 is hidden and an anchor at once; the anchor wins in the delegate and brings the
    // line's height back.
    EXPECT_EQ(stack.manager.lineFragmentRectForGlyph(5).height(), lineHeight);
    EXPECT_EQ(stack.manager.lineFragmentRectForGlyph(9).y(), 2 * lineHeight);
}

TEST(LayoutManagerHiddenGlyphs, FoldedParagraphsCollapseToZeroHeight)
{
    Stack stack(QStringLiteral("# Head\nbody one\n\nbody two\n# Next"));
    const qreal lineHeight = stack.manager.lineFragmentRectForGlyph(0).height();
    // The body keeps its line feeds as glyphs; the fragment hook flattens every line.
    stack.storage.addAttribute(folded, true, {7, 19});
    // The folded range runs from 7 to 25. The line feed at 15 lies inside it but keeps its glyph,
    // while the letter at 7 becomes null.
    EXPECT_FALSE(stack.manager.isNullGlyph(15));
    EXPECT_TRUE(stack.manager.isNullGlyph(7));
    for (qsizetype glyph : {7, 16, 17})
        EXPECT_EQ(stack.manager.lineFragmentRectForGlyph(glyph).height(), 0) << glyph;
    // Two body paragraphs and the empty one between them add nothing, so "# Next" at 26 sits one
    // line down and the whole text is two lines high.
    EXPECT_EQ(stack.manager.lineFragmentRectForGlyph(26).y(), lineHeight);
    EXPECT_EQ(stack.manager.usedRectForTextContainer(&stack.container).height(), 2 * lineHeight);
}

TEST(LayoutManagerParagraphs, SpacingBeforeHiddenMarksIsAppliedOnceByTheHook)
{
    Stack stack(QStringLiteral("intro\n## Title\nplain\n"));
    ParagraphStyle heading;
    heading.paragraphSpacingBefore = 14;
    // The title paragraph covers 6 to 14 and "plain" covers 15 to 20, each with its line feed, so
    // both carry the spacing of 14.
    stack.storage.addAttribute(TextAttribute::paragraphStyle, heading, {6, 9});
    stack.storage.addAttribute(TextAttribute::paragraphStyle, heading, {15, 6});
    const qreal lineHeight = stack.manager.lineFragmentRectForGlyph(0).height();

    // Marks shown: the layout applies the spacing itself, for both paragraphs.
    EXPECT_EQ(stack.manager.lineFragmentRectForGlyph(9).height(), lineHeight + 14);
    // A glyph's y is its baseline inside the fragment, so the spacing shows up there as 14 more
    // than on the unspaced first line.
    EXPECT_EQ(stack.manager.locationForGlyph(9).y(), 14 + stack.manager.baselineOffsetForGlyph(0));

    // Marks hidden: the layout leaves the spacing to the hook, which adds it once.
    stack.hide({6, 3});
    stack.delegate.headingAir = true;
    // The delegate's switch is not stored in the text, so nothing else would make the manager ask
    // the hook again.
    stack.manager.invalidateLayoutForCharacterRange({0, stack.storage.length()});
    const QRectF title = stack.manager.lineFragmentRectForGlyph(9);
    EXPECT_EQ(title.height(), lineHeight + 14);
    // The fragment starts where the line above ends, and only the used part begins 14 lower. Had
    // layout and hook both added the spacing, the height above would be 28 more than a line.
    EXPECT_EQ(stack.manager.lineFragmentUsedRectForGlyph(9).y(), title.y() + 14);
    EXPECT_EQ(stack.manager.baselineOffsetForGlyph(9), 14 + stack.manager.baselineOffsetForGlyph(0));
    // A paragraph not starting with hidden marks is left to the layout: still 14, not 28.
    EXPECT_EQ(stack.manager.lineFragmentRectForGlyph(16).height(), lineHeight + 14);
}

TEST(LayoutManagerParagraphs, LineHeightMultipleScalesTheNaturalHeightBeforeTheLimits)
{
    // The trailing line feed gives an extra line fragment after the text, which is measured here
    // as well.
    Stack plain(QStringLiteral("one\n"));
    const qreal natural = plain.manager.lineFragmentRectForGlyph(0).height();
    const qreal baseline = plain.manager.baselineOffsetForGlyph(0);
    const qreal extra = plain.manager.extraLineFragmentRect().height();

    // A limit or a multiple of 0 means not set. The multiple is applied first and the limits after
    // it: a natural height of 20 at 1.5 gives 30, which a maximum of 24 cuts to 24.
    struct Case {
        qreal multiple, minimum, maximum, height;
    } cases[] = {
        {1.5, 0, 0, natural * 1.5},
        {0.5, 0, 0, natural * 0.5},
        {1.5, 0, natural * 1.2, natural * 1.2},
        {0.5, natural, 0, natural},
        {0, 0, 0, natural},
    };
    for (const Case &item : cases) {
        Stack stack(QStringLiteral("one\n"));
        ParagraphStyle style;
        style.lineHeightMultiple = item.multiple;
        style.minimumLineHeight = item.minimum;
        style.maximumLineHeight = item.maximum;
        stack.storage.addAttribute(TextAttribute::paragraphStyle, style, {0, 4});
        // In the fourth case the multiple halves the line and the minimum raises it back to the
        // natural height.
        EXPECT_DOUBLE_EQ(stack.manager.lineFragmentRectForGlyph(0).height(), item.height) << item.multiple;
        // The added height sits above the glyphs.
        EXPECT_DOUBLE_EQ(stack.manager.baselineOffsetForGlyph(0), baseline + item.height - natural) << item.multiple;
        // The extra line follows the same rule, so its height changes by the same ratio as the
        // paragraph's line.
        EXPECT_DOUBLE_EQ(stack.manager.extraLineFragmentRect().height(), extra * item.height / natural) << item.multiple;
    }
}

TEST(LayoutManagerParagraphs, OffsetsStayUtf16OffsetsOfTheOriginalText)
{
    // CRLF is one paragraph break; the emoji is two units; "é" is e + a combining acute.
    const QString text = QStringLiteral("a\r\nb\U0001F600c") + QStringLiteral("e\u0301d\r\n");
    // The offsets are a 0, CRLF 1 and 2, b 3, the emoji 4 and 5, c 6, e with its accent 7 and 8, d
    // 9, and CRLF 10 and 11.
    Stack stack(text);
    ASSERT_EQ(stack.storage.length(), text.size());
    TextRange first;
    TextRange second;
    stack.manager.lineFragmentRectForGlyph(0, &first);
    stack.manager.lineFragmentRectForGlyph(3, &second);
    // The line takes in both units of its CRLF, so the next one starts at 3 and holds the
    // remaining 9 units.
    EXPECT_EQ(first, TextRange(0, 3));
    EXPECT_EQ(second, TextRange(3, text.size() - 3));
    EXPECT_GT(stack.manager.extraLineFragmentRect().height(), 0);
    // The final CRLF opens an empty last line, which lies directly below the second one.
    EXPECT_EQ(stack.manager.extraLineFragmentRect().y(), stack.manager.lineFragmentRectForGlyph(3).bottom());

    // Insertion points round-trip through points; none falls inside the emoji or the cluster.
    const qsizetype emoji = 4;
    const qsizetype c = 6;
    const qsizetype e = 7;
    const qsizetype d = 9;
    for (qsizetype index : {qsizetype(3), emoji, c, e, d}) {
        const QRectF caret = stack.manager.insertionPointRect(index);
        EXPECT_EQ(stack.manager.insertionIndexForPoint(caret.center(), &stack.container), index) << index;
    }
    // The emoji's full width lies before c; the second half of the surrogate pair adds no position
    // of its own.
    EXPECT_GT(stack.manager.locationForGlyph(c).x(), stack.manager.locationForGlyph(emoji).x() + 5);
    // The point over the right half of the emoji is still the emoji's first unit.
    const qreal emojiMiddle = (stack.manager.locationForGlyph(emoji).x() + stack.manager.locationForGlyph(c).x()) / 2;
    const qreal y = stack.manager.lineFragmentRectForGlyph(emoji).center().y();
    EXPECT_EQ(stack.manager.characterIndexForPoint({emojiMiddle + 1, y}, &stack.container), emoji);
    // A point far to the right gives the place before the closing CRLF, 10, and not one between
    // its two units. A point below all lines gives the very end, 12.
    EXPECT_EQ(stack.manager.insertionIndexForPoint({9999, y}, &stack.container), text.size() - 2);
    EXPECT_EQ(stack.manager.insertionIndexForPoint({0, 9999}, &stack.container), text.size());
}

TEST(LayoutManagerParagraphs, IncrementalRelayoutMatchesAFreshLayout)
{
    // Random edits, including ones that make and split CRLF pairs and join paragraphs.
    QRandomGenerator random(31);
    // The last piece is empty, so with it the edit only deletes.
    const QStringList pieces{QStringLiteral("\n"), QStringLiteral("\r"), QStringLiteral("\r\n"), QStringLiteral("word "),
                             QStringLiteral("x"), QStringLiteral("\u2029"), QString()};
    Stack stack(QStringLiteral("alpha beta\r\ngamma\n\ndelta epsilon zeta eta theta iota kappa lambda mu\rnu\n"), 220);
    for (int step = 0; step < 150; ++step) {
        const qsizetype length = stack.storage.length();
        const qsizetype at = random.bounded(int(length) + 1);
        // The place may be the very end of the text, and the length of up to 3 is cut to what is
        // left there.
        const TextRange range{at, std::min<qsizetype>(random.bounded(4), length - at)};
        stack.storage.replaceCharacters(range, pieces[random.bounded(int(pieces.size()))]);
        if (random.bounded(3) == 0)
            stack.hide({random.bounded(int(stack.storage.length()) + 1), 2});
        // The layouts are compared after every tenth step only, so the changes of ten edits are
        // pending at once when the manager is asked.
        if (step % 10 != 9)
            continue;
        Stack fresh(stack.storage.string(), 220);
        // Brings over the attributes as well as the text, so the fresh layout hides the same
        // characters.
        fresh.storage.setAttributedString(stack.storage);
        for (qsizetype g = 0; g < stack.storage.length(); ++g) {
            TextRange a;
            TextRange b;
            // An assertion rather than an expectation, since one wrong line would shift all those
            // below it and flood the output.
            ASSERT_EQ(stack.manager.lineFragmentRectForGlyph(g, &a), fresh.manager.lineFragmentRectForGlyph(g, &b)) << step << " " << g;
            ASSERT_EQ(a, b);
            ASSERT_EQ(stack.manager.locationForGlyph(g), fresh.manager.locationForGlyph(g));
        }
        ASSERT_EQ(stack.manager.extraLineFragmentRect(), fresh.manager.extraLineFragmentRect());
    }
}

TEST(LayoutManagerParagraphs, RefusedBreakMovesToAnEarlierOpportunity)
{
    // "aaa bbb ccc" in a box that fits two words per line breaks before "ccc" (index 8).
    Stack stack(QStringLiteral("aaa bbb ccc ddd"));
    // Room for the first two words and a few units more, but not for a third word.
    const qreal twoWords = stack.font.width(QStringLiteral("aaa bbb ")) + 2 * 5 + 2;
    stack.container.setSize({twoWords, TextContainer::unboundedHeight});
    TextRange line;
    stack.manager.lineFragmentRectForGlyph(0, &line);
    ASSERT_EQ(line, TextRange(0, 8));
    // Refusing the break at 8 leaves the one at 4, so the first line shrinks to "aaa " and "bbb"
    // moves down to join "ccc".
    stack.delegate.refusedBreaks = {8};
    // The list belongs to the delegate, so the lines already laid out have to be invalidated by
    // hand.
    stack.manager.invalidateLayoutForCharacterRange({0, 15});
    stack.manager.lineFragmentRectForGlyph(0, &line);
    EXPECT_EQ(line, TextRange(0, 4));
    stack.manager.lineFragmentRectForGlyph(4, &line);
    EXPECT_EQ(line.location, 4);
    EXPECT_GT(line.length, 4) << "bbb and ccc stay together";
}

TEST(LayoutManagerParagraphs, HitTestingFindsGlyphsOnWrappedLines)
{
    Stack stack(QStringLiteral("first line of text\nsecond paragraph that wraps across lines\nthird"), 160);
    // The second paragraph runs from 19 to 59 and wraps at this width, so the indexes fall on
    // first, wrapped and last lines.
    for (qsizetype g : {0, 5, 19, 30, 45, 60}) {
        const QPointF location = stack.manager.locationForGlyph(g);
        const QRectF fragment = stack.manager.lineFragmentRectForGlyph(g);
        // One unit right of the glyph's left edge and two above its baseline, which is inside the
        // glyph and in its left half, hence the fraction below 0.5.
        const QPointF point(fragment.x() + location.x() + 1, fragment.y() + location.y() - 2);
        // Starts outside the valid range, so the checks below fail if the call does not set it.
        qreal fraction = -1;
        EXPECT_EQ(stack.manager.glyphIndexForPoint(point, &stack.container, &fraction), g);
        EXPECT_GE(fraction, 0);
        EXPECT_LT(fraction, 0.5);
        // The rectangle is only 10 wide at the line's left edge, yet the range must contain g:
        // glyphs are returned by whole lines.
        const TextRange inRect = stack.manager.glyphRangeForBoundingRect(QRectF(0, fragment.y() + 1, 10, 1), &stack.container);
        EXPECT_TRUE(inRect.contains(g));
    }
    int fragments = 0;
    stack.manager.enumerateLineFragmentsForGlyphRange({19, 40}, [&](QRectF, QRectF, TextContainer *, TextRange, bool &) { ++fragments; });
    EXPECT_GE(fragments, 3);
    // The text does not end in a line break, so there is no empty line after it.
    EXPECT_FALSE(stack.manager.extraLineFragmentTextContainer());
}

TEST(LayoutManagerDrawing, TemporaryAttributesFollowEditsAndDraw)
{
    Stack stack(QStringLiteral("find me here"));
    stack.manager.addTemporaryAttribute(TextAttribute::backgroundColor, Color(Qt::yellow), {5, 2});
    // Three characters go in before the coloured word, so its attribute has to move from 5 to 8
    // and keep its length of 2.
    stack.storage.replaceCharacters({0, 0}, QStringLiteral(">> "));
    TextRange range;
    EXPECT_TRUE(stack.manager.temporaryAttribute(TextAttribute::backgroundColor, 8, &range).isValid());
    EXPECT_EQ(range, TextRange(8, 2));
    const QImage image = stack.render();
    const QRectF box = stack.manager.boundingRectForGlyphRange({8, 2}, &stack.container);
    // A point near the box's top left corner, above the low letters, shows the background and not
    // their ink.
    EXPECT_EQ(image.pixelColor(int(box.left()) + 1, int(box.top()) + 2), QColor(Qt::yellow));
    // The temporary attributes are drawing only: the storage never sees them.
    EXPECT_FALSE(stack.storage.attribute(TextAttribute::backgroundColor, 8).isValid());
}

TEST(LayoutManagerDrawing, UnderlineStylesAndAttachmentsAreDrawn)
{
    Stack stack(QStringLiteral("under\uFFFC"));
    QImage picture(20, 12, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    stack.storage.addAttribute(TextAttribute::attachment, picture, {5, 1});
    // The picture is 20 wide, so the position after it, which is the end of the text, lies 20
    // further on.
    EXPECT_NEAR(stack.manager.locationForGlyph(6).x() - stack.manager.locationForGlyph(5).x(), 20, 1.0 / 64);
    const QRectF line = stack.manager.lineFragmentRectForGlyph(5);
    const qreal baseline = line.y() + stack.manager.baselineOffsetForGlyph(5);
    // The picture is 12 high and stands on the baseline, so its centre is 10 to the right and 6
    // up.
    const QPointF pictureCentre(stack.manager.locationForGlyph(5).x() + 10, baseline - 6);

    const QImage plain = stack.render();
    EXPECT_EQ(plain.pixelColor(pictureCentre.toPoint()), QColor(Qt::red));
    for (int style : {UnderlineStyle::single, UnderlineStyle::thick, UnderlineStyle::single | UnderlineStyle::patternDot,
                      UnderlineStyle::single | UnderlineStyle::patternWave}) {
        // Each pass replaces the style of the one before, so each image shows a single style.
        stack.storage.addAttribute(TextAttribute::underlineStyle, style, {0, 5});
        // Blue sets the line apart from the black text and the white ground.
        stack.storage.addAttribute(TextAttribute::underlineColor, Color(Qt::blue), {0, 5});
        const QImage underlined = stack.render();
        int blue = 0;
        // Searches from the baseline down to the line's bottom. High blue with low red leaves out
        // white, which is high in both, and black, which is low in both.
        for (int y = int(baseline); y < int(line.bottom()); ++y) {
            for (int x = 0; x < 60; ++x)
                blue += underlined.pixelColor(x, y).blue() > 200 && underlined.pixelColor(x, y).red() < 100;
        }
        EXPECT_GT(blue, 5) << style;
    }
}
