#include "BlockTypographyFixture.h"

#include <gtest/gtest.h>

using namespace BlockTypography;

namespace {
QString referenceGlyph(const Highlighted &note, const QString &reference, qsizetype from = 0)
{
    const qsizetype at = note.at(reference, from);
    return note.value(EditorAttribute::tovelFootnoteReferenceGlyph, at + reference.size() - 1).string().value_or(QString());
}
} // namespace

TEST(BlockTypographyFootnotes, NumberingFollowsFirstReference)
{
    const QString text = QStringLiteral("See b[^b] and a[^a], b again[^b].\n\n[^a]: A note.\n[^b]: B note.\n[^unused]: never cited [^a]\n");
    const Numbering numbering = footnoteNumbering(text);
    EXPECT_EQ(numbering, (Numbering{{"b", 1}, {"a", 2}, {"unused", 3}}));
    const Highlighted note = typeset(text);
    EXPECT_EQ(referenceGlyph(note, "[^b]"), "1");
    EXPECT_EQ(referenceGlyph(note, "[^a]"), "2");
    const qsizetype definitionOfA = note.at("[^a]:");
    EXPECT_EQ(note.value(EditorAttribute::tovelListGlyph, note.at("A note")).string(), QStringLiteral("2"));
    EXPECT_EQ(note.value(EditorAttribute::tovelFootnoteNoteLabel, note.at("A note")).string(), QStringLiteral("a"));
    for (qsizetype i = definitionOfA; i < note.at("A note"); ++i)
        EXPECT_TRUE(note.hidden(i)) << i;
    // A reference inside a definition line is not raised.
    EXPECT_FALSE(note.hidden(note.at("[^a]", note.at("never"))));

    EXPECT_TRUE(footnoteNumbering(QStringLiteral("No notes here [x] [^ a]\n")).isEmpty());
    const Highlighted plain = typeset(QStringLiteral("No notes here.\n"));
    EXPECT_FALSE(plain.anyHidden());
}

TEST(BlockTypographyFootnotes, EndnotesAndGlyphs)
{
    const Numbering numbering = footnoteNumbering(QStringLiteral("x[^en1] y[^1] z[^en2] w[^en0]\n"));
    EXPECT_EQ(numbering, (Numbering{{"en1", 1}, {"1", 1}, {"en2", 2}, {"en0", 3}}));
    struct Case {
        const char *label;
        int number;
        const char *glyph;
    };
    const Case cases[] = {
        {"en1", 1, "i"},   {"en2", 2, "ii"},   {"en4", 4, "iv"}, {"en9", 3999, "mmmcmxcix"}, {"en1", 4000, "4000"},
        {"en1", 0, "1"},   {"a", 14, "14"},    {"a", 0, "1"},    {"a", -2, "1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(glyph(QString::fromUtf8(c.label), c.number), QString::fromUtf8(c.glyph)) << c.label << " " << c.number;
    for (const char *label : {"en1", "en27", "en0"})
        EXPECT_TRUE(isEndnote(QString::fromUtf8(label))) << label;
    for (const char *label : {"en", "enx", "en1a", "en\u0663", "e1", "EN1"})
        EXPECT_FALSE(isEndnote(QString::fromUtf8(label))) << label;
}

TEST(BlockTypographyFootnotes, ReferencesAreRaisedAfterTheirWord)
{
    const Highlighted note = typeset(QStringLiteral("Joined[^a][^b] and spaced[^c] [^d].\n"));
    EXPECT_EQ(referenceGlyph(note, "[^a]"), "1");
    EXPECT_EQ(referenceGlyph(note, "[^b]"), QStringLiteral(",\u20092"));
    EXPECT_EQ(referenceGlyph(note, "[^c]"), "3");
    EXPECT_EQ(referenceGlyph(note, "[^d]"), "4");
    const qsizetype last = note.at("[^a]") + 3;
    EXPECT_EQ(note.value(EditorAttribute::tovelFootnoteLabel, last).string(), QStringLiteral("a"));
    EXPECT_DOUBLE_EQ(note.font(last).pointSize(), 10);
    EXPECT_EQ(note.foreground(last), SystemColors::controlAccent());
    EXPECT_TRUE(note.hidden(note.at("[^a]")));
    EXPECT_FALSE(note.hidden(note.at(" and")));
}

TEST(BlockTypographyFootnotes, NotesSection)
{
    const QString text = QStringLiteral("Text[^1][^2][^3].\n\n[^1]: First.\n[^2]: Second.\n[^3]:\n");
    Highlighted note = typeset(text);
    const qsizetype first = note.at("[^1]:");
    const qsizetype second = note.at("[^2]:");
    EXPECT_DOUBLE_EQ(note.font(first).pointSize(), 11);
    EXPECT_EQ(note.foreground(note.at("First")), quietColor());
    EXPECT_DOUBLE_EQ(note.paragraph(first).headIndent, 25);
    EXPECT_DOUBLE_EQ(note.paragraph(first).paragraphSpacingBefore, 22);
    EXPECT_EQ(note.value(EditorAttribute::tovelFootnoteRule, first).color(), quietColor());
    EXPECT_DOUBLE_EQ(note.paragraph(second).paragraphSpacingBefore, 0);
    EXPECT_FALSE(note.has(EditorAttribute::tovelFootnoteRule, second));
    // A marker with nothing after it: number and anchor on its colon, line height kept.
    const qsizetype colon = note.text().size() - 2;
    EXPECT_EQ(note.value(EditorAttribute::tovelListGlyph, colon).string(), QStringLiteral("3"));
    EXPECT_TRUE(note.has(EditorAttribute::tovelEmptyBlockAnchor, colon));

    // Restyling only the second definition still knows which line is first.
    typographyHost().restyle(*note.storage, TextRange{second, 1});
    EXPECT_DOUBLE_EQ(note.paragraph(second).paragraphSpacingBefore, 0);
    EXPECT_FALSE(note.has(EditorAttribute::tovelFootnoteRule, second));
    EXPECT_TRUE(note.has(EditorAttribute::tovelFootnoteRule, first));
    EXPECT_EQ(note.value(EditorAttribute::tovelListGlyph, note.at("Second")).string(), QStringLiteral("2"));
}

TEST(BlockTypographyFootnotes, FoldedNotesBecomeOneSummaryLine)
{
    struct Case {
        const char *text;
        const char *summary;
    };
    const Case cases[] = {
        {"Text[^a].\n\n[^a]: One.\n[^b]: Two.\n[^c]: Three.\n[^d]: Four.\n", "4 notes"},
        {"Text[^a].\n\n[^a]: One.\n", "1 note"},
    };
    for (const Case &c : cases) {
        const Highlighted note = typeset(QString::fromUtf8(c.text), Profile::markdownEditor, true);
        const qsizetype first = note.at("[^a]:");
        const qsizetype firstEnd = note.at("\n", first) - 1;
        EXPECT_EQ(note.value(EditorAttribute::tovelNotesSummary, firstEnd).string(), QString::fromUtf8(c.summary));
        EXPECT_EQ(note.value(EditorAttribute::tovelFootnoteLabel, firstEnd).string(), QString());
        EXPECT_TRUE(note.has(EditorAttribute::tovelEmptyBlockAnchor, firstEnd));
        EXPECT_TRUE(note.has(EditorAttribute::tovelFootnoteRule, first));
        EXPECT_DOUBLE_EQ(note.paragraph(first).paragraphSpacingBefore, 22);
        EXPECT_DOUBLE_EQ(note.font(first).pointSize(), 11);
        for (qsizetype i = first; i <= firstEnd; ++i)
            EXPECT_TRUE(note.hidden(i));
        for (const char *other : {"[^b]:", "[^c]:", "[^d]:"}) {
            const qsizetype at = note.at(QString::fromUtf8(other));
            if (at < 0)
                continue;
            EXPECT_DOUBLE_EQ(note.font(at).pointSize(), 1) << other;
            EXPECT_DOUBLE_EQ(note.paragraph(at).maximumLineHeight, 1) << other;
            EXPECT_DOUBLE_EQ(note.paragraph(at).minimumLineHeight, 1) << other;
            EXPECT_FALSE(note.has(EditorAttribute::tovelNotesSummary, note.at("\n", at) - 1)) << other;
        }
    }
}
