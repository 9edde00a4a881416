/*
 * Checks how heading sizes follow the body size, and when HeadingAir::apply adds a heading's
 * spacing before to its line fragment. Laid takes a text through storage, restyle and layout with
 * AirDelegate installed, so two of them that differ in the air flag show what the hook adds. The
 * last test calls apply directly on made-up rectangles to see it decline.
 */
#include "HighlightFixture.h"

#include "TovelEditorKit/HeadingAir.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextContainer.h"

#include <gtest/gtest.h>

using namespace MarkdownHighlighter;

TEST(HeadingScale, ScaledSizes)
{
    struct Case {
        int level;
        qreal body;
        qreal size;
    };
    // Levels 1 to 3 scale by 26, 21 and 18 over 15, rounded to whole sizes: level 2 at 17 gives
    // 23.8, so 24. Levels 4 to 6 take the body size, and levels below 1 count as 1.
    const Case cases[] = {
        {1, 15, 26}, {2, 15, 21}, {3, 15, 18}, {4, 15, 15}, {5, 15, 15}, {6, 15, 15}, {2, 17, 24}, {0, 15, 26}, {-3, 15, 26},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(HeadingStyle::scaledSize(c.level, c.body), c.size) << c.level << " at " << c.body;

    // At 16 the same ratios give 27.7, 22.4, 19.2 and 16, rounded to 28, 22, 19 and 16. The other
    // arguments pass through unchanged.
    const HeadingStyle proportional = HeadingStyle::proportional(16, {18, 14}, 5, 7);
    EXPECT_EQ(proportional, (HeadingStyle{{28, 22, 19, 16}, {18, 14}, 5, 7}));
}

namespace {

// A delegate in the manner of the editor's: hidden marks take no room, and the fragment hook
// gives headings their air.
class AirDelegate : public LayoutManagerDelegate {
public:
    bool air = true;
    bool shouldGenerateGlyphs(LayoutManager &manager, QList<GlyphProperties> &properties, TextRange range) override
    {
        // The properties count from the start of the range and the storage from the start of the
        // text, hence range.location + i. The marker's presence decides, not its value.
        for (qsizetype i = 0; i < range.length; ++i) {
            if (manager.textStorage()->attribute(EditorAttribute::tovelHiddenMarker, range.location + i).isValid())
                properties[i] |= GlyphProperty::null;
        }
        return true;
    }
    bool shouldSetLineFragmentRect(LayoutManager &manager, QRectF &rect, QRectF &used, qreal &baseline, TextContainer *,
                                   TextRange glyphs) override
    {
        // apply edits the three references in place and reports whether it did. With air off it is
        // not called at all, which gives the plain layout to compare with.
        return air && HeadingAir::apply(manager, rect, used, baseline, glyphs);
    }
};

struct Laid {
    TextStorage storage;
    LayoutManager manager;
    TextContainer container{QSizeF(300, TextContainer::unboundedHeight)};
    AirDelegate delegate;

    Laid(const QString &text, bool air)
    {
        manager.addTextContainer(&container);
        delegate.air = air;
        // The delegate is set before any text arrives, so no glyph is made without it.
        manager.setDelegate(&delegate);
        manager.setDefaultFont(Font::systemFont(15));
        storage.addLayoutManager(&manager);
        storage.replaceCharacters({0, 0}, text);
        TestHighlightHost host;
        // Level 2 gets size 21 and a spacing before of 14, the difference the spacing test looks
        // for.
        host.adjust = [](Options &options) { options.heading = {{26, 21}, {20, 14}, 0, 0}; };
        host.restyle(storage);
        // Layout comes after the restyle, which sets the hidden marks and the heading spacing that
        // the delegate reads.
        manager.ensureLayoutForTextContainer(&container);
    }
    // The tests pass this character index as a glyph index too, and so rely on hidden characters
    // keeping a glyph, flagged null.
    qsizetype at(const QString &needle) const { return storage.string().indexOf(needle); }
};

} // namespace

TEST(HeadingAir, AHeadingWithHiddenMarksGetsItsSpacingBefore)
{
    const QString text = QStringLiteral("Intro\n\n## Title\nAfter\n");
    // Both hide the marks, which takes the paragraph's spacing before with them; one gives it back.
    Laid without(text, false);
    Laid with(text, true);
    const qsizetype title = with.at("Title");
    const QRectF plain = without.manager.lineFragmentRectForGlyph(title);
    const QRectF aired = with.manager.lineFragmentRectForGlyph(title);
    EXPECT_DOUBLE_EQ(aired.height(), plain.height() + 14);
    EXPECT_DOUBLE_EQ(with.manager.lineFragmentUsedRectForGlyph(title).top(), without.manager.lineFragmentUsedRectForGlyph(title).top() + 14);
    EXPECT_DOUBLE_EQ(with.manager.baselineOffsetForGlyph(title), without.manager.baselineOffsetForGlyph(title) + 14);
    // The paragraph after it follows the taller fragment.
    EXPECT_DOUBLE_EQ(with.manager.lineFragmentRectForGlyph(with.at("After")).top(),
                     without.manager.lineFragmentRectForGlyph(without.at("After")).top() + 14);
}

TEST(HeadingAir, LeavesOtherFragmentsAlone)
{
    struct Case {
        const char *name;
        const char *text;
        const char *line; // the fragment's first visible text
    };
    const Case cases[] = {
        {"first paragraph", "## Title\nAfter\n", "Title"},
        {"no hidden mark at the start", "Intro\n\nTitle\n===\n", "Title"},
        {"second line of a wrapped heading",
         "Intro\n\n# A heading long enough to wrap over two lines at this width ends here\n", "ends here"},
    };
    for (const Case &c : cases) {
        Laid laid(QString::fromUtf8(c.text), true);
        const qsizetype start = laid.at(QString::fromUtf8(c.line));
        TextRange fragment;
        // Fills fragment with the glyph range of the line that holds start; for the wrapped
        // heading that is a line beginning in mid-paragraph.
        laid.manager.lineFragmentRectForGlyph(start, &fragment);
        QRectF rect(0, 0, 300, 20), used(0, 0, 100, 20);
        qreal baseline = 15;
        EXPECT_FALSE(HeadingAir::apply(laid.manager, rect, used, baseline, fragment)) << c.name;
        EXPECT_EQ(rect, QRectF(0, 0, 300, 20)) << c.name;
        EXPECT_EQ(baseline, 15) << c.name;
    }

    // A heading whose spacing before is 0.
    TextStorage storage(QStringLiteral("Intro\n\n## Title\n"));
    LayoutManager manager;
    storage.addLayoutManager(&manager);
    TestHighlightHost host;
    host.adjust = [](Options &options) { options.heading = {{21}, {0}, 0, 0}; };
    host.restyle(storage);
    QRectF rect(0, 0, 300, 20), used(0, 0, 100, 20);
    qreal baseline = 15;
    // {10, 5} is the word Title: "Intro" and two line breaks take 0 to 6, the hidden "## " 7 to 9.
    // The paragraph is not the first and its marks are hidden, so the zero spacing is what makes
    // apply decline.
    EXPECT_FALSE(HeadingAir::apply(manager, rect, used, baseline, {10, 5}));
}
