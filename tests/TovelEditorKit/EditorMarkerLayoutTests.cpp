#include "HighlightFixture.h"

#include "TovelEditorKit/EditorMarkerLayoutDelegate.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextContainer.h"

#include <gtest/gtest.h>

namespace {

// A note laid out the way the live-preview editor lays it out: restyled by the test host, laid
// out through the editor's own delegate.
struct LaidNote {
    TextStorage storage;
    LayoutManager manager;
    TextContainer container;
    EditorMarkerLayoutDelegate delegate;

    explicit LaidNote(const QString &text, bool hidesMarkers = true, qreal width = 400, bool restyle = true)
        : container(QSizeF(width, TextContainer::unboundedHeight)), delegate(hidesMarkers)
    {
        manager.addTextContainer(&container);
        manager.setDelegate(&delegate);
        manager.setDefaultFont(Font::systemFont(15));
        storage.addLayoutManager(&manager);
        storage.replaceCharacters({0, 0}, text);
        if (restyle) {
            TestHighlightHost host;
            host.livePreview = hidesMarkers;
            host.restyle(storage);
        } else {
            storage.addAttribute(TextAttribute::font, Font::systemFont(15), {0, storage.length()});
        }
        relayout();
    }
    void relayout()
    {
        manager.invalidateGlyphsForCharacterRange({0, storage.length()}, 0);
        manager.invalidateLayoutForCharacterRange({0, storage.length()});
        manager.ensureLayoutForTextContainer(&container);
    }
    qsizetype at(const QString &needle, qsizetype from = 0) const { return storage.string().indexOf(needle, from); }
    qreal x(qsizetype index) { return manager.locationForGlyph(index).x(); }
    QRectF fragment(qsizetype index) { return manager.lineFragmentRectForGlyph(index); }
    bool isNull(qsizetype index) { return manager.isNullGlyph(index); }
    bool isControl(qsizetype index) { return manager.propertyForGlyph(index).testFlag(GlyphProperty::controlCharacter); }
};

} // namespace

TEST(MarkerLayout, HiddenMarksTakeNoRoomOnlyInLivePreview)
{
    const QString text = QStringLiteral("a **word** b\n");
    LaidNote shown(text, false);
    LaidNote hidden(text, true);
    const qsizetype stars = shown.at("**");
    const qsizetype word = shown.at("word");
    const Font font = shown.storage.attribute(TextAttribute::font, stars).font().value();
    EXPECT_FALSE(shown.isNull(stars));
    EXPECT_NEAR(shown.x(word) - shown.x(stars), font.width(QStringLiteral("**")), 0.5);
    for (qsizetype i : {stars, stars + 1, word + 4, word + 5})
        EXPECT_TRUE(hidden.isNull(i)) << i;
    EXPECT_DOUBLE_EQ(hidden.x(word), hidden.x(stars));
    EXPECT_DOUBLE_EQ(hidden.x(hidden.at(" b")), hidden.x(word + 4));
}

TEST(MarkerLayout, AnchorsKeepTheirLineAndItsIndent)
{
    // A thematic break whose characters are all hidden keeps one line height through its anchor.
    {
        LaidNote note(QStringLiteral("Above\n\n---\n\nBelow\n"));
        const qsizetype rule = note.at("---");
        ASSERT_TRUE(note.storage.attribute(EditorAttribute::tovelEmptyBlockAnchor, rule + 2).isValid());
        EXPECT_TRUE(note.isNull(rule));
        EXPECT_TRUE(note.isControl(rule + 2));
        const Font font = note.storage.attribute(TextAttribute::font, rule + 2).font().value();
        EXPECT_DOUBLE_EQ(note.manager.lineFragmentUsedRectForGlyph(rule + 2).height(), note.manager.defaultLineHeightForFont(font));
    }

    // A hidden mark opening a paragraph whose first line has its own indent stays a zero-width,
    // line-high box, so the first line keeps that indent; with equal indents it is a null glyph.
    // Presence hides: a false value hides as well as true.
    struct Case {
        qreal firstLineHeadIndent;
        qreal headIndent;
        AttributeValue hiddenValue;
        bool control;
    };
    const Case cases[] = {{30, 0, true, true}, {30, 0, false, true}, {12, 12, true, false}, {0, 0, false, false}};
    for (const Case &c : cases) {
        LaidNote note(QStringLiteral("xtext\n"), true, 400, false);
        ParagraphStyle style;
        style.firstLineHeadIndent = c.firstLineHeadIndent;
        style.headIndent = c.headIndent;
        note.storage.addAttribute(TextAttribute::paragraphStyle, style, {0, note.storage.length()});
        note.storage.addAttribute(EditorAttribute::tovelHiddenMarker, c.hiddenValue, {0, 1});
        note.relayout();
        EXPECT_EQ(note.isControl(0), c.control) << c.firstLineHeadIndent;
        EXPECT_EQ(note.isNull(0), !c.control) << c.firstLineHeadIndent;
        EXPECT_DOUBLE_EQ(note.x(1), note.x(0)) << "takes no width";
        EXPECT_NEAR(note.x(1), c.firstLineHeadIndent + note.container.lineFragmentPadding(), 0.01);
        EXPECT_DOUBLE_EQ(note.fragment(0).height(), note.manager.defaultLineHeightForFont(Font::systemFont(15)));
    }
}

TEST(MarkerLayout, FoldedSectionsCollapseButKeepTheirLineFeeds)
{
    for (bool hides : {true, false}) {
        LaidNote note(QStringLiteral("# Head\nbody one\nbody two\nAfter\n"), hides);
        const qsizetype body = note.at("body one");
        const qsizetype after = note.at("After");
        note.storage.addAttribute(EditorAttribute::foldedBody, true, {body, after - body});
        note.relayout();
        for (qsizetype line : {body, note.at("body two")}) {
            EXPECT_DOUBLE_EQ(note.fragment(line).height(), 0) << hides;
            EXPECT_TRUE(note.isNull(line)) << hides;
        }
        EXPECT_FALSE(note.isNull(after - 1)) << "the line feed stays a glyph";
        EXPECT_DOUBLE_EQ(note.fragment(after).top(), note.fragment(0).bottom()) << hides;
    }
}

TEST(MarkerLayout, FootnoteNumbersStayWithTheirWord)
{
    // At every width, no break between a word and its number, not even after a hyphen, where
    // the line breaker would otherwise break; nor right after the number when no space follows.
    const QString text = QStringLiteral("Some words before the well-[^1]known tail and word[^2]tail after it.\n\n[^1]: One.\n[^2]: Two.\n");
    for (qreal width = 110; width <= 400; width += 3) {
        LaidNote note(text, true, width);
        const qsizetype hyphen = note.at("-[^1]");
        const qsizetype firstNumber = note.at("]", hyphen);
        const qsizetype word = note.at("word[^2]");
        const qsizetype secondNumber = note.at("]", word);
        ASSERT_TRUE(note.storage.attribute(EditorAttribute::tovelFootnoteReferenceGlyph, firstNumber).isValid());
        EXPECT_EQ(note.fragment(hyphen), note.fragment(firstNumber)) << width;
        EXPECT_EQ(note.fragment(word), note.fragment(secondNumber)) << width;
        EXPECT_EQ(note.fragment(secondNumber), note.fragment(secondNumber + 1)) << width;
    }
}

TEST(MarkerLayout, AnchorBoxesTakeTheWidthOfWhatIsDrawnThere)
{
    LaidNote note(QStringLiteral("a[^x]b\n"), true, 400, false);
    const Font small = Font::systemFont(10);
    note.storage.addAttribute(EditorAttribute::tovelHiddenMarker, true, {1, 4});
    note.storage.addAttributes({{EditorAttribute::tovelFootnoteReferenceGlyph, QStringLiteral("12")}, {TextAttribute::font, small}}, {4, 1});
    note.relayout();
    EXPECT_NEAR(note.x(5) - note.x(4), small.width(QStringLiteral("12")) + 1, 0.01);
    const QRectF box = note.delegate.boundingBoxForControlGlyph(note.manager, 4, &note.container, {}, {}, 4);
    EXPECT_EQ(box, QRectF(0, 0, small.width(QStringLiteral("12")) + 1, note.manager.defaultLineHeightForFont(small)));

    // The order of the width: table pad, picture, label.
    note.storage.addAttribute(EditorAttribute::tovelTableCellPad, 33.0, {4, 1});
    EXPECT_DOUBLE_EQ(note.delegate.boundingBoxForControlGlyph(note.manager, 4, &note.container, {}, {}, 4).width(), 33);
    // Without a font of its own the anchor has no box; a character that is no anchor neither.
    note.storage.removeAttribute(TextAttribute::font, {4, 1});
    EXPECT_EQ(note.delegate.boundingBoxForControlGlyph(note.manager, 4, &note.container, {}, {}, 4), QRectF());
    EXPECT_EQ(note.delegate.boundingBoxForControlGlyph(note.manager, 0, &note.container, {}, {}, 0), QRectF());
}

TEST(MarkerLayout, HeadingAirIsAppliedOnceInBothModes)
{
    // Spacing before of a level-2 heading under the host's standard style: 14.
    for (bool hides : {true, false}) {
        LaidNote note(QStringLiteral("Intro line\n## Title\nAfter\n"), hides);
        const qsizetype title = note.at("Title");
        EXPECT_EQ(note.isNull(note.at("## ")), hides);
        const QRectF above = note.manager.lineFragmentUsedRectForGlyph(0);
        const QRectF used = note.manager.lineFragmentUsedRectForGlyph(title);
        EXPECT_DOUBLE_EQ(used.top() - note.fragment(0).bottom(), 14) << hides;
        EXPECT_GE(used.top(), above.bottom()) << hides;
    }
}
