/*
 * Checks how footnotes are numbered, raised in the text and laid out as a notes section, folded or
 * not. Numbers come from the whole text through footnoteNumbering, and typesetting stores them as
 * attributes: a raised glyph on the last character of a reference, a list glyph on the first
 * character of a note's text. The tests typeset short notes and read those attributes back. The
 * last one applies a chain of edits and checks the numbers and the rule after each.
 */
#include "BlockTypographyFixture.h"

#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

using namespace BlockTypography;

namespace {
// Reads the glyph from the closing bracket of the reference, where it is stored. `from` moves the
// search past earlier occurrences, and an empty string means that no glyph hangs there.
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
    // The reference to b comes first in the text, so it is 1 although a is defined first. A note
    // that is never cited still gets a number, after the cited ones.
    EXPECT_EQ(numbering, (Numbering{{"b", 1}, {"a", 2}, {"unused", 3}}));
    const Highlighted note = typeset(text);
    EXPECT_EQ(referenceGlyph(note, "[^b]"), "1");
    EXPECT_EQ(referenceGlyph(note, "[^a]"), "2");
    const qsizetype definitionOfA = note.at("[^a]:");
    EXPECT_EQ(note.value(EditorAttribute::tovelListGlyph, note.at("A note")).string(), QStringLiteral("2"));
    EXPECT_EQ(note.value(EditorAttribute::tovelFootnoteNoteLabel, note.at("A note")).string(), QStringLiteral("a"));
    // The whole marker is hidden, from its bracket through the colon and the space, because the
    // list glyph on the first letter of the note shows the number instead.
    for (qsizetype i = definitionOfA; i < note.at("A note"); ++i)
        EXPECT_TRUE(note.hidden(i)) << i;
    // A reference inside a definition line is not raised.
    EXPECT_FALSE(note.hidden(note.at("[^a]", note.at("never"))));

    // Neither bracket is a footnote mark: the first has no caret, and the second has a space in
    // its label.
    EXPECT_TRUE(footnoteNumbering(QStringLiteral("No notes here [x] [^ a]\n")).isEmpty());
    const Highlighted plain = typeset(QStringLiteral("No notes here.\n"));
    EXPECT_FALSE(plain.anyHidden());
}

TEST(BlockTypographyFootnotes, EndnotesAndGlyphs)
{
    const Numbering numbering = footnoteNumbering(QStringLiteral("x[^en1] y[^1] z[^en2] w[^en0]\n"));
    // Labels of the endnote form have a count of their own, so en1 and 1 are both number 1. The
    // count follows the order in the text, not the digits, which is why en0 comes out as 3.
    EXPECT_EQ(numbering, (Numbering{{"en1", 1}, {"1", 1}, {"en2", 2}, {"en0", 3}}));
    struct Case {
        const char *label;
        int number;
        const char *glyph;
    };
    // Endnotes use small Roman numerals, chosen by the number and not by the label: 3999 is mmm,
    // cm, xc, ix. From 4000 on the glyph falls back to digits, and a number below 1 shows as 1 for
    // both kinds.
    const Case cases[] = {
        {"en1", 1, "i"},   {"en2", 2, "ii"},   {"en4", 4, "iv"}, {"en9", 3999, "mmmcmxcix"}, {"en1", 4000, "4000"},
        {"en1", 0, "1"},   {"a", 14, "14"},    {"a", 0, "1"},    {"a", -2, "1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(glyph(QString::fromUtf8(c.label), c.number), QString::fromUtf8(c.glyph)) << c.label << " " << c.number;
    for (const char *label : {"en1", "en27", "en0"})
        EXPECT_TRUE(isEndnote(QString::fromUtf8(label))) << label;
    // The label must be lowercase "en" followed by nothing but ASCII digits, so a missing digit, a
    // trailing letter and the Arabic digit U+0663 are all refused.
    for (const char *label : {"en", "enx", "en1a", "en\u0663", "e1", "EN1"})
        EXPECT_FALSE(isEndnote(QString::fromUtf8(label))) << label;
}

TEST(BlockTypographyFootnotes, ReferencesAreRaisedAfterTheirWord)
{
    const Highlighted note = typeset(QStringLiteral("Joined[^a][^b] and spaced[^c] [^d].\n"));
    EXPECT_EQ(referenceGlyph(note, "[^a]"), "1");
    // A reference that directly follows another gets a comma and a thin space in front, or 1 and 2
    // would read as 12. A space between two references, as before [^d], makes this unnecessary.
    EXPECT_EQ(referenceGlyph(note, "[^b]"), QStringLiteral(",\u20092"));
    EXPECT_EQ(referenceGlyph(note, "[^c]"), "3");
    EXPECT_EQ(referenceGlyph(note, "[^d]"), "4");
    // The closing bracket is the character that stays to carry the glyph, label, smaller font and
    // accent colour. The opening bracket is hidden.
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
    // Only the first definition gets the extra space and the rule above it, since they separate
    // the notes section from the body text.
    EXPECT_DOUBLE_EQ(note.paragraph(first).paragraphSpacingBefore, 22);
    EXPECT_EQ(note.value(EditorAttribute::tovelFootnoteRule, first).color(), quietColor());
    EXPECT_DOUBLE_EQ(note.paragraph(second).paragraphSpacingBefore, 0);
    EXPECT_FALSE(note.has(EditorAttribute::tovelFootnoteRule, second));
    // A marker with nothing after it: number and anchor on its colon, line height kept.
    const qsizetype colon = note.text().size() - 2;
    // The text ends in a colon and a line break, so the colon is at size minus 2. With no note
    // text to carry the number, the colon does so.
    EXPECT_EQ(note.value(EditorAttribute::tovelListGlyph, colon).string(), QStringLiteral("3"));
    EXPECT_TRUE(note.has(EditorAttribute::tovelEmptyBlockAnchor, colon));

    // Restyling only the second definition still knows which line is first.
    typographyHost().restyle(*note.storage, TextRange{second, 1});
    // The scope was a single character of the second note. A pass that looked only inside its
    // scope would take this line for the first and give it the space and the rule.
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
    // The summary counts definitions, not references: only a is cited in the first text, yet it
    // says 4. One note takes the singular.
    const Case cases[] = {
        {"Text[^a].\n\n[^a]: One.\n[^b]: Two.\n[^c]: Three.\n[^d]: Four.\n", "4 notes"},
        {"Text[^a].\n\n[^a]: One.\n", "1 note"},
    };
    for (const Case &c : cases) {
        const Highlighted note = typeset(QString::fromUtf8(c.text), Profile::markdownEditor, true);
        const qsizetype first = note.at("[^a]:");
        const qsizetype firstEnd = note.at("\n", first) - 1;
        EXPECT_EQ(note.value(EditorAttribute::tovelNotesSummary, firstEnd).string(), QString::fromUtf8(c.summary));
        // The label is present but empty. A missing attribute would not compare equal to an empty
        // string, so this also checks that it was set.
        EXPECT_EQ(note.value(EditorAttribute::tovelFootnoteLabel, firstEnd).string(), QString());
        EXPECT_TRUE(note.has(EditorAttribute::tovelEmptyBlockAnchor, firstEnd));
        EXPECT_TRUE(note.has(EditorAttribute::tovelFootnoteRule, first));
        EXPECT_DOUBLE_EQ(note.paragraph(first).paragraphSpacingBefore, 22);
        EXPECT_DOUBLE_EQ(note.font(first).pointSize(), 11);
        for (qsizetype i = first; i <= firstEnd; ++i)
            EXPECT_TRUE(note.hidden(i));
        for (const char *other : {"[^b]:", "[^c]:", "[^d]:"}) {
            const qsizetype at = note.at(QString::fromUtf8(other));
            // The second text has only one note, so the other markers are not found and there is
            // nothing to check for them.
            if (at < 0)
                continue;
            // The remaining notes stay in the text but shrink to a font size and line height of 1,
            // so they take almost no room below the summary.
            EXPECT_DOUBLE_EQ(note.font(at).pointSize(), 1) << other;
            EXPECT_DOUBLE_EQ(note.paragraph(at).maximumLineHeight, 1) << other;
            EXPECT_DOUBLE_EQ(note.paragraph(at).minimumLineHeight, 1) << other;
            EXPECT_FALSE(note.has(EditorAttribute::tovelNotesSummary, note.at("\n", at) - 1)) << other;
        }
    }
}

// Typing styles a few paragraphs at a time while the numbers come from the whole text, which is
// not read again for an edit away from every footnote mark. Each step below is one edit from the
// one before, as typing makes them, and each must number and place its notes as a fresh read does.
TEST(BlockTypographyFootnotes, EveryEditNumbersAsAFreshReadDoes)
{
    const QRegularExpression definition(QStringLiteral(R"(^\[\^([^\]\s]+)\]:)"), QRegularExpression::MultilineOption);
    const QRegularExpression reference(QStringLiteral(R"(\[\^([^\]\s]+)\])"));
    QString text = QStringLiteral("See b[^b] and a[^a].\n\nMiddle words.\n\n[^a]: A.\n[^b]: B.\n");
    struct Step {
        const char *what;
        std::function<void(QString &)> edit;
    };
    const auto insertAt = [](const char *before, const char *inserted) {
        return [=](QString &t) { t.insert(t.indexOf(QLatin1String(before)), QString::fromUtf8(inserted)); };
    };
    // The steps build on each other and their order matters. Three of them insert before "
    // words.", so "[", "^" and "z]" grow from left to right into [^z], a new reference between the
    // others and the notes.
    const Step steps[] = {
        {"a word typed between references and notes", insertAt("iddle", "x")},
        {"a bracket typed", insertAt(" words.", "[")},
        {"a caret after it makes a mark", insertAt(" words.", "^")},
        {"the mark closed into a reference", insertAt(" words.", "z]")},
        {"a line after the notes", [](QString &t) { t.append(QStringLiteral("Tail line.\n")); }},
        {"a line break joins two notes", [](QString &t) { t.remove(t.indexOf(QLatin1String("\n[^b]:")), 1); }},
        {"a word typed before everything", [](QString &t) { t.prepend(QStringLiteral("Intro. ")); }},
        {"a paragraph typed above the notes", insertAt("[^a]:", "Above.\n\n")},
    };
    for (const Step &step : steps) {
        step.edit(text);
        SCOPED_TRACE(step.what);
        const Numbering fresh = footnoteNumbering(text);
        const Highlighted note = typeset(text);
        for (auto it = reference.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            const qsizetype lineStart = text.lastIndexOf(u'\n', match.capturedStart()) + 1;
            // The match may start at a later line, because it searches forward from `lineStart`.
            // Comparing the start tells whether this very line is a definition.
            if (definition.match(text, lineStart).capturedStart() == lineStart)
                continue; // within a definition line: not raised
            const QString shown = note.value(EditorAttribute::tovelFootnoteReferenceGlyph, match.capturedEnd() - 1).string().value_or(QString());
            // Only the end is compared, as a reference right after another has a comma and a thin
            // space before its number.
            EXPECT_TRUE(shown.endsWith(glyph(match.captured(1), fresh.value(match.captured(1)))))
                << qPrintable(match.captured(0)) << " shows " << qPrintable(shown) << " in " << qPrintable(text);
        }
        const qsizetype first = definition.match(text).capturedStart();
        // The rule must be on exactly one character, the start of the first definition. Scanning
        // the whole text also catches a rule left on any other line.
        for (qsizetype i = 0; i < text.size(); ++i)
            EXPECT_EQ(note.value(EditorAttribute::tovelFootnoteRule, i).isValid(), i == first) << i << " in " << qPrintable(text);
    }
}
