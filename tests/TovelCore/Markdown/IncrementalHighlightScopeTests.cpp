/*
 * Checks how the stretch to restyle is worked out from a Markdown text before and after an edit. A
 * local edit gives a range in the new text, while std::nullopt stands for edits that can't be kept
 * local and for having nothing to compare. range and rangeByFullScan must agree, and
 * rangeAfterEdit must reach the same answer from a Census carried along between edits, which it
 * brings up to date in place. Positions count UTF-16 units, so an emoji takes two.
 */
#include "TovelCore/Markdown/IncrementalHighlightScope.h"
#include "common/QtPrinters.h"

#include <QRandomGenerator>
#include <algorithm>
#include <gtest/gtest.h>

namespace Scope = IncrementalHighlightScope;

namespace {

// Inserts `typed` at the first occurrence of `marker` (the marker is kept).
QString typedAt(const QString &text, const QString &marker, const QString &typed)
{
    // The marker has to occur in the text, or indexOf gives -1 as the position to insert at.
    QString edited = text;
    edited.insert(text.indexOf(marker), typed);
    return edited;
}

} // namespace

TEST(IncrementalHighlightScope, TypingInAParagraphRestylesItsBlockGroup)
{
    const QString old = QStringLiteral("First para.\n\nSecond para here.\n\nThird.");
    const QString now = typedAt(old, QStringLiteral("here"), QStringLiteral("x"));
    // "First para." fills 0 to 10 and its newlines are 11 and 12, so the range starts on the
    // second newline and ends at 33, past both newlines before "Third."
    EXPECT_EQ(Scope::range(old, now), TextRange(12, 21)); // "\nSecond para xhere.\n\n"
    EXPECT_EQ(Scope::rangeByFullScan(old, now), TextRange(12, 21));
    // Neither a missing old text nor an unchanged one gives a range.
    EXPECT_EQ(Scope::range(std::nullopt, now), std::nullopt);
    EXPECT_EQ(Scope::range(now, now), std::nullopt);
}

TEST(IncrementalHighlightScope, DocumentWideConstructsRestyleEverything)
{
    const QString body = QStringLiteral("Intro.\n\nSome words here.\n\nEnd.");
    // A reference definition or an html line elsewhere rules out a local range even when the edit
    // is in a plain paragraph. Completing a fence can change how text outside its own block reads,
    // and without a blank line there is no boundary to stop at.
    struct Case {
        const char *label;
        QString old, now;
    } cases[] = {
        {"reference definition", body + QStringLiteral("\n\n[id]: https://x.org"),
         typedAt(body + QStringLiteral("\n\n[id]: https://x.org"), QStringLiteral("here"), QStringLiteral("x"))},
        {"html line", QStringLiteral("<div>\n\n") + body, typedAt(QStringLiteral("<div>\n\n") + body, QStringLiteral("here"), QStringLiteral("x"))},
        {"fence completed", body + QStringLiteral("\n\n``"), body + QStringLiteral("\n\n```")},
        {"inside a fence", QStringLiteral("```\n\ncode here\n\n```\n\nafter"),
         typedAt(QStringLiteral("```\n\ncode here\n\n```\n\nafter"), QStringLiteral("here"), QStringLiteral("x"))},
        {"inside frontmatter", QStringLiteral("---\na: b\n---\n\n") + body,
         typedAt(QStringLiteral("---\na: b\n---\n\n") + body, QStringLiteral("a:"), QStringLiteral("x"))},
        {"frontmatter mark added", body, QStringLiteral("---") + body},
        {"no blank line", QStringLiteral("one\ntwo\nthree"), QStringLiteral("one\ntwxo\nthree")},
        {"paste too long", body, typedAt(body, QStringLiteral("here"), QString(2049, QLatin1Char('p')))},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Scope::range(c.old, c.now), std::nullopt) << c.label;
        EXPECT_EQ(Scope::rangeByFullScan(c.old, c.now), std::nullopt) << c.label;
    }
    // An edit below the frontmatter is local; a paste of exactly the limit may be too.
    const QString withFrontmatter = QStringLiteral("---\na: b\n---\n\n") + body;
    EXPECT_TRUE(Scope::range(withFrontmatter, typedAt(withFrontmatter, QStringLiteral("here"), QStringLiteral("x"))));
    EXPECT_TRUE(Scope::range(body, typedAt(body, QStringLiteral("here"), QString(2048, QLatin1Char('p')))));
}

TEST(IncrementalHighlightScope, ChangedRangeKeepsSurrogatePairsWhole)
{
    // Both emoji share their high unit, so the plain common prefix would be 2; the range starts at
    // 1 to take in the whole pair.
    EXPECT_EQ(Scope::changedRange(QStringLiteral("a😀b"), QStringLiteral("a😁b")), TextRange(1, 2));
    EXPECT_EQ(Scope::changedRange(QStringLiteral("a🌀b"), QStringLiteral("a😀b")), TextRange(1, 2)); // same low unit
    EXPECT_EQ(Scope::changedRange(QStringLiteral("abc"), QStringLiteral("abc")), TextRange(3, 0));
    // The common prefix is taken first, so the new letter counts as appended at 3, not inserted at
    // 0.
    EXPECT_EQ(Scope::changedRange(QStringLiteral("aaa"), QStringLiteral("aaaa")), TextRange(3, 1));
    // A pure deletion is an empty range: the new length 2 less prefix "a" and suffix "d" leaves 0.
    EXPECT_EQ(Scope::changedRange(QStringLiteral("abcd"), QStringLiteral("ad")), TextRange(1, 0));
}

// Long texts are compared a block at a time: edits at, beside and across the blocks' seams, and
// surrogate pairs split by a seam, find what a character-by-character comparison finds.
TEST(IncrementalHighlightScope, ChangedRangeOfLongTextsMatchesACharacterByCharacterComparison)
{
    const auto reference = [](const QString &from, const QString &to) {
        const qsizetype shorter = std::min(from.size(), to.size());
        qsizetype prefix = 0;
        while (prefix < shorter && from[prefix] == to[prefix])
            ++prefix;
        if (prefix == from.size() && prefix == to.size())
            return TextRange(to.size(), 0);
        // The prefix ended between the halves of a pair, so its high unit goes back to the changed
        // part.
        if (prefix > 0 && prefix < to.size() && to[prefix].isLowSurrogate())
            --prefix;
        qsizetype suffix = 0;
        // Stopping at shorter - prefix keeps the suffix from counting units the prefix already
        // took: for "aaa" and "aaaa" the prefix is 3 and the suffix stays 0.
        while (suffix < shorter - prefix && from[from.size() - 1 - suffix] == to[to.size() - 1 - suffix])
            ++suffix;
        // A suffix that would begin with a low unit gives it up, so the changed part ends after
        // the whole pair.
        if (suffix > 0 && to[to.size() - suffix].isLowSurrogate())
            --suffix;
        return TextRange(prefix, to.size() - prefix - suffix);
    };
    QString base;
    // One repeat is 22 units with the emoji at offsets 5 and 6. As 6144 = 279 * 22 + 6, the seam
    // at 3 * 2048 falls between the halves of a pair.
    while (base.size() < 20000)
        base += QStringLiteral("word 😀 and more text\n");
    QRandomGenerator random(151);
    for (int i = 0; i < 400; ++i) {
        // Seams of 2048 units and their neighbours, or anywhere.
        const qsizetype at = i % 2 ? std::clamp<qsizetype>(qsizetype(2048) * qsizetype(random.bounded(10)) + random.bounded(-2, 3), 0, base.size())
                                   : random.bounded(qint64(base.size()));
        const qsizetype removed = std::min<qsizetype>(qsizetype(random.bounded(4)), base.size() - at);
        const QString inserted = QString(qsizetype(random.bounded(4)), QChar(char16_t(u'a' + random.bounded(3))));
        QString now = base;
        now.replace(at, removed, inserted);
        EXPECT_EQ(Scope::changedRange(base, now), reference(base, now)) << "edit at " << at;
        // Swapping the texts turns insertions into deletions, so both directions are covered by
        // one edit.
        EXPECT_EQ(Scope::changedRange(now, base), reference(now, base)) << "edit at " << at;
    }
    EXPECT_EQ(Scope::changedRange(base, base), TextRange(base.size(), 0));
}

TEST(IncrementalHighlightScope, BuildingBlocks)
{
    // The group runs from the second newline before "bbbb" at 3 through both newlines after it,
    // ending at 10.
    EXPECT_EQ(Scope::blockGroup(TextRange(5, 1), QStringLiteral("aa\n\nbbbb\n\ncc")), TextRange(3, 7));
    // Position 8 is a newline of the separator itself, so the block after it joins the group,
    // which now ends at 12.
    EXPECT_EQ(Scope::blockGroup(TextRange(8, 1), QStringLiteral("aa\n\nbbbb\n\ncc")), TextRange(3, 9));
    EXPECT_EQ(Scope::blockGroup(TextRange(1, 0), QStringLiteral("\n\nx")), TextRange(0, 3));
    EXPECT_EQ(Scope::blockGroup(TextRange(5, 0), QStringLiteral("ab\n\ncd")), TextRange(3, 3));
    EXPECT_TRUE(Scope::overlapsFrontmatter(TextRange(5, 1), QStringLiteral("---\na\n---\nb")));
    // Position 9 is the newline right after the closing dashes and no longer counts as
    // frontmatter, unlike position 5 inside it.
    EXPECT_FALSE(Scope::overlapsFrontmatter(TextRange(9, 1), QStringLiteral("---\na\n---\nb")));
    EXPECT_FALSE(Scope::overlapsFrontmatter(TextRange(0, 1), QStringLiteral("text")));
    const auto [oldLines, newLines] = Scope::touchedLines(QStringLiteral("ab\ncd\nef"), QStringLiteral("ab\ncXd\nef"), 4, 4);
    // The touched lines include their closing newline: "cd\n" is 3 units and "cXd\n" is 4.
    EXPECT_EQ(oldLines, TextRange(3, 3));
    EXPECT_EQ(newLines, TextRange(3, 4));
    // Fences are recorded by the start of their line, so the indented tildes give 15, not 17. The
    // last line, indented by four spaces, is not a fence and adds nothing.
    EXPECT_EQ(Scope::Census::of(QStringLiteral("[a]: x\n<b>\n```\n  ~~~\n    ```")),
              (Scope::Census{1, 1, {11, 15}}));
}

TEST(IncrementalHighlightScope, CensusScopeEqualsFullScanOverRandomEdits)
{
    // Neighbouring pieces can combine, such as three single backticks into a fence, so edits make
    // and break constructs as well as plain text.
    static const QStringList pieces{"a", "b", " ", "\n", "\n\n", "```", "~~~", "<", "[x]:", "---", "😀", "é", "`", "]"};
    QRandomGenerator random(2143);
    auto randomText = [&](int count) {
        QString text;
        for (int i = 0; i < count; ++i)
            text += pieces[random.bounded(int(pieces.size()))];
        return text;
    };
    for (int session = 0; session < 40; ++session) {
        QString text = randomText(random.bounded(5, 60));
        // Carried from edit to edit, as a view keeps it beside its text.
        Scope::Census census = Scope::Census::of(text);
        for (int step = 0; step < 25; ++step) {
            QString edited = text;
            // Edits, like a text view's, never cut a surrogate pair in two.
            auto insidePair = [&](qsizetype i) { return i > 0 && i < edited.size() && edited[i].isLowSurrogate(); };
            qsizetype at = random.bounded(int(edited.size()) + 1);
            if (insidePair(at))
                --at;
            // The cap keeps the removal within the text; the step over a low unit below can't pass
            // the end, because insidePair is false there.
            qsizetype removed = std::min<qsizetype>(random.bounded(4), edited.size() - at);
            if (insidePair(at + removed))
                ++removed;
            edited.replace(at, removed, randomText(random.bounded(3)));
            const auto local = Scope::range(text, edited);
            ASSERT_EQ(local, Scope::rangeByFullScan(text, edited)) << text.toStdString() << " -> " << edited.toStdString();
            const auto changed = Scope::changedRange(text, edited);
            ASSERT_TRUE(changed);
            // The length of the replaced old part is the new length less the growth: "abcd" to
            // "ad" has length 0 and growth -2, so 2 units, "bc". The view points into text, which
            // must stay unchanged until rangeAfterEdit is done.
            const QStringView replaced = QStringView(text).mid(changed->location, changed->length - (edited.size() - text.size()));
            // The census must still describe the old text here; the call moves it on to the edited
            // one, as the next check confirms.
            ASSERT_EQ(Scope::rangeAfterEdit(census, edited, *changed, replaced), local) << text.toStdString() << " -> " << edited.toStdString();
            ASSERT_EQ(census, Scope::Census::of(edited)) << text.toStdString() << " -> " << edited.toStdString();
            for (qsizetype bound : {changed->location, changed->end()})
                ASSERT_FALSE(bound > 0 && bound < edited.size() && edited[bound].isLowSurrogate()
                             && edited[bound - 1].isHighSurrogate());
            // The next step builds on this text and the updated census, so a counting error would
            // carry over; the ASSERT checks end the test at the first one.
            text = edited;
        }
    }
}
