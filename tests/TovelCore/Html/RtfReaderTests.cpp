/*
 * Feeds RTF bytes to the reader and checks the runs of text it returns, with their bold, italic
 * and link attributes. Input that does not begin as RTF, or is too large, must give no value at
 * all. Anything else must give runs, falling back to unformatted text when the markup is damaged.
 * A realistic document, a table of broken inputs and a long series of random ones test this in
 * turn.
 */
#include "TovelCore/Html/RtfReader.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// What a word processor puts on the clipboard, trimmed to the parts the reader meets.
const QByteArray wordProcessorRtf =
    "{\\rtf1\\ansi\\ansicpg1252\\cocoartf2709\n"
    "{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica-Bold;\\f1\\fswiss\\fcharset0 Helvetica;}\n"
    "{\\colortbl;\\red255\\green255\\blue255;}\n"
    "{\\*\\expandedcolortbl;;}\n"
    "\\pard\\tx560\\pardirnatural\\partightenfactor0\n"
    "\\f0\\b\\fs24 \\cf0 bold\\f1\\b0  rest\\par\n"
    "{\\field{\\*\\fldinst{HYPERLINK \"https://example.com/a\"}}{\\fldrslt \\i site}}\\'e9t\\u233?\\par\n"
    "}";

QString textOf(const QList<RichTextRun> &runs)
{
    QString text;
    for (const RichTextRun &run : runs)
        text += run.text;
    return text;
}

} // namespace

TEST(RtfReader, ReadsTextBoldItalicLinksAndEscapes)
{
    const std::optional<QList<RichTextRun>> runs = RtfReader::read(wordProcessorRtf);
    ASSERT_TRUE(runs);
    const QList<RichTextRun> expected{
        {QStringLiteral("bold"), true, false, {}},
        {QStringLiteral(" rest"), false, false, {}},
        {QStringLiteral("\n")},
        {QStringLiteral("site"), false, true, QStringLiteral("https://example.com/a")},
        {QStringLiteral("\u00e9t\u00e9")},
        {QStringLiteral("\n")},
    };
    EXPECT_EQ(*runs, expected);
}

TEST(RtfReader, NotRtfOrTooLargeIsAbsentAndMalformedGivesPlainText)
{
    EXPECT_FALSE(RtfReader::read("plain text"));
    EXPECT_FALSE(RtfReader::read("{\\rt"));
    // The letters alone reach the maximum, so the header and the closing brace push the input over
    // it.
    EXPECT_FALSE(RtfReader::read("{\\rtf1 " + QByteArray(RtfReader::maximumInputSize, 'a') + "}"));

    // Damage costs the formatting but not the text read so far: bold and italic are gone from the
    // results, and a bad hex escape also ends the text, so the y after it is lost. Excessive
    // nesting keeps even the text inside it.
    const struct {
        const char *name;
        QByteArray data;
        QString text;
    } cases[] = {
        {"unclosed group", "{\\rtf1 {\\b bold} rest", "bold rest"},
        {"extra close", "{\\rtf1 a}}", "a"},
        {"truncated hex escape", "{\\rtf1 {\\b x}\\'e", "x"},
        {"bad hex escape", "{\\rtf1 {\\i x}\\'zz y}", "x"},
        {"trailing backslash", "{\\rtf1 {\\b x}\\", "x"},
        {"nested too deep", "{\\rtf1 {\\b x}" + QByteArray(RtfReader::maximumDepth + 10, '{') + "deep"
                                + QByteArray(RtfReader::maximumDepth + 10, '}') + "}",
         "xdeep"},
    };
    for (const auto &c : cases) {
        const std::optional<QList<RichTextRun>> runs = RtfReader::read(c.data);
        ASSERT_TRUE(runs) << c.name;
        // Comparing with one default run checks that no attributes are left and that the pieces
        // were joined.
        EXPECT_EQ(*runs, QList<RichTextRun>{RichTextRun{c.text}}) << c.name;
    }
}

// Random and mutated data never crashes the reader, and what it reads stays within the input.
TEST(RtfReader, FuzzedInputStaysBounded)
{
    const QList<QByteArray> seeds{
        wordProcessorRtf,
        "{\\rtf1{\\field{\\*\\fldinst HYPERLINK \\l \"x\"}{\\fldrslt a}}\\uc2\\u-3913\\'41\\'42 b}",
        "{\\rtf1 \\b1\\i\\plain \\{\\}\\\\\\~\\_\\-\\tab\\emdash{\\*\\unknown skip}\\line}",
    };
    const QByteArray alphabet("{}\\'*abcdefghiu0123456789- ?\"\n");
    // A fixed seed repeats the same inputs on each run, so a failure can be reproduced.
    std::mt19937 random(20261215);
    // The lower bound of 1 avoids a division by zero when n is 0; the result is then 0.
    const auto below = [&](qsizetype n) { return qsizetype(random() % std::max<qsizetype>(n, 1)); };
    for (int round = 0; round < 4000; ++round) {
        QByteArray data;
        // One round in four builds its data from nothing, half of these from arbitrary bytes and
        // half from characters that matter in RTF. The other rounds damage a valid seed.
        if (round % 4 == 0) {
            data = "{\\rtf";
            const qsizetype length = below(300);
            for (qsizetype i = 0; i < length; ++i)
                data.append(round % 8 == 0 ? char(random()) : alphabet.at(below(alphabet.size())));
        } else {
            data = seeds.at(below(seeds.size()));
            const int mutations = 1 + int(below(6));
            // Removing or truncating can leave nothing, and the next change would then index into
            // empty data.
            for (int m = 0; m < mutations && !data.isEmpty(); ++m) {
                const qsizetype at = below(data.size());
                switch (below(5)) {
                case 0: data[at] = char(random()); break;
                case 1: data.remove(at, below(8) + 1); break;
                case 2: data.insert(at, alphabet.at(below(alphabet.size()))); break;
                case 3: data.truncate(at); break;
                // Copies up to 39 bytes of the data into itself, which repeats or splits groups.
                default: data.insert(at, data.mid(below(data.size()), below(40))); break;
                }
            }
        }
        const std::optional<QList<RichTextRun>> runs = RtfReader::read(data);
        // A mutation may have hit the header, and then the reader must refuse the input.
        if (!data.startsWith("{\\rtf")) {
            EXPECT_FALSE(runs);
            continue;
        }
        ASSERT_TRUE(runs) << data.toStdString();
        // Each UTF-16 unit of output must cost at least one byte of input: \'41 spends four bytes
        // on one letter.
        EXPECT_LE(textOf(*runs).size(), data.size()) << data.toStdString();
    }
}
