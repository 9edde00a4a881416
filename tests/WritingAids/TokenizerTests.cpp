#include "Shared/WritingAids/Tokenizer.h"
#include "Shared/WritingAids/WritingAids.h"

#include <gtest/gtest.h>

namespace {

QStringList lowers(const QString &text, qsizetype from = 0, qsizetype to = -1)
{
    QStringList found;
    for (const Tokenizer::Token &token : Tokenizer::tokens(text, from, to < 0 ? text.size() : to))
        found.append(token.lower);
    return found;
}

} // namespace

TEST(TokenizerTests, JoinersDigitsAndApostrophes)
{
    const QList<std::pair<QString, QStringList>> cases = {
        {u"don\u2019t"_qs, {"don't"}},
        {"Don't", {"don't"}},
        {"well-known", {"well-known"}},
        {"re--enter", {"re", "enter"}},
        {"dogs'", {"dogs"}},
        {"'quoted' -dash", {"quoted", "dash"}},
        {"3.5", {"3", "5"}},
        {u"Stra\u00DFE \u0130stanbul"_qs, {u"stra\u00DFe"_qs, u"i\u0307stanbul"_qs}},
        {"", {}},
        {"  ,;  ", {}},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(lowers(text), expected) << text.toStdString();

    const QList<Tokenizer::Token> digits = Tokenizer::tokens(u"3.5"_qs, 0, 3);
    ASSERT_EQ(digits.size(), 2);
    EXPECT_EQ(digits[0], (Tokenizer::Token{0, 1, "3", 1, false}));
    EXPECT_EQ(digits[1], (Tokenizer::Token{2, 3, "5", 1, false}));

    const QList<Tokenizer::Token> joined = Tokenizer::tokens(u"It\u2019s"_qs, 0, 4);
    ASSERT_EQ(joined.size(), 1);
    EXPECT_EQ(joined[0], (Tokenizer::Token{0, 4, "it's", 3, true}));
}

TEST(TokenizerTests, MarksSurrogatesAndBounds)
{
    // A combining acute after a space starts a token of its own that counts no letter.
    const QList<Tokenizer::Token> mark = Tokenizer::tokens(u"a \u0301b"_qs, 0, 4);
    ASSERT_EQ(mark.size(), 2);
    EXPECT_EQ(mark[1], (Tokenizer::Token{2, 4, u"\u0301b"_qs, 1, true}));
    const QList<Tokenizer::Token> bareMark = Tokenizer::tokens(u" \u0301"_qs, 0, 2);
    ASSERT_EQ(bareMark.size(), 1);
    EXPECT_EQ(bareMark[0].letters, 0);
    EXPECT_FALSE(bareMark[0].hasLetter);

    // A letter outside the Basic Multilingual Plane (mathematical bold A) counts once.
    const QString wide = u"x\U0001D400y"_qs;
    const QList<Tokenizer::Token> astral = Tokenizer::tokens(wide, 0, wide.size());
    ASSERT_EQ(astral.size(), 1);
    EXPECT_EQ(astral[0].letters, 3);
    EXPECT_EQ(astral[0].end, 4);

    // Lone surrogates are skipped; a high surrogate cut off by the end of the range is other.
    QString lone = QStringLiteral("ab cd");
    lone[2] = QChar(0xD800);
    EXPECT_EQ(lowers(lone), (QStringList{"ab", "cd"}));
    EXPECT_EQ(Tokenizer::classify(wide, 1, 2), (Tokenizer::Classified{Tokenizer::CharacterClass::other, 1}));
    EXPECT_EQ(Tokenizer::classify(wide, 1, 3), (Tokenizer::Classified{Tokenizer::CharacterClass::letter, 2}));
    EXPECT_EQ(Tokenizer::classify(wide, 2, 4), (Tokenizer::Classified{Tokenizer::CharacterClass::other, 1}));

    // Out-of-range arguments are clamped rather than read.
    EXPECT_EQ(lowers("hello world", 6, 1000), (QStringList{"world"}));
    EXPECT_EQ(lowers("hello", -5, 3), (QStringList{"hel"}));
    EXPECT_TRUE(Tokenizer::tokens(u"abc", 2, 2).isEmpty());
    EXPECT_EQ(Tokenizer::classify(u"abc", 7, 100).characterClass, Tokenizer::CharacterClass::other);
    // A joiner is kept only when a word character follows inside the range.
    EXPECT_EQ(lowers("well-known", 0, 5), (QStringList{"well"}));
}

TEST(TokenizerTests, NormalisedKeys)
{
    EXPECT_EQ(WritingAids::normalisedKey(" Very, "), "very");
    EXPECT_EQ(WritingAids::normalisedKey("In  Order\tTo"), "in order to");
    EXPECT_EQ(WritingAids::normalisedKey("?! -- ..."), "");
}
