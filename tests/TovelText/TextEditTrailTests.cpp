#include "TovelText/TextEditTrail.h"
#include "TovelText/TextStorage.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

// The trail stands in for a copy of the text at the mark: the text now, with the range it answers
// put back to the characters it kept, must be that text, however the edits since fell.
TEST(TextEditTrail, TheTextAtTheMarkIsTheTextNowWithTheReplacedCharactersPutBack)
{
    for (quint32 seed = 1; seed <= 40; ++seed) {
        QRandomGenerator random(seed);
        TextStorage storage(QStringLiteral("One line.\nAnother line, longer than the first.\n\nA third.\n"));
        TextEditTrail trail;
        trail.watch(&storage);
        for (int round = 0; round < 20; ++round) {
            const QString marked = storage.string();
            trail.mark();
            ASSERT_TRUE(trail.isUnchanged());
            // Several edits between marks, some gathered in one batch, near or far from each other.
            const bool batched = random.bounded(2) == 0;
            if (batched)
                storage.beginEditing();
            const int edits = random.bounded(1, 5);
            for (int i = 0; i < edits; ++i) {
                const qsizetype at = random.bounded(int(storage.length()) + 1);
                const qsizetype removed = std::min<qsizetype>(storage.length() - at, random.bounded(4));
                const QString inserted = QString(random.bounded(4), QChar(u'a' + random.bounded(26)));
                storage.replaceCharacters({at, removed}, inserted);
            }
            if (batched)
                storage.endEditing();
            const QString now = storage.string();
            const std::optional<TextRange> range = trail.since(marked.size(), now.size());
            const std::optional<QString> replaced = trail.replacedSince(marked.size(), now.size());
            if (now == marked && !range)
                continue;
            ASSERT_TRUE(range && replaced) << "seed " << seed << " round " << round;
            EXPECT_FALSE(trail.isUnchanged());
            QString rebuilt = now;
            rebuilt.replace(range->location, range->length, *replaced);
            ASSERT_EQ(rebuilt, marked) << "seed " << seed << " round " << round;
        }
    }
}

// Past the kept length the replaced characters are let go of, and a storage that is not watched
// any more tells nothing.
TEST(TextEditTrail, LongOrUnwatchedEditsAreUnknown)
{
    const qsizetype longest = TextEditTrail::longestKeptReplacement;
    TextStorage storage(QString(longest + 100, QLatin1Char('x')));
    TextEditTrail trail;
    trail.watch(&storage);
    trail.mark();
    storage.replaceCharacters({0, 0}, QStringLiteral("a"));
    storage.replaceCharacters({storage.length(), 0}, QStringLiteral("b"));
    EXPECT_FALSE(trail.replacedSince(longest + 100, longest + 102)) << "the edits span more than is kept";
    EXPECT_EQ(trail.since(longest + 100, longest + 102), TextRange(0, longest + 102));
    EXPECT_FALSE(trail.since(longest + 99, longest + 102)) << "a length the edits do not lead to";

    trail.mark();
    storage.replaceCharacters({10, longest + 1}, QString());
    EXPECT_FALSE(trail.replacedSince(longest + 102, 101));
    EXPECT_TRUE(trail.since(longest + 102, 101));

    trail.watch(nullptr);
    storage.replaceCharacters({0, 1}, QString());
    EXPECT_FALSE(trail.since(101, 100));
    EXPECT_FALSE(trail.isUnchanged());
}
