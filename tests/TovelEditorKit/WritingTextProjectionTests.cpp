/*
 * Checks how attributed storage is turned into the text a reader is shown: hidden markers drop
 * out, and a glyph attribute puts its own text in their place. A projection carries the new
 * string, maps from storage positions and carets into it, and attribute runs over it. Maps are
 * indexed from the start of the requested range, not of the storage. Callers choose which parts
 * are built, and may take the run attributes through a visitor instead of having them stored.
 */
#include "TovelEditorKit/WritingTextProjection.h"

#include "TovelEditorKit/EditorAttributes.h"
#include "TovelText/AttributedString.h"

#include <gtest/gtest.h>

namespace {

using namespace EditorAttribute;

const QString bullet = QStringLiteral("\u2022");

// "- one **two**\n[^1] x": a hidden list marker drawn as a bullet, hidden bold marks, and a
// footnote reference drawn as its number.
AttributedString listAndFootnote()
{
    // By index: the list marker is 0-1, "one " 2-5, the bold marks 6-7 and 11-12 around "two" at
    // 8-10, the newline 13, the footnote reference 14-17 and " x" 18-19.
    AttributedString storage(QStringLiteral("- one **two**\n[^1] x"));
    storage.addAttribute(tovelHiddenMarker, true, {0, 2});
    // The bullet sits on the first character of its two-character marker, while the footnote glyph
    // below covers its whole reference. Either way the glyph comes out once.
    storage.addAttribute(tovelListGlyph, bullet, {0, 1});
    storage.addAttribute(tovelHiddenMarker, true, {6, 2});
    storage.addAttribute(TextAttribute::font, Font(QStringLiteral("DejaVu Sans"), 13, QFont::Bold), {8, 3});
    storage.addAttribute(tovelHiddenMarker, true, {11, 2});
    storage.addAttribute(tovelHiddenMarker, true, {14, 4});
    storage.addAttribute(tovelFootnoteReferenceGlyph, QStringLiteral("1"), {14, 4});
    return storage;
}

} // namespace

TEST(WritingTextProjectionTest, MapsEachStoragePositionAndCaretIntoTheShownText)
{
    const AttributedString storage = listAndFootnote();
    const struct {
        TextRange range;
        QString string;
        // One entry per storage character: its index in the shown string, or -1 when it shows
        // nothing. The bullet brings a space of its own, so storage 0 maps to 0, storage 1 to -1
        // and the "o" at 2 to 2.
        std::vector<qsizetype> positions;
        // One entry more than there are characters, because a caret can also stand after the last.
        // A caret among hidden characters takes the offset of the next shown text: 6, 7 and 8 all
        // give 6, just before "two". Inside a marker drawn as a glyph it stays before the glyph,
        // as 14 to 17 all give 10.
        std::vector<qsizetype> offsets;
    } cases[] = {
        {{0, 20},
         QStringLiteral("\u2022 one two\n1 x"),
         {0, -1, 2, 3, 4, 5, -1, -1, 6, 7, 8, -1, -1, 9, 10, -1, -1, -1, 11, 12},
         {0, 0, 2, 3, 4, 5, 6, 6, 6, 7, 8, 9, 9, 9, 10, 10, 10, 10, 11, 12, 13}},
        // Past the character that carries the bullet, the rest of its marker speaks nothing.
        {{1, 6}, QStringLiteral("one "), {-1, 0, 1, 2, 3, -1}, {0, 0, 1, 2, 3, 4, 4}},
        // Inside a footnote reference its glyph is still spoken, where the range starts.
        {{15, 5}, QStringLiteral("1 x"), {0, -1, -1, 1, 2}, {0, 0, 0, 1, 2, 3}},
    };
    for (const auto &c : cases) {
        const WritingTextProjection projection = WritingTextProjection::of(storage, c.range);
        EXPECT_EQ(projection.string, c.string) << c.range.location;
        EXPECT_EQ(projection.positions, c.positions) << c.range.location;
        EXPECT_EQ(projection.offsets, c.offsets) << c.range.location;
        // An empty set of parts asks for neither maps nor runs; the string must not depend on that
        // choice.
        EXPECT_EQ(WritingTextProjection::of(storage, c.range, {}).string, c.string) << "the string alone reads the same";
    }
}

TEST(WritingTextProjectionTest, RunsDropTheEditorsKeysAndMergeEqualNeighbours)
{
    const AttributedString storage = listAndFootnote();
    const WritingTextProjection projection = WritingTextProjection::of(storage, {0, storage.length()});
    QStringList pieces;
    for (qsizetype r = 0; r < projection.runs.size(); ++r) {
        for (const QString &key : projection.runs[r].attributes.keys())
            EXPECT_FALSE(key.startsWith(u"tovel")) << key.toStdString();
        // Neighbours with equal attributes should have been merged into one run, so two in a row
        // must differ.
        if (r > 0)
            EXPECT_NE(projection.runs[r].attributes, projection.runs[r - 1].attributes) << r;
        pieces.append(projection.string.mid(projection.runs[r].start, projection.runEnd(r) - projection.runs[r].start));
    }
    // The bullet, " one ", the hidden bold marks and the footnote glyph share the plain attributes.
    EXPECT_EQ(pieces, QStringList({QStringLiteral("\u2022 one "), QStringLiteral("two"), QStringLiteral("\n1 x")}));
}

TEST(WritingTextProjectionTest, DifferentMarkerValuesSpeakEachTheirGlyph)
{
    // Two hidden runs side by side with different marker values are two stretches, each with its glyph.
    AttributedString storage(QStringLiteral("abcd"));
    // The values true and 1 both hide text but must count as different, or "b" and "c" would fall
    // into one stretch.
    storage.addAttribute(tovelHiddenMarker, true, {0, 2});
    storage.addAttribute(tovelHiddenMarker, 1, {2, 2});
    // The glyph starts at the second character of its stretch and is still found. Each glyph is
    // followed by a space, so the result is "x" and "y" with a space after each, and "y" is spoken
    // once although it covers two characters.
    storage.addAttribute(tovelListGlyph, QStringLiteral("x"), {1, 1});
    storage.addAttribute(tovelListGlyph, QStringLiteral("y"), {2, 2});
    EXPECT_EQ(WritingTextProjection::of(storage, {0, 4}).string, QStringLiteral("x y "));
}

TEST(WritingTextProjectionTest, OnlyTheEditorsOwnKeysAreDropped)
{
    const QStringList own{tovelHiddenMarker,  tovelFootnoteReferenceGlyph, tovelFootnoteLabel, tovelFootnoteNoteLabel, tovelCalloutGlyph,
                          tovelListGlyph,     tovelQuoteBar,               tovelEmptyBlockAnchor, tovelSceneBreakGlyph, tovelCalloutKind,
                          tovelTaskChecked,   tovelDefinitionDescription,  tovelFootnoteRule};
    // Other keys of the editor's, some sharing the prefix, and the text system's own stay.
    const QStringList kept{tovelBlockBackground, tovelListItem, wavyUnderline, TextAttribute::link, TextAttribute::underlineStyle};
    for (const QString &key : own + kept) {
        // Each key gets the same value, so the key alone decides whether it stays. The kerning
        // beside it shows that dropping one attribute leaves the others in place.
        const TextAttributes attributes{{key, true}, {TextAttribute::kern, 1.0}};
        const TextAttributes projected = WritingTextProjection::projectedAttributes(attributes);
        EXPECT_EQ(projected.contains(key), kept.contains(key)) << key.toStdString();
        EXPECT_TRUE(projected.contains(TextAttribute::kern)) << key.toStdString();
    }
}

TEST(WritingTextProjectionTest, EachMarkedLineKeepsItsOwnAttributes)
{
    // Two list lines whose hidden markers differ only in font: each bullet keeps its line's font.
    AttributedString storage(QStringLiteral("- a\n- b\n- c"));
    const Font plain(QStringLiteral("DejaVu Sans"), 13);
    const Font bold(QStringLiteral("DejaVu Sans"), 13, QFont::Bold);
    for (const qsizetype line : {0, 4, 8}) {
        storage.addAttribute(tovelHiddenMarker, true, {line, 2});
        storage.addAttribute(tovelListGlyph, bullet, {line, 1});
        // The font covers the marker and the letter but not the newline, which leaves a run
        // without a font between the lines.
        storage.addAttribute(TextAttribute::font, line == 4 ? bold : plain, {line, 3});
    }
    const WritingTextProjection projection = WritingTextProjection::of(storage, {0, storage.length()});
    ASSERT_EQ(projection.string, QStringLiteral("\u2022 a\n\u2022 b\n\u2022 c"));
    QList<Font> fonts;
    for (const AttributedString::Run &run : projection.runs) {
        // The newline runs have no font and are skipped. Had the second bullet taken the first
        // line's font, the list would read plain, plain, bold, plain.
        if (const std::optional<Font> font = run.attributes.value(TextAttribute::font).font())
            fonts.append(*font);
    }
    EXPECT_EQ(fonts, QList<Font>({plain, bold, plain}));
}

TEST(WritingTextProjectionTest, AVisitorSeesEachRunsAttributesAsItStarts)
{
    AttributedString lines(QStringLiteral("- a\n- b **c**\n> d"));
    lines.addAttribute(tovelHiddenMarker, true, {0, 2});
    lines.addAttribute(tovelListGlyph, bullet, {0, 1});
    lines.addAttribute(tovelHiddenMarker, true, {4, 2});
    lines.addAttribute(tovelListGlyph, bullet, {4, 1});
    lines.addAttribute(TextAttribute::font, Font(QStringLiteral("DejaVu Sans"), 13, QFont::Bold), {4, 9});
    lines.addAttribute(tovelHiddenMarker, true, {8, 2});
    lines.addAttribute(tovelHiddenMarker, true, {11, 2});
    // The last line is marked as a scene break over its whole length, so the storage also ends in
    // a stretch with no visible text of its own.
    lines.addAttribute(tovelSceneBreakGlyph, true, {14, 3});
    lines.addAttribute(tovelHiddenMarker, true, {14, 3});
    for (const AttributedString &storage : {listAndFootnote(), lines}) {
        // The second range starts at 1, inside the opening list marker that both storages have. In
        // the second storage it also stops after index 14, inside the scene break.
        for (const TextRange range : {TextRange{0, storage.length()}, TextRange{1, storage.length() - 3}}) {
            const WritingTextProjection kept = WritingTextProjection::of(storage, range, WritingTextProjection::Part::attributes);
            QList<TextAttributes> visited;
            // With a visitor, the attributes are handed over as each run starts and the stored
            // runs keep just their start. Both ways must cut the text into the same runs.
            const WritingTextProjection seen = WritingTextProjection::of(
                storage, range, WritingTextProjection::Part::attributes,
                [&visited](const TextAttributes &attributes) { visited.append(attributes); });
            EXPECT_EQ(seen.string, kept.string);
            // The sizes are asserted before the loop, since it indexes all three lists by the same
            // number.
            ASSERT_EQ(seen.runs.size(), kept.runs.size()) << kept.string.toStdString();
            ASSERT_EQ(visited.size(), kept.runs.size());
            for (qsizetype r = 0; r < kept.runs.size(); ++r) {
                EXPECT_EQ(seen.runs[r].start, kept.runs[r].start) << r;
                EXPECT_EQ(visited[r], kept.runs[r].attributes) << r;
                EXPECT_TRUE(seen.runs[r].attributes.isEmpty()) << r;
            }
        }
    }
}
