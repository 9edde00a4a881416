#include "TovelCore/Daily/TextCounts.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// Pieces that stress where lines split: numbered-list markers (words only at a line's start),
// CR LF pairs, emoji with modifiers, combining marks, surrogate pairs and long unbroken words.
const QStringList pieces{
    QStringLiteral("word "), QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("12. "),
    QStringLiteral("3)"), QStringLiteral("👍🏽"), QStringLiteral("e\u0301"), QStringLiteral("𝒳y"),
    QStringLiteral("  "), QStringLiteral("—"), QStringLiteral("\r"), QStringLiteral("abc"),
    QStringLiteral("x").repeated(400), QStringLiteral("\u2028"),
};

QString randomText(QRandomGenerator &random, int length)
{
    QString text;
    for (int i = 0; i < length; ++i)
        text += pieces.at(random.bounded(int(pieces.size())));
    return text;
}

TextCounts::Counts fresh(const QString &text)
{
    return TextCounts::counted(text, 0, text.size());
}

// Replaces `removed` units at `position` with `added`, as an editor would, and says so.
TextEdit replace(QString &text, qsizetype position, qsizetype removed, const QString &added)
{
    text.replace(position, removed, added);
    return {position, removed, added.size()};
}

} // namespace

// Each edit is handed over with the text it gave; the kept counts must equal a fresh count. An
// edit the counts ignored would leave the counts of the text before it.
TEST(TextCounts, EditsHandedOverGiveTheCountsOfAFreshCount)
{
    const QString note = QStringLiteral("# Title\n\nFirst paragraph of five words.\n\n1. item one\n2. item two\n\nLast line");
    struct Case {
        const char *name;
        std::function<TextEdit(QString &)> edit;
    };
    const QList<Case> cases{
        {"a letter typed mid-word", [](QString &t) { return replace(t, t.indexOf(u"five") + 2, 0, QStringLiteral("x")); }},
        {"a space splitting a word", [](QString &t) { return replace(t, t.indexOf(u"paragraph") + 4, 0, QStringLiteral(" ")); }},
        {"Return at a block boundary", [](QString &t) { return replace(t, t.indexOf(u"words.") + 6, 0, QStringLiteral("\n")); }},
        {"Backspace joining two lines", [](QString &t) { return replace(t, t.indexOf(u"\n2."), 1, QString()); }},
        {"a delete across paragraphs", [](QString &t) { return replace(t, t.indexOf(u"paragraph"), t.indexOf(u"two") - t.indexOf(u"paragraph"), QString()); }},
        {"a paste of several paragraphs", [](QString &t) { return replace(t, t.indexOf(u"item one"), 0, QStringLiteral("pasted words\n\n3. more\r\nand 👍🏽 e\u0301 ")); }},
        {"a number marker made by typing", [](QString &t) { return replace(t, 0, 0, QStringLiteral("7. ")); }},
        {"the whole text replaced", [](QString &t) { return replace(t, 0, t.size(), QStringLiteral("another note\nentirely\n")); }},
        {"everything deleted", [](QString &t) { return replace(t, 0, t.size(), QString()); }},
        {"typing at the very end", [](QString &t) { return replace(t, t.size(), 0, QStringLiteral("\n\nend")); }},
    };
    for (const Case &c : cases) {
        QString text = note;
        TextCounts counts;
        counts.recount(text);
        const QString before = text;
        const TextEdit edit = c.edit(text);
        ASSERT_NE(fresh(before), fresh(text)) << c.name << ": the case must change the counts";
        ASSERT_TRUE(counts.apply(text, edit)) << c.name;
        EXPECT_EQ(counts.counts(), fresh(text)) << c.name;
        // Undone: the edit the other way round.
        const TextEdit undo{edit.position, edit.added, edit.removed};
        ASSERT_TRUE(counts.apply(before, undo)) << c.name;
        EXPECT_EQ(counts.counts(), fresh(before)) << c.name << " undone";
    }
}

// Many lines (more than one run of them), edits of every kind at random places, and the kept
// counts after each, also for edits handed over as one covering edit.
TEST(TextCounts, KeptCountsEqualAFullCountAfterRandomEdits)
{
    QRandomGenerator random(7);
    TextCounts counts;
    QString text = randomText(random, 2000);
    ASSERT_EQ(counts.recount(text), fresh(text));
    for (int step = 0; step < 600; ++step) {
        const qsizetype at = random.bounded(int(text.size() + 1));
        const qsizetype length = std::min<qsizetype>(random.bounded(step % 50 == 0 ? 2000 : 6), text.size() - at);
        TextEdit edit;
        switch (random.bounded(3)) {
        case 0: edit = replace(text, at, 0, randomText(random, 1 + random.bounded(3))); break;
        case 1: edit = replace(text, at, length, QString()); break;
        default: edit = replace(text, at, length, randomText(random, 1)); break;
        }
        if (step % 7 == 0) {
            // A second edit, handed over with the first as one.
            const qsizetype second = random.bounded(int(text.size() + 1));
            edit = followedBy(edit, replace(text, second, 0, randomText(random, 1)));
        }
        ASSERT_TRUE(counts.apply(text, edit)) << "step " << step;
        ASSERT_EQ(counts.counts(), fresh(text)) << "step " << step << " at " << at;
    }
}

// An edit that cannot be of the text counted last is refused, and the counts ask for a recount.
TEST(TextCounts, AnEditThatDoesNotFitIsRefused)
{
    TextCounts counts;
    EXPECT_FALSE(counts.apply(QStringLiteral("ab"), {0, 0, 2})) << "nothing counted yet";
    counts.recount(QStringLiteral("one two"));
    EXPECT_FALSE(counts.apply(QStringLiteral("one two three"), {7, 0, 2})) << "lengths disagree";
    EXPECT_FALSE(counts.apply(QStringLiteral("one two"), {0, 0, 0})) << "refused once, refused until recounted";
    EXPECT_EQ(counts.recount(QString()), TextCounts::Counts());
}
