/*
 * Checks the lexicon tagger, the loading of its word list and the sentence splitter against short
 * literal texts. The tagger and the splitter return ranges into the text, which the tests turn
 * back into strings to compare.
 */
#include "Shared/WritingAids/AdverbTagger.h"
#include "Shared/WritingAids/SentenceBreaks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(AdverbTaggerTests, LexiconWordsOnly)
{
    const LexiconAdverbTagger tagger({"quickly", "soon"});
    // A hyphen ends a word for this tagger, so quickly-ish still gives quickly, while quickness is
    // a different word. Matches keep the text's own case.
    const QString text = "QUICKLY, he ran quickly-ish; soon... not quickness. Soon!";
    QStringList found;
    for (const TextRange &word : tagger.adverbs(text))
        found.append(word.of(text));
    EXPECT_EQ(found, (QStringList{"QUICKLY", "quickly", "soon", "Soon"}));
    EXPECT_TRUE(LexiconAdverbTagger({}).adverbs(text).isEmpty());
    EXPECT_TRUE(tagger.adverbs(u"").isEmpty());
}

TEST(AdverbTaggerTests, LexiconFileIsOptional)
{
    QTemporaryDir bundle;
    EXPECT_TRUE(LexiconAdverbTagger::loadLexicon(bundle.path()).isEmpty());
    EXPECT_TRUE(LexiconAdverbTagger::loadLexicon(std::nullopt).isEmpty());
    QDir(bundle.path()).mkpath("WordLists");
    QFile file(bundle.path() + "/WordLists/adverbs.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Loading trims each line, drops the blank one and folds case, so the carriage return does not
    // end up in the word.
    file.write("Quickly\n\n  soon \r\n");
    file.close();
    EXPECT_EQ(LexiconAdverbTagger::loadLexicon(bundle.path()), (QSet<QString>{"quickly", "soon"}));
}

TEST(SentenceBreaksTests, SentencesCoverTheText)
{
    EXPECT_TRUE(SentenceBreaks::ranges(u"").isEmpty());
    const QString text = "One. Two? e.g. this stays, Mr. Smith said!  Last";
    QStringList found;
    for (const TextRange &sentence : SentenceBreaks::ranges(text))
        found.append(sentence.of(text));
    // Trailing spaces belong to the sentence before them, so the pieces joined give the text back
    // unchanged.
    EXPECT_EQ(found, (QStringList{"One. ", "Two? ", "e.g. this stays, Mr. Smith said!  ", "Last"}));
}
