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

} // namespace

// Edits of every kind at random places, each followed by the kept counts: they must equal a full
// count of the new text, whatever the edit cut through.
TEST(TextCounts, KeptCountsEqualAFullCountAfterEveryEdit)
{
    QRandomGenerator random(7);
    TextCounts counts;
    QString text = randomText(random, 400);
    ASSERT_EQ(counts.of(text), TextCounts::counted(text, 0, text.size()));
    for (int step = 0; step < 2000; ++step) {
        const qsizetype at = random.bounded(int(text.size() + 1));
        const qsizetype length = std::min<qsizetype>(random.bounded(6), text.size() - at);
        switch (random.bounded(3)) {
        case 0: text.insert(at, randomText(random, 1 + random.bounded(3))); break;
        case 1: text.remove(at, length); break;
        default: text.replace(at, length, randomText(random, 1)); break;
        }
        ASSERT_EQ(counts.of(text), TextCounts::counted(text, 0, text.size())) << "step " << step << " at " << at;
    }
    // Another note altogether, and the empty text.
    const QString other = randomText(random, 50);
    EXPECT_EQ(counts.of(other), TextCounts::counted(other, 0, other.size()));
    EXPECT_EQ(counts.of(QString()), TextCounts::Counts());
}
