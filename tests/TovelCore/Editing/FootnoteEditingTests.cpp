#include "TovelCore/Editing/FootnoteEditing.h"

#include "EditingTestText.h"

#include <gtest/gtest.h>

using FootnoteEditing::Action;
using FootnoteEditing::Reference;

namespace {

QString afterInsert(const QString &marked)
{
    const MarkedText before = MarkedText::parse(marked);
    return MarkedText::applied(before.text, FootnoteEditing::insert(before.text, before.selection));
}

} // namespace

TEST(FootnoteEditing, InsertPlacesReferenceAndDefinition)
{
    const struct {
        const char *before;
        const char *after;
    } cases[] = {
        {"‸", "[^1]\n\n[^1]: ‸"},
        {"Hello‸", "Hello[^1]\n\n[^1]: ‸"},
        {"Hello‸\n", "Hello[^1]\n\n[^1]: ‸"},
        {"Hello‸\n\n", "Hello[^1]\n\n[^1]: ‸"},
        // The selected text stays; the reference follows it.
        {"«Hello» world", "Hello[^1] world\n\n[^1]: ‸"},
        // A new definition joins the block of definitions.
        {"A[^1] B‸\n\n[^1]: one", "A[^1] B[^2]\n\n[^1]: one\n[^2]: ‸"},
        {"A[^1] B‸\n\n[^1]: one\n", "A[^1] B[^2]\n\n[^1]: one\n[^2]: ‸"},
        // Line breaks follow the note's own.
        {"Hello‸\r\nworld", "Hello[^1]\r\nworld\r\n\r\n[^1]: ‸"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.before);
        EXPECT_EQ(afterInsert(QString::fromUtf8(c.before)), QString::fromUtf8(c.after));
    }
}

TEST(FootnoteEditing, NextLabel)
{
    const struct {
        const char *text;
        const char *label;
    } cases[] = {
        {"no footnotes", "1"},
        {"[^note] only", "1"},
        {"a[^1] b[^3] c[^note]", "4"},
        {"a[^01]\n[^7]: seven", "8"},
        {"a[^+4] b[^-9]", "5"},
        {"[^١٢] Arabic digits are no number", "1"},
        // Labels beyond 64 bits take no part; at the top of the range the count goes on in
        // decimal rather than overflowing, and skips a label already in use.
        {"a[^99999999999999999999] b[^2]", "3"},
        {"a[^9223372036854775807]", "9223372036854775808"},
        {"a[^9223372036854775807] b[^9223372036854775808]", "9223372036854775809"},
        {"a[^-9223372036854775808]", "-9223372036854775807"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FootnoteEditing::nextLabel(QString::fromUtf8(c.text)), QString::fromUtf8(c.label));
    }
}

TEST(FootnoteEditing, FindsReferencesAndDefinitions)
{
    const QString text = QStringLiteral("See[^1] and [^a b].\n\n[^1]:\tOne\n [^2]: indented");
    const auto definitions = FootnoteEditing::definitions(text);
    ASSERT_EQ(definitions.size(), 1);
    EXPECT_EQ(definitions[0].label, QStringLiteral("1"));
    EXPECT_EQ(definitions[0].markerRange, TextRange(21, 5));
    EXPECT_EQ(definitions[0].textStart, 27);
    // A label with a space is nothing; an indented marker is a reference, not a definition.
    EXPECT_EQ(FootnoteEditing::references(text),
              QList<Reference>({{QStringLiteral("1"), {3, 4}}, {QStringLiteral("2"), {32, 4}}}));
}

TEST(FootnoteEditing, NavigatesBetweenReferenceAndDefinition)
{
    const QString text = QStringLiteral("A[^2] and [^2].\n\n[^2]: text here");
    const qsizetype definitionText = text.indexOf(QStringLiteral("text here"));
    // The command from right after a reference, and from anywhere on the definition's line.
    EXPECT_EQ(FootnoteEditing::target(text, 5), TextRange(definitionText, 0));
    EXPECT_EQ(FootnoteEditing::target(text, 1), TextRange(definitionText, 0));
    EXPECT_EQ(FootnoteEditing::target(text, text.size()), TextRange(5, 0));
    EXPECT_EQ(FootnoteEditing::target(text, 8), std::nullopt);
    EXPECT_EQ(FootnoteEditing::insertOrNavigate(text, {5, 0}), Action::makeMove({definitionText, 0}));
    // A reference without a definition, or a selection, inserts a new footnote.
    const QString orphan = QStringLiteral("A[^x]");
    EXPECT_EQ(FootnoteEditing::insertOrNavigate(orphan, {5, 0}).kind, Action::Kind::edit);
    EXPECT_EQ(FootnoteEditing::insertOrNavigate(text, {1, 2}).kind, Action::Kind::edit);

    // Clicks jump from inside a reference or a marker, never from a definition's text or the
    // position right after a reference.
    EXPECT_EQ(FootnoteEditing::clickTarget(text, 1), TextRange(definitionText, 0));
    EXPECT_EQ(FootnoteEditing::clickTarget(text, 5), std::nullopt);
    EXPECT_EQ(FootnoteEditing::clickTarget(text, definitionText - 3), TextRange(5, 0));
    EXPECT_EQ(FootnoteEditing::clickTarget(text, definitionText + 1), std::nullopt);
}

TEST(FootnoteEditing, ReferenceUnderOffsetAndHoverText)
{
    const QString text = QStringLiteral("Body[^2] here\n[^2]: First line\n    continued\n\tand more\nNext");
    EXPECT_EQ(FootnoteEditing::reference(5, text), (Reference{QStringLiteral("2"), {4, 4}}));
    EXPECT_EQ(FootnoteEditing::reference(8, text), std::nullopt);
    EXPECT_EQ(FootnoteEditing::reference(15, text), std::nullopt); // the definition's marker
    EXPECT_EQ(FootnoteEditing::reference(-1, text), std::nullopt);
    EXPECT_EQ(FootnoteEditing::words("2", text), QStringLiteral("First line continued and more"));
    EXPECT_EQ(FootnoteEditing::words("3", text), std::nullopt);
    EXPECT_EQ(FootnoteEditing::words("1", QStringLiteral("[^1]:\n\nlater")), QString());
}
