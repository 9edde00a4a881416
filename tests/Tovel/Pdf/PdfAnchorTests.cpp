/*
 * Tests how a stored PDF quote is found again in a document's text. The search takes pages outward
 * from the stored one, first looking for the quote with its surrounding context on every page,
 * then for the occurrence nearest the stored offset. Fake pages turn each found range into a
 * rectangle that encodes it, so one comparison shows page, position and length. Positions count
 * user-perceived characters, and a separate map converts them to the code point indexes of the PDF
 * library.
 */
#include "Tovel/Pdf/PdfDocumentText.h"
#include "Tovel/Pdf/TovelPDFAnchor.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Pages of plain text. A range's one "line" is a rectangle whose x is its location and y its page,
// so a placement shows where it landed; pages in `withoutLines` give no rectangles.
struct FakePages final : PdfTextPages {
    // One entry per page. An entry of nullopt stands for a page whose text cannot be had, which
    // differs from a page with empty text.
    QList<std::optional<QString>> texts;
    QSet<int> withoutLines;

    int pageCount() const override { return int(texts.size()); }
    std::optional<QString> pageText(int page) const override
    {
        // value() returns a default entry, here nullopt, for an index outside the list, so a wrong
        // page number does not crash the fake.
        return texts.value(page);
    }
    QList<QRectF> lineRects(int page, qsizetype location, qsizetype length) const override
    {
        if (withoutLines.contains(page))
            return {};
        // For example, a quote of three characters at location 8 on page 0 gives the rectangle (8,
        // 0, 3, 10).
        return {QRectF(location, page, length, 10)};
    }
};

// The arguments follow the order page, offset, prefix, suffix. An omitted prefix or suffix is an
// empty string, which the search takes as no context on that side.
TovelPDFAnnotation mark(const QString &quote, qint64 page, qint64 offset, const QString &prefix = {},
                        const QString &suffix = {})
{
    TovelPDFAnnotation m;
    m.text = quote;
    m.page = page;
    m.offset = offset;
    m.prefix = prefix;
    m.suffix = suffix;
    return m;
}

TEST(PdfAnchor, OrdersPagesOutwardFromTheStoredPage)
{
    // At equal distance the earlier page comes first: from 3 the order is 2 before 4, then 1
    // before 5, then 0.
    EXPECT_EQ(TovelPDFAnchor::pagesNearest(3, 6), (QList<int>{3, 2, 4, 1, 5, 0}));
    // A stored page past the end starts at the last page, and a negative one starts at page 0.
    // Each existing page is still visited once, and an empty document gives an empty list.
    EXPECT_EQ(TovelPDFAnchor::pagesNearest(9, 4), (QList<int>{3, 2, 1, 0}));
    EXPECT_EQ(TovelPDFAnchor::pagesNearest(10, 3), (QList<int>{2, 1, 0}));
    EXPECT_EQ(TovelPDFAnchor::pagesNearest(-2, 3), (QList<int>{0, 1, 2}));
    EXPECT_EQ(TovelPDFAnchor::pagesNearest(0, 1), (QList<int>{0}));
    EXPECT_EQ(TovelPDFAnchor::pagesNearest(0, 0), (QList<int>{}));
}

TEST(PdfAnchor, VisitsOccurrencesWithoutOverlapAndKeepsTheEarlierOfEqualDistances)
{
    // After a match at 0 the search goes on at 3, behind the match. The occurrence at 0 has
    // nothing before it, so the prefix "a" is first satisfied at 3.
    const PdfPageText sixAs(QStringLiteral("aaaaaa"));
    // Overlapping occurrences (1, 2) would fit the context or the offset better; only 0 and 3 count.
    EXPECT_EQ(TovelPDFAnchor::rangeOfQuoteWithContext(mark(QStringLiteral("aaa"), 0, 0, QStringLiteral("a")), sixAs),
              (TovelPDFAnchor::Range{3, 3}));
    // Offset 1 is one away from 0 and two away from 3, so 0 wins; with offset 2 the distances are
    // two and one, and 3 wins.
    EXPECT_EQ(TovelPDFAnchor::nearestOccurrence(QStringLiteral("aaa"), sixAs, 1), (TovelPDFAnchor::Range{0, 3}));
    EXPECT_EQ(TovelPDFAnchor::nearestOccurrence(QStringLiteral("aaa"), sixAs, 2), (TovelPDFAnchor::Range{3, 3}));
    // "ab" at 3 and 9, offset 6 halfway.
    EXPECT_EQ(TovelPDFAnchor::nearestOccurrence(QStringLiteral("ab"), PdfPageText(QStringLiteral("xx ab xx ab")), 6),
              (TovelPDFAnchor::Range{3, 2}));
    EXPECT_FALSE(TovelPDFAnchor::nearestOccurrence(QStringLiteral("zz"), sixAs, 0));
}

TEST(PdfAnchor, CountsUserPerceivedCharactersAndMatchesCanonicalEquivalents)
{
    // A thumb with a skin tone is one character of four code units; the decomposed e-acute is one.
    const PdfPageText text(QStringLiteral("\U0001F44D\U0001F3FD cafe\u0301 cat"));
    // The thumb counts 1, the spaces 2, "café" 4 and "cat" 3, which makes 10.
    EXPECT_EQ(text.count(), 10);
    // The composed letter in the quote matches the decomposed one on the page. The range is in
    // characters: in code units it would start at 5 and have length 5, not 2 and 4.
    EXPECT_EQ(TovelPDFAnchor::nearestOccurrence(QStringLiteral("caf\u00E9"), text, 0), (TovelPDFAnchor::Range{2, 4}));
    EXPECT_EQ(TovelPDFAnchor::nearestOccurrence(QStringLiteral("cat"), text, 0), (TovelPDFAnchor::Range{7, 3}));
    // The prefix has to match canonical equivalents too, as it is written composed while the page
    // text is decomposed.
    EXPECT_EQ(TovelPDFAnchor::rangeOfQuoteWithContext(mark(QStringLiteral("cat"), 0, 0, QStringLiteral("caf\u00E9 ")), text),
              (TovelPDFAnchor::Range{7, 3}));
}

TEST(PdfAnchor, SearchesTheContextFirstThenTheOffset)
{
    // Each expected placement holds the page, the rectangles and the location, and nullopt means
    // an orphan. Where the context decides, the stored offset is 0 and would lead to another
    // occurrence by itself. In the case of the page without lines, page 1 also holds the quote,
    // yet the search must not go on to it.
    const struct Case {
        const char *name;
        QList<std::optional<QString>> pages;
        QSet<int> withoutLines;
        TovelPDFAnnotation mark;
        TovelPDFAnchor::Resolution expected;
    } cases[] = {
        {"an empty quote is an orphan", {QStringLiteral("cat")}, {}, mark({}, 0, 0, QStringLiteral("x")), std::nullopt},
        {"the suffix alone chooses the occurrence",
         {QStringLiteral("cat one cat two")}, {}, mark(QStringLiteral("cat"), 0, 0, {}, QStringLiteral(" two")),
         TovelPDFAnchor::Placement{0, {QRectF(8, 0, 3, 10)}, 8}},
        {"the prefix alone chooses the occurrence",
         {QStringLiteral("cat one cat two")}, {}, mark(QStringLiteral("cat"), 0, 0, QStringLiteral("one ")),
         TovelPDFAnchor::Placement{0, {QRectF(8, 0, 3, 10)}, 8}},
        {"context is searched on every page before the offset pass",
         {QStringLiteral("cat"), QStringLiteral("a cat b")}, {}, mark(QStringLiteral("cat"), 0, 0, QStringLiteral("a "), QStringLiteral(" b")),
         TovelPDFAnchor::Placement{1, {QRectF(2, 1, 3, 10)}, 2}},
        {"a context that no longer matches falls back to the offset",
         {QStringLiteral("cat dog cat")}, {}, mark(QStringLiteral("cat"), 0, 7, QStringLiteral("zebra ")),
         TovelPDFAnchor::Placement{0, {QRectF(8, 0, 3, 10)}, 8}},
        {"no context: the first page in order holding the quote, nearest the offset",
         {QStringLiteral("nothing"), std::nullopt, QStringLiteral("dog x dog")}, {}, mark(QStringLiteral("dog"), 0, 5),
         TovelPDFAnchor::Placement{2, {QRectF(6, 2, 3, 10)}, 6}},
        {"both contexts empty skip the context pass, which would take the first occurrence",
         {QStringLiteral("cat cat")}, {}, mark(QStringLiteral("cat"), 0, 4),
         TovelPDFAnchor::Placement{0, {QRectF(4, 0, 3, 10)}, 4}},
        {"a page without lines for the found quote ends the search",
         {QStringLiteral("cat"), QStringLiteral("cat")}, {0}, mark(QStringLiteral("cat"), 0, 0), std::nullopt},
        {"a quote found nowhere is an orphan",
         {QStringLiteral("cat"), QStringLiteral("dog")}, {}, mark(QStringLiteral("cow"), 1, 0, QStringLiteral("a")), std::nullopt},
    };
    for (const Case &c : cases) {
        FakePages pages;
        pages.texts = c.pages;
        pages.withoutLines = c.withoutLines;
        EXPECT_EQ(TovelPDFAnchor::search(c.mark, pages), c.expected) << c.name;
    }
}

TEST(PdfAnchor, MapsCharactersToTheLibraryIndexesOfCodePoints)
{
    // a, a face (two code units, one code point), e with a combining accent (two code points), b.
    const PdfPageIndexMap map(QStringLiteral("a\U0001F600e\u0301b"));
    // The last pair is the end position: four characters and five code points, so 4 maps to 5.
    // From "b" on the two counts differ by one because of the accent.
    const struct {
        qsizetype character;
        int library;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {4, 5}};
    // Both directions are checked, since each character start must come back unchanged from its
    // library index.
    for (const auto &c : cases) {
        EXPECT_EQ(map.libraryIndex(c.character), c.library) << c.character;
        EXPECT_EQ(map.character(c.library), c.character) << c.library;
    }
    // The accent's own index lies inside the third character.
    EXPECT_EQ(map.character(3), 2);
}

} // namespace
