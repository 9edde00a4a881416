/*
 * Tests the line and heading tools built on a note's text: the outline, the foldable sections,
 * task markers and the clean copy of a string. Outline and sections both come from headings, but
 * an outline item holds the heading alone, while a section also has a body that can contain deeper
 * sections. Task functions read single lines and ignore the Markdown structure around them.
 * Positions are UTF-16 offsets, so many expected values can be checked by counting units.
 */
#include "MarkdownTestSupport.h"

#include "TovelCore/Markdown/MarkdownOutline.h"
#include "TovelCore/Markdown/MarkdownSections.h"
#include "TovelCore/Markdown/MarkdownTask.h"
#include "TovelCore/Markdown/NativeText.h"

#include <gtest/gtest.h>

using namespace MarkdownTestSupport;

TEST(MarkdownOutline, TopLevelHeadingsWithPlainTitles)
{
    const QString note = QStringLiteral("#\n\n# *Bold* title\n\n> # Quoted\n\n- # In list\n\nTitle\n=====\n\n### Three [[Link|shown]] ");
    const QList<MarkdownOutlineItem> items = MarkdownOutline::items(note);
    // Six headings are written but four are listed, since those inside a quote or a list are left
    // out. Ids count the listed ones, so the last has id 3.
    ASSERT_EQ(items.size(), 4);
    // An empty heading gets a placeholder title, so each item has something to show.
    EXPECT_EQ(items[0], (MarkdownOutlineItem{0, 1, QStringLiteral("Untitled heading"), TextRange(0, 1)}));
    EXPECT_EQ(items[1].title, QStringLiteral("Bold title"));
    EXPECT_EQ(items[2].title, QStringLiteral("Title"));
    EXPECT_EQ(items[3].title, QStringLiteral("Three shown"));
    EXPECT_EQ(items[3].level, 3);
    EXPECT_EQ(items[3].id, 3);

    // The second argument is added to the locations only. Ids stay the same, so they can match
    // items of the two lists.
    const QList<MarkdownOutlineItem> moved = MarkdownOutline::items(note, 10);
    ASSERT_EQ(moved.size(), items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        EXPECT_EQ(moved[i].id, items[i].id);
        EXPECT_EQ(moved[i].location(), items[i].location() + 10);
    }
    EXPECT_TRUE(MarkdownOutline::items(QStringLiteral("no headings\n\n```\n# code\n```")).isEmpty());
}

TEST(MarkdownSections, BodiesRunToTheNextHeadingOfTheSameOrHigherRank)
{
    const QString note = QStringLiteral("# A\nx\n## B\ny\n# C");
    const QList<MarkdownSection> sections = MarkdownSections::sections(note);
    ASSERT_EQ(sections.size(), 3);
    // A's body runs from 4 to 13, through the whole of B, because B has a lower rank; it stops at
    // C, which has the same rank. The line break after the heading belongs to neither range.
    EXPECT_EQ(sections[0], (MarkdownSection{0, 1, QStringLiteral("A"), TextRange(0, 3), TextRange(4, 9)}));
    EXPECT_EQ(sections[1], (MarkdownSection{1, 2, QStringLiteral("B"), TextRange(6, 4), TextRange(11, 2)}));
    EXPECT_EQ(sections[2], (MarkdownSection{2, 1, QStringLiteral("C"), TextRange(13, 3), TextRange(16, 0)}));
    EXPECT_TRUE(sections[0].isFoldable());
    // C is the end of the text, so its body is empty and there is nothing to fold.
    EXPECT_FALSE(sections[2].isFoldable());

    // A setext heading's section starts on its text line; the underline is body.
    const QList<MarkdownSection> setext = MarkdownSections::sections(QStringLiteral("Title\n=====\nbody"));
    ASSERT_EQ(setext.size(), 1);
    EXPECT_EQ(setext[0].heading, TextRange(0, 5));
    EXPECT_EQ(setext[0].body, TextRange(6, 10));

    // CRLF: the terminator is not part of the heading line.
    const QList<MarkdownSection> crlf = MarkdownSections::sections(QStringLiteral("# A\r\nx\r\n# B\r\n"));
    ASSERT_EQ(crlf.size(), 2);
    EXPECT_EQ(crlf[0].heading, TextRange(0, 3));
    EXPECT_EQ(crlf[0].body, TextRange(5, 3));
}

TEST(MarkdownSections, SectionAtPicksTheInnermost)
{
    const QString note = QStringLiteral("# A\nx\n## B\ny\n# C");
    auto titleAt = [&](qsizetype offset) {
        const auto section = MarkdownSections::section(offset, note);
        // The dash stands for no section, so the checks can compare plain strings.
        return section ? section->title : QStringLiteral("-");
    };
    EXPECT_EQ(titleAt(0), QStringLiteral("A"));
    EXPECT_EQ(titleAt(4), QStringLiteral("A"));
    EXPECT_EQ(titleAt(7), QStringLiteral("B"));   // on the "##" line
    EXPECT_EQ(titleAt(12), QStringLiteral("B"));
    EXPECT_EQ(titleAt(13), QStringLiteral("C"));  // A's body ends where C's heading starts
    EXPECT_EQ(titleAt(16), QStringLiteral("C"));
    // Text before the first heading belongs to no section.
    EXPECT_EQ(MarkdownSections::section(0, QStringLiteral("text\n# A")), std::nullopt);
}

TEST(MarkdownTask, MarkersOnOneLine)
{
    struct Case {
        const char16_t *line;
        std::optional<MarkdownTask::Marker> marker;
    } cases[] = {
        {u"- [ ] buy", MarkdownTask::Marker{false, 3, QStringLiteral("buy")}},
        {u"  * [X] done", MarkdownTask::Marker{true, 5, QStringLiteral("done")}},
        {u"\t+ [x]", MarkdownTask::Marker{true, 4, QString()}},
        {u"- [ ]  two spaces", MarkdownTask::Marker{false, 3, QStringLiteral(" two spaces")}},
        {u"-[ ] x", std::nullopt},
        {u"- [ ]x", std::nullopt},
        {u"- [y] x", std::nullopt},
        {u"1. [ ] x", std::nullopt},
        {u"> - [ ] x", std::nullopt},
        {u"- [ ]\r", std::nullopt}, // CRLF text: the carriage return stays part of the line
        {u"- [", std::nullopt},
        {u"", std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MarkdownTask::marker(u(c.line)), c.marker) << u(c.line).toStdString();
        EXPECT_EQ(MarkdownTask::isTask(u(c.line)), c.marker.has_value());
    }
}

TEST(MarkdownTask, ToggleAndProgress)
{
    // The second argument is a line index counted from 0. The whole text comes back with one
    // character changed, and ticking writes a lower-case x.
    EXPECT_EQ(MarkdownTask::toggled(QStringLiteral("a\n- [ ] b"), 1), QStringLiteral("a\n- [x] b"));
    EXPECT_EQ(MarkdownTask::toggled(QStringLiteral("a\n- [x] b"), 1), QStringLiteral("a\n- [ ] b"));
    EXPECT_EQ(MarkdownTask::toggled(QStringLiteral("- [X] b"), 0), QStringLiteral("- [ ] b"));
    // The emoji takes two units, so this fails if the line's start is counted in characters
    // instead of UTF-16 units.
    EXPECT_EQ(MarkdownTask::toggled(QStringLiteral("😀\n  - [ ] é"), 1), QStringLiteral("😀\n  - [x] é"));
    // A line without a marker, or an index outside the text, gives nothing instead of the
    // unchanged text.
    EXPECT_EQ(MarkdownTask::toggled(QStringLiteral("a\n- [ ] b"), 0), std::nullopt);
    EXPECT_EQ(MarkdownTask::toggled(QStringLiteral("a\n- [ ] b"), 5), std::nullopt);
    EXPECT_EQ(MarkdownTask::toggled(QStringLiteral("a\n- [ ] b"), -1), std::nullopt);

    EXPECT_EQ(MarkdownTask::progress(QStringLiteral("- [x] a\n- [ ] b\ntext")), (MarkdownTask::Progress{1, 2}));
    // Lines are counted without regard to fences, so a marker inside code counts too.
    EXPECT_EQ(MarkdownTask::progress(QStringLiteral("```\n- [X] in code\n```")), (MarkdownTask::Progress{1, 1}));
    EXPECT_EQ(MarkdownTask::progress(QString()), (MarkdownTask::Progress{0, 0}));
}

TEST(NativeText, OwnedWellFormedCopy)
{
    const QString owned = QStringLiteral("plain é 😀");
    EXPECT_EQ(NativeText::contiguous(owned), owned);

    static const char16_t borrowed[] = u"borrowed text";
    // fromRawData does not copy, so raw points into the static array. The pointer check below
    // shows that the result has storage of its own and does not depend on how long the array
    // lives.
    const QString raw = QString::fromRawData(reinterpret_cast<const QChar *>(borrowed), 13);
    const QString copy = NativeText::contiguous(raw);
    EXPECT_EQ(copy, raw);
    EXPECT_NE(copy.constData(), raw.constData());

    QString broken = QStringLiteral("a?b😀");
    // The question mark only holds a place of one unit, which is overwritten here.
    broken[1] = QChar(0xDC00); // a lone low surrogate
    const QString mended = NativeText::contiguous(broken);
    // The replacement is one unit for one unit, so offsets into the old string still fit the new
    // one. The proper surrogate pair at the end is left alone.
    EXPECT_EQ(mended.size(), broken.size());
    EXPECT_EQ(mended[1], QChar::ReplacementCharacter);
    EXPECT_EQ(mended.mid(2), QStringLiteral("b😀"));
}
