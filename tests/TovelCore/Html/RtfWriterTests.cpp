/*
 * Feeds lists of styled runs to the RTF writer and checks the bytes, either against literal RTF or
 * by reading them back with RtfReader. Where the split into runs should not matter, both sides are
 * flattened to one Styled value per UTF-16 unit before they are compared. Fonts, sizes, colours
 * and underlines are not part of Styled, so only the literal checks cover them.
 */
#include "TovelCore/Html/RtfWriter.h"
#include "TovelCore/Html/RtfReader.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// What a reader sees at each character: line feeds carry no formatting there.
struct Styled {
    QChar c;
    bool bold = false;
    bool italic = false;
    QString link;
    friend bool operator==(const Styled &, const Styled &) = default;
};

// Flattening makes two lists equal when their characters and styles agree, however the text is cut
// into runs; an empty run adds nothing.
QList<Styled> styledOf(const QList<RichTextRun> &runs)
{
    QList<Styled> out;
    for (const RichTextRun &run : runs) {
        for (const QChar c : run.text)
            out.append(c == u'\n' ? Styled{c} : Styled{c, run.bold, run.italic, run.link});
    }
    return out;
}

// Drops what RichTextRun cannot hold, such as font, size and colour, so that writer input can be
// compared with reader output.
QList<Styled> styledOf(const QList<RtfRun> &runs)
{
    QList<RichTextRun> rich;
    for (const RtfRun &run : runs)
        rich.append({run.text, run.bold, run.italic, run.link});
    return styledOf(rich);
}

std::string show(const QList<Styled> &styled)
{
    QString text;
    for (const Styled &s : styled)
        text += s.c;
    return text.toStdString();
}

} // namespace

TEST(RtfWriter, WritesTablesSizesStylesAndLinks)
{
    // The first and third runs share a family and a colour, so each table must hold a single
    // entry; the second has neither and must name none.
    const QList<RtfRun> runs{
        {QStringLiteral("Big "), QStringLiteral("Noto Serif"), 16, RtfRun::Colour{200, 10, 0}, true},
        {QStringLiteral("plain\nnext"), {}, 0, {}, false, true, true, true},
        {QStringLiteral("site"), QStringLiteral("Noto Serif"), 12, RtfRun::Colour{200, 10, 0}, false, false, false, false,
         QStringLiteral("https://example.com/a?b=1")},
    };
    const QByteArray rtf = RtfWriter::write(runs);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    EXPECT_TRUE(rtf.contains("{\\fonttbl{\\f0\\fnil Noto Serif;}}"));
    EXPECT_TRUE(rtf.contains("{\\colortbl;\\red200\\green10\\blue0;}"));
    // RTF gives font sizes in half points, so 16 points become \fs32 and the 12 points of the link
    // become \fs24.
    EXPECT_TRUE(rtf.contains("{\\f0\\fs32\\cf1\\b Big }"));
    EXPECT_TRUE(rtf.contains("{\\i\\ul\\strike plain\\par\nnext}"));
    EXPECT_TRUE(rtf.contains("{\\field{\\*\\fldinst{HYPERLINK \"https://example.com/a?b=1\"}}{\\fldrslt{\\f0\\fs24\\cf1 site}}}"));
    EXPECT_EQ(styledOf(*RtfReader::read(rtf)), styledOf(runs));
}

// Runs alternating between families and colours each name their own entry of the tables.
TEST(RtfWriter, AlternatingFontsAndColoursKeepTheirIndexes)
{
    const RtfRun::Colour red{200, 0, 0};
    const RtfRun::Colour blue{0, 0, 200};
    const QList<RtfRun> runs{
        {QStringLiteral("a"), QStringLiteral("Serif"), 0, red},  {QStringLiteral("b"), QStringLiteral("Sans"), 0, blue},
        {QStringLiteral("c"), QStringLiteral("Serif"), 0, red},  {QStringLiteral("d"), {}, 0, blue},
        {QStringLiteral("e"), QStringLiteral("Sans"), 0, {}},
    };
    const QByteArray rtf = RtfWriter::write(runs);
    EXPECT_TRUE(rtf.contains("{\\fonttbl{\\f0\\fnil Serif;}{\\f1\\fnil Sans;}}")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("{\\f0\\cf1 a}{\\f1\\cf2 b}{\\f0\\cf1 c}{\\cf2 d}{\\f1 e}")) << rtf.toStdString();
}

// Long plain stretches are copied several characters at a time: a character that needs escaping
// is found at any place among them, and the edges of the plain range stay plain.
TEST(RtfWriter, EscapesACharacterAtAnyPlaceInALongRun)
{
    const struct {
        char16_t c;
        const char *written;
    } cases[] = {
        {u' ', " "},        {u'~', "~"},          {u'\\', "\\\\"},      {u'{', "\\{"},
        {u'}', "\\}"},      {0x7F, "\\u127?"},    {0x1F, "\\u31?"},   {u'\t', "\\tab "},
        {u'\n', "\\par\n"}, {0xE9, "\\u233?"},    {0x8000, "\\u-32768?"}, {0xFFFC, "\\u-4?"},
    };
    const QString plain = QStringLiteral("abcdefghijklmnopqrstuvwx");
    for (const auto &c : cases) {
        for (qsizetype at = 0; at < plain.size(); ++at) {
            QString text = plain;
            text[at] = QChar(c.c);
            const QByteArray expected = "{" + plain.left(at).toLatin1() + c.written + plain.mid(at + 1).toLatin1() + "}";
            const QByteArray rtf = RtfWriter::write({{text}});
            // Matching from the \pard line to the closing brace pins the whole body, so an extra
            // group or a stray character would fail too.
            EXPECT_TRUE(rtf.contains("\n\\pard\\plain\n" + expected + "\n}")) << int(c.c) << " at " << at << ": " << rtf.toStdString();
        }
    }
}

// A document fed one run at a time keeps its own copy of each family: the run's text may be
// borrowed for the one call.
TEST(RtfWriter, ADocumentKeepsFamiliesOfBorrowedRuns)
{
    QString family = QStringLiteral("Serif");
    // A literal's characters are static data; after detaching, the string owns a writable buffer
    // that no other string shares.
    family.detach(); // changed in place below
    RtfWriter::Document document;
    RtfRun run;
    run.text = QStringLiteral("a");
    // fromRawData copies nothing and takes no reference, so the run looks straight into the buffer
    // of family, which has to outlive it.
    run.fontFamily = QString::fromRawData(family.constData(), family.size());
    document.add(run);
    // This write also changes run.fontFamily, which is not assigned again. A document that had
    // kept the borrowed pointer would now see "Terif" in both places and would list one font
    // instead of two.
    family[0] = u'T';
    run.text = QStringLiteral("b");
    document.add(run);
    const QByteArray rtf = document.finish();
    EXPECT_TRUE(rtf.contains("{\\fonttbl{\\f0\\fnil Serif;}{\\f1\\fnil Terif;}}")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("{\\f0 a}{\\f1 b}")) << rtf.toStdString();
    EXPECT_EQ(document.finish(), RtfWriter::write({})) << "a finished document starts again empty";
}

// Text and addresses full of RTF syntax stay inside their run and their field.
TEST(RtfWriter, EscapesTextAndAddressesSoNothingLeaksOut)
{
    // The text would close its group and start a field if its braces and backslashes were written
    // as they are, and the address would end its quoted argument at the double quote.
    const QList<RtfRun> runs{
        {QStringLiteral("a}\\b0{\\field x\u00e9\U0001F600\t\x01"), {}, 0, {}, true},
        {QStringLiteral("click"), {}, 0, {}, false, false, false, false, QStringLiteral("https://x.org/\"}}{\\fldrslt evil} \\b")},
    };
    const QByteArray rtf = RtfWriter::write(runs);
    const std::optional<QList<RichTextRun>> back = RtfReader::read(rtf);
    ASSERT_TRUE(back);
    // The text returns exactly, but the double quote in the address comes back as %22, since it
    // would otherwise end the quoted HYPERLINK argument.
    const QList<RichTextRun> expected{
        {QStringLiteral("a}\\b0{\\field x\u00e9\U0001F600\t\x01"), true},
        {QStringLiteral("click"), false, false, QStringLiteral("https://x.org/%22}}{\\fldrslt evil} \\b")},
    };
    EXPECT_EQ(*back, expected);
    // The cast matters where char is signed: a byte of 0x80 or more would be negative there and
    // would pass the comparison.
    for (const char c : rtf)
        EXPECT_LT(static_cast<unsigned char>(c), 0x80);
}

// Random text, styles and links come back from the reader as they went in.
TEST(RtfWriter, FuzzedRunsReadBackUnchanged)
{
    // The fixed seed gives the same rounds on each run, so a failure can be repeated.
    std::mt19937 random(20261215);
    // The lower bound of 1 keeps the remainder from dividing by zero.
    const auto below = [&](qsizetype n) { return qsizetype(random() % std::max<qsizetype>(n, 1)); };
    // The emoji takes two UTF-16 units and units are drawn one at a time, so its halves can also
    // turn up alone.
    const QString alphabet = QStringLiteral("ab Z9{}\\;\"'?*\n\t\u00e9\u2014\u4e2d\U0001F600");
    const QString addressAlphabet = QStringLiteral("abz09:/.?#&=%{}\\ \"\u00e9");
    for (int round = 0; round < 1500; ++round) {
        QList<RtfRun> runs;
        const qsizetype count = 1 + below(6);
        for (qsizetype r = 0; r < count; ++r) {
            RtfRun run;
            const qsizetype length = below(12);
            for (qsizetype i = 0; i < length; ++i)
                run.text += alphabet.at(below(alphabet.size()));
            // A high surrogate at the end of a run could pair up with a low one at the start of
            // the next.
            if (run.text.size() > 0 && run.text.back().isHighSurrogate())
                run.text.chop(1);
            run.bold = below(2);
            run.italic = below(2);
            run.underline = below(2);
            run.pointSize = double(below(30));
            // The braces in the name have to be escaped in the font table, or they would upset the
            // groups around it.
            if (below(3) == 0)
                run.fontFamily = QStringLiteral("Face{%1}").arg(below(3));
            if (below(3) == 0) {
                run.link = QStringLiteral("https://h/");
                const qsizetype linkLength = below(8);
                for (qsizetype i = 0; i < linkLength; ++i)
                    run.link += addressAlphabet.at(below(addressAlphabet.size()));
            }
            runs.append(run);
        }
        const QByteArray rtf = RtfWriter::write(runs);
        const std::optional<QList<RichTextRun>> back = RtfReader::read(rtf);
        ASSERT_TRUE(back) << rtf.toStdString();
        QList<Styled> expected = styledOf(runs);
        // The writer changes double quotes in addresses, so the expectation needs the same
        // replacement before comparing.
        for (Styled &s : expected)
            s.link.replace(u'"', QStringLiteral("%22"));
        EXPECT_EQ(styledOf(*back), expected) << show(expected) << "\n" << rtf.toStdString();
    }
}
