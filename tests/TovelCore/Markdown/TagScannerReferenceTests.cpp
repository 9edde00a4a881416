#include "TovelCore/Markdown/TagScanner.h"
#include "TovelCore/Markdown/TovelParser.h"
#include "TovelCore/Support/Regex.h"

#include "common/QtPrinters.h"

#include <gtest/gtest.h>

#include <random>

// The tag rule is written as a regular expression; the scanner must capture exactly what it does.
// Every character of the basic plane (and a sample beyond it) is tried in each of the three places
// the rule looks at, and random texts mix the characters it turns on.
namespace {

QStringList referenceNames(const QString &text)
{
    static const Regex pattern(TovelParser::tagPatternSource, Regex::MultiLine);
    QStringList names;
    for (const Regex::Match &m : pattern.matches(text))
        names.append(m.captured(text, 1));
    return names;
}

QString character(char32_t point)
{
    return QString::fromUcs4(&point, 1);
}

// Lone surrogates too, which fromUcs4 would replace.
QString unit(char16_t c)
{
    return QString(QChar(c));
}

QList<QString> sampleCharacters()
{
    QList<QString> all;
    for (char32_t c = 0; c <= 0xFFFF; ++c)
        all.append(unit(char16_t(c)));
    // Letters, marks, digits, symbols and unassigned points beyond the basic plane.
    for (char32_t c : {U'\U00010400', U'\U0001D400', U'\U00020000', U'\U0001F600', U'\U000E0100', U'\U0001D7CE',
                       U'\U00016F51', U'\U0010FFFD', U'\U000E0001'})
        all.append(character(c));
    return all;
}

} // namespace

TEST(TagScannerReference, EveryCharacterBeforeAtAndWithinANameAgreesWithThePattern)
{
    const QList<QString> characters = sampleCharacters();
    const struct {
        const char *place;
        QString before;
        QString after;
    } places[] = {
        {"before the #", QStringLiteral("x"), QStringLiteral("#a")},
        {"first of the name", QStringLiteral(" #"), QString()},
        {"within the name", QStringLiteral(" #a"), QStringLiteral("b")},
    };
    for (const auto &place : places) {
        // Many cases to a text, each on a line of its own, so the pattern runs a few hundred times.
        constexpr qsizetype perText = 256;
        for (qsizetype from = 0; from < characters.size(); from += perText) {
            QString text;
            for (qsizetype i = from; i < std::min(from + perText, characters.size()); ++i)
                text += place.before + characters[i] + place.after + QLatin1Char('\n');
            ASSERT_EQ(TovelParser::tagNamesAfterHashes(text), referenceNames(text))
                << place.place << ", characters from U+" << std::hex << int(characters[from][0].unicode());
        }
    }
}

TEST(TagScannerReference, RandomTextsAgreeWithThePattern)
{
    const QStringList pieces{QStringLiteral("#"), QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("_"),
                             QStringLiteral("/"), QStringLiteral("-"), QStringLiteral(" "), QStringLiteral("\n"),
                             QStringLiteral("\r"), QStringLiteral("\t"), QStringLiteral("\u00a0"), QStringLiteral("\u2028"),
                             QStringLiteral("\u0085"), QStringLiteral("\u000b"), QStringLiteral("\u0301"), QStringLiteral("é"),
                             QStringLiteral("\U0001D400"), QStringLiteral("\U0001F600"), unit(0xD800), unit(0xDC00),
                             QStringLiteral("."), QStringLiteral("`")};
    std::mt19937 random(11);
    std::uniform_int_distribution<qsizetype> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(0, 20);
    for (int round = 0; round < 20000; ++round) {
        QString text;
        for (int i = length(random); i > 0; --i)
            text += pieces[pick(random)];
        ASSERT_EQ(TovelParser::tagNamesAfterHashes(text), referenceNames(text)) << text.toStdString();
    }
}
