/*
 * Runs the engine on short texts and checks what comes back: sentences with their word counts,
 * totals, and marks with category, reason, key and range. Several tests loop over a table of texts
 * and expected results, with the fixture's small lists behind the engine. Some rest on the order
 * of claims, in which words taken by one check are not marked again by a later one, although a
 * sentence mark may overlap word marks.
 */
#include "EngineFixture.h"

#include <gtest/gtest.h>

using WritingAids::Engine;
using enum WritingAidCategory;

namespace {

// Builds a sentence of exactly count words ending in a full stop. Every third word is its own
// index, so words(5) gives "Word word 2 word word." and the counts below also show that numbers
// count as words.
QString words(int count, const QString &word = "word")
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(i % 3 == 2 ? QString::number(i) : i == 0 ? word.left(1).toUpper() + word.mid(1) : word);
    return list.join(' ') + '.';
}

} // namespace

TEST(WritingAidsEngineRunTests, SentenceLength)
{
    // Asking for longSentence alone also yields veryLongSentence: the category follows from the
    // word count, changing at 21 and again at 31.
    const Engine engine = smallEngine(optionsWith({longSentence}));
    const struct {
        int words;
        QList<WritingAidCategory> categories;
        QString reason;
    } cases[] = {
        {20, {}, {}},
        {21, {longSentence}, "Long sentence: 21 words"},
        {30, {longSentence}, "Long sentence: 30 words"},
        {31, {veryLongSentence}, "Very long sentence: 31 words"},
    };
    for (const auto &c : cases) {
        const QString text = "  " + words(c.words) + "  ";
        const WritingAids::Analysis analysis = engine.run(text, {});
        ASSERT_EQ(analysis.sentences.size(), 1);
        EXPECT_EQ(analysis.sentences[0].words, c.words);
        // From the first word to the full stop: leading and trailing spaces left out.
        EXPECT_EQ(analysis.sentences[0].range, TextRange(2, text.size() - 4));
        EXPECT_EQ(analysis.counts.words, c.words);
        QList<WritingAidCategory> categories;
        for (const WritingAidMark &mark : analysis.marks) {
            categories.append(mark.category);
            EXPECT_EQ(mark.reason, c.reason);
            EXPECT_EQ(mark.range, analysis.sentences[0].range);
            EXPECT_EQ(mark.sentenceRange, mark.range);
            EXPECT_TRUE(mark.key.isEmpty());
        }
        // With 20 words the loop above never runs, so this comparison is what proves that no mark
        // was made.
        EXPECT_EQ(categories, c.categories) << c.words;
    }
}

TEST(WritingAidsEngineRunTests, PassiveRepeatedWordsAndAdverbs)
{
    // daily and only are exceptions, fly is too short and soon lacks the ending, so being named by
    // the tagger is not enough for them. happily has the ending, but the tagger does not name it.
    const auto tagger = std::make_shared<FakeAdverbTagger>(QSet<QString>{"daily", "only", "fly", "quickly", "soon"});
    const Engine engine = smallEngine(optionsWith({passive, repeatedWord, adverb}), tagger);
    // A comma between the words stops both the passive and the repeated word, and repeated numbers
    // are not marked. An adverb inside a passive is covered by the passive mark and gets none of
    // its own. Of two equal words only the second is marked.
    const struct {
        QString text;
        QList<MarkSeen> marks;
    } cases[] = {
        {"It was finished.", {{"was finished", passive}}},
        {"It was quickly finished.", {{"was quickly finished", passive}}},
        {"It was red.", {}},
        {"It was, finished", {}},
        {"It was written. He is tired.", {{"was written", passive}}},
        {"The the cat", {{"the", repeatedWord}}},
        {"12 12 and the, the", {}},
        // Only what the tagger calls an adverb, at least four letters, ending in "ly", no exception.
        {"He ran daily, only to fly quickly and happily soon.", {{"quickly", adverb}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(seen(c.text, engine.run(c.text, {})), c.marks) << c.text.toStdString();

    const WritingAids::Analysis passiveMark = engine.run("It was finished.", {});
    EXPECT_EQ(passiveMark.marks[0].key, "was finished");
    EXPECT_EQ(passiveMark.marks[0].reason, "Possible passive voice");
    EXPECT_EQ(passiveMark.marks[0].sentenceRange, TextRange(0, 16));
    const WritingAids::Analysis repeated = engine.run("The the cat", {});
    EXPECT_EQ(repeated.marks[0].reason, u"“the” twice in a row"_qs);
    EXPECT_EQ(repeated.marks[0].key, "the");

    // Ignoring a key silences every kind of mark that carries it.
    const Engine ignoring = smallEngine(optionsWith({passive, adverb}, {}, {"was finished", "quickly"}), tagger);
    EXPECT_TRUE(ignoring.run("It was finished quickly.", {}).marks.isEmpty());
}

TEST(WritingAidsEngineRunTests, EarlierChecksClaimTheirWords)
{
    // The user's phrase beats the filler; the filler beats the passive it sits in.
    const QString text = "It was really finished, very much.";
    // Only filler and passive are asked for; the pattern text itself switches custom on.
    const Engine engine = smallEngine(optionsWith({filler, passive}, "very"));
    const WritingAids::Analysis analysis = engine.run(text, {});
    EXPECT_EQ(seen(text, analysis), (QList<MarkSeen>{{"really", filler}, {"very", custom}}));
    EXPECT_EQ(analysis.marks[1].reason, "Your pattern");

    const QString ignored = "It is very good.";
    // Ignoring very silences the user's phrase, and the filler of the same word does not take its
    // place.
    EXPECT_TRUE(smallEngine(optionsWith({filler}, "very", {"very"})).run(ignored, {}).marks.isEmpty());
}

TEST(WritingAidsEngineRunTests, ReasonsAndSuggestions)
{
    const Engine engine = smallEngine(optionsWith({filler, hedge, redundancy, cliche, complexWord}));
    const QString text = "I think it is a very free gift. Past history.\n\nUtilize it at the end of the day.";
    // Replacements show up differently by category: free gift only names its own in the reason,
    // while a complex word also offers a suggestion. Utilize has three in the list, and just the
    // first two are joined.
    const struct {
        QString marked;
        QString reason;
        std::optional<QString> suggestion;
    } expected[] = {
        {"I think", "Hedge: softens what you are saying", {}},
        {"very", "Filler: the sentence may not need it", {}},
        {"free gift", u"Redundant: “gift” says it"_qs, {}},
        {"Past history", "Redundant", {}},
        {"Utilize", u"Complex: try “use or employ”"_qs, "use or employ"},
        {"at the end of the day", u"Cliché"_qs, {}},
    };
    const WritingAids::Analysis analysis = engine.run(text, {});
    // Stops here on a wrong count, since the loop indexes marks by position.
    ASSERT_EQ(size_t(analysis.marks.size()), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(analysis.marks[i].range.of(text), expected[i].marked);
        EXPECT_EQ(analysis.marks[i].reason, expected[i].reason);
        EXPECT_EQ(analysis.marks[i].suggestion, expected[i].suggestion);
        EXPECT_EQ(analysis.marks[i].key, WritingAids::normalisedKey(expected[i].marked));
    }
}

TEST(WritingAidsEngineRunTests, ProseUnits)
{
    const Engine engine = smallEngine(optionsWith({}));
    // Headings, list items, quotes and table rows each start a unit without needing a full stop
    // before them. A plain line continues the unit above it, unless that is a heading or a table
    // row. The dash needs a space after it, so "-not a list" is plain text.
    const struct {
        QString text;
        QStringList sentences;
    } cases[] = {
        {"One two\n\nThree four", {"One two", "Three four"}},
        {"# A heading\nA paragraph line\nthat goes on", {"# A heading", "A paragraph line\nthat goes on"}},
        {"Intro\n- first item\nstill first\n* second\n> quoted\n1. one\n12) two\r\nplain", {"Intro", "- first item\nstill first", "* second", "> quoted", "1. one", "12) two\r\nplain"}},
        {"| a | b |\n| c | d |\n-not a list\nnor 12 this", {"| a | b |", "| c | d |", "-not a list\nnor 12 this"}},
        {"Mr. Smith came. He left.", {"Mr. Smith came.", "He left."}},
    };
    for (const auto &c : cases) {
        QStringList found;
        for (const WritingAidSentence &sentence : engine.run(c.text, {}).sentences)
            found.append(sentence.range.of(c.text));
        // A heading or list marker is not a word: the sentence starts at the first word.
        QStringList expected;
        for (const QString &sentence : c.sentences) {
            qsizetype start = 0;
            while (start < sentence.size() && !sentence[start].isLetterOrNumber())
                ++start;
            expected.append(sentence.mid(start));
        }
        EXPECT_EQ(found, expected) << c.text.toStdString();
    }
}

TEST(WritingAidsEngineRunTests, SentencesLeftOutOfTheStatisticsKeepTheirWordMarks)
{
    const QString text = "It is very good. " + words(25);
    const Engine engine = smallEngine(optionsWith({filler, longSentence}));
    const WritingAids::Analysis all = engine.run(text, {});
    EXPECT_EQ(all.sentences.size(), 2);
    EXPECT_EQ(all.counts.words, 29);
    EXPECT_EQ(all.counts.sentences, 2);

    // The ranges fall inside the first and the second sentence, so both leave the statistics, and
    // the long-sentence mark goes with the second. The filler is still found.
    const WritingAids::Analysis excluding = engine.run(text, {TextRange(5, 2), TextRange(40, 1)});
    EXPECT_TRUE(excluding.sentences.isEmpty());
    EXPECT_EQ(excluding.counts, WritingAidCounts());
    EXPECT_EQ(seen(text, excluding), (QList<MarkSeen>{{"very", filler}}));

    // Meeting the sentence's first unit is enough; touching its end is not.
    const WritingAids::Analysis touching = engine.run(text, {TextRange(0, 0), TextRange(16, 1)});
    EXPECT_EQ(touching.sentences.size(), 2);
}

TEST(WritingAidsEngineRunTests, CustomExpressions)
{
    QString manyA;
    // Ten paragraphs of thirty words make 300 matches, so the limit of 200 marks has to count
    // across the whole text.
    for (int i = 0; i < 300; ++i)
        manyA += i % 30 == 29 ? "a.\n\n" : "a ";
    const struct {
        QString source;
        QString text;
        qsizetype marks;
    } cases[] = {
        {"x*", "xx and yy", 1}, // empty matches are ignored, longer ones count
        {"z*", "nothing here", 0},
        {"\\ba\\b", manyA, 200},
        {"\\.\\.\\.", "Wait... what", 0}, // no word in the match
    };
    for (const auto &c : cases) {
        // The sources are set directly, without going through the parser of pattern lines.
        WritingAidsCustomPatterns patterns;
        patterns.regexSources = {c.source};
        const Engine engine(WritingAidsOptions({}, patterns, {}), smallLists());
        const WritingAids::Analysis analysis = engine.run(c.text, {});
        EXPECT_EQ(analysis.marks.size(), c.marks) << c.source.toStdString();
    }
}

TEST(WritingAidsEngineRunTests, MarksAreOrderedByLocationLengthMarkFirst)
{
    // The first sentence has 27 words, so its mark and the one on Utilize both start at 0, and the
    // longer comes first. The expression /the/ also finds The, since case does not matter.
    QString text = "Utilize the " + words(25) + " The very end. Very much.";
    const Engine engine = smallEngine(optionsWith({filler, complexWord, longSentence}, "/the/"));
    const WritingAids::Analysis analysis = engine.run(text, {});
    ASSERT_GE(analysis.marks.size(), 3);
    EXPECT_EQ(analysis.marks[0].category, longSentence);
    EXPECT_EQ(analysis.marks[1].category, complexWord);
    EXPECT_EQ(analysis.marks[0].range.location, analysis.marks[1].range.location);
    for (qsizetype i = 1; i < analysis.marks.size(); ++i)
        EXPECT_LE(analysis.marks[i - 1].range.location, analysis.marks[i].range.location);
    EXPECT_EQ(seen(text, analysis).mid(2), (QList<MarkSeen>{{"the", custom}, {"The", custom}, {"very", filler}, {"Very", filler}}));
}
