/*
 * Looks at the state an engine prepares from its options and lists: which categories end up
 * active, which keys are silenced, how phrases are indexed by first word, which expressions
 * compiled, and when the shared engine is rebuilt. Several tests then run a text to show that this
 * state has the expected effect on the marks.
 */
#include "EngineFixture.h"

#include <gtest/gtest.h>

using WritingAids::Engine;
using enum WritingAidCategory;

namespace {

// Lists the keys of the phrases that begin with firstToken, in index order; an unknown word gives
// an empty list.
QStringList indexedUnder(const Engine &engine, const QString &firstToken)
{
    QStringList keys;
    for (const Engine::Entry &entry : engine.byFirstToken().value(firstToken))
        keys.append(entry.key());
    return keys;
}

} // namespace

TEST(WritingAidsEngineTests, EffectiveCategoriesAndSuppressedKeys)
{
    EXPECT_TRUE(smallEngine(optionsWith({veryLongSentence})).categories().contains(longSentence));
    EXPECT_FALSE(smallEngine(optionsWith({filler})).categories().contains(custom));

    // An exception alone switches the user's patterns on and silences that list phrase.
    const Engine engine = smallEngine(optionsWith({filler}, "-Very", {"Really!"}));
    EXPECT_TRUE(engine.categories().contains(custom));
    EXPECT_EQ(engine.suppressed(), (QSet<QString>{"very", "really"}));
    const QString text = "It is very, really good.";
    EXPECT_TRUE(engine.run(text, {}).marks.isEmpty());
    // The same text without exceptions gives both marks, which shows that the empty result above
    // comes from the silenced keys.
    EXPECT_EQ(seen(text, smallEngine(optionsWith({filler})).run(text, {})),
              (QList<MarkSeen>{{"very", filler}, {"really", filler}}));
}

TEST(WritingAidsEngineTests, PhraseIndex)
{
    // The user's phrase wins over the same cliché; a complex word needs a replacement to be looked for.
    const Engine engine = smallEngine(optionsWith({cliche, complexWord}, "At the END of the day"));
    ASSERT_EQ(engine.byFirstToken().value("at").size(), 1);
    EXPECT_EQ(engine.byFirstToken().value("at").first().category, custom);
    EXPECT_EQ(indexedUnder(engine, "utilize"), QStringList{"utilize"});
    EXPECT_TRUE(indexedUnder(engine, "commence").isEmpty());
    EXPECT_EQ(engine.byFirstToken().value("utilize").first().replacements, (QStringList{"use", "employ", "apply"}));

    // Longest first under one word, whatever order the lists give.
    const QList<QStringList> orders = {{"in", "in order", "in order to"}, {"in order to", "in", "in order"},
                                       {"in order", "in order to", "in"}};
    for (const QStringList &order : orders) {
        WritingAidsWordLists lists;
        for (const QString &phrase : order)
            lists.fillers.append({phrase, {}});
        const Engine ordered(optionsWith({filler}), lists);
        EXPECT_EQ(indexedUnder(ordered, "in"), (QStringList{"in order to", "in order", "in"})) << order.join('|').toStdString();
    }
}

TEST(WritingAidsEngineTests, GapsArePartOfAPhraseButNotOfItsKey)
{
    WritingAidsWordLists lists;
    lists.fillers = {{"well known", {}}, {"well, known", {}}, {"either/or", {}}};
    const Engine engine(optionsWith({filler}), lists);
    // Both spellings reduce to the key "well known", so only the first is kept.
    ASSERT_EQ(engine.byFirstToken().value("well").size(), 1);
    // There is one gap per pair of neighbouring words, with spaces removed: nothing for "well
    // known", a slash for "either/or". That is why "Either / or" matches below while "well, known"
    // does not.
    EXPECT_EQ(engine.byFirstToken().value("well").first().gaps, QStringList{""});
    EXPECT_EQ(engine.byFirstToken().value("either").first().gaps, QStringList{"/"});
    EXPECT_FALSE(Engine::entry(" ,. ", filler, {}).has_value());

    const QString text = "A well known fact.\n\nA well, known fact.\n\nEither / or.";
    EXPECT_EQ(seen(text, engine.run(text, {})), (QList<MarkSeen>{{"well known", filler}, {"Either / or", filler}}));
}

TEST(WritingAidsEngineTests, SharedEngineIsRebuiltOnlyWhenTheOptionsChange)
{
    const WritingAidsOptions first = optionsWith({filler}, "zorp");
    const std::shared_ptr<const Engine> a = Engine::shared(first);
    EXPECT_EQ(Engine::shared(optionsWith({filler}, "zorp")), a);
    EXPECT_NE(Engine::shared(optionsWith({hedge})), a);
    const std::shared_ptr<const Engine> c = Engine::shared(first);
    // Only the latest engine is kept, so going back to the first options builds another. Holding a
    // keeps its address in use, so c cannot compare equal by landing in the same memory.
    EXPECT_NE(c, a);
    EXPECT_EQ(c->options(), first);
}

TEST(WritingAidsEngineTests, AnExpressionThatDoesNotCompileIsSkipped)
{
    WritingAidsCustomPatterns patterns;
    // Set directly, because the pattern parser puts an expression that does not compile among the
    // rejected lines. Here the engine itself has to skip it and still use the next one.
    patterns.regexSources = {"[unclosed", "\\bcats?\\b"};
    const Engine engine(WritingAidsOptions({}, patterns, {}), smallLists());
    EXPECT_EQ(engine.regexes().size(), 1);
    const QString text = "The Cat sat with two cats.";
    EXPECT_EQ(seen(text, engine.run(text, {})), (QList<MarkSeen>{{"Cat", custom}, {"cats", custom}}));
}
