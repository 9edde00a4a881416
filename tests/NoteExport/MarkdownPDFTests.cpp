#include "ExportFixture.h"
#include "PdfReading.h"
#include "Shared/NoteExport/MarkdownPDF.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

const MarkdownPDF::Page a4 = MarkdownPDF::Page::a4();
// Where text may end on an A4 page: above the bottom margin and the page number's band.
constexpr qreal bottomLimit = 842 - 56 - 18;

QByteArray typeset(const QString &markdown, const QStringList &search = {}, const QStringList &roots = {})
{
    return MarkdownPDF::pdf(QStringLiteral("Title"), markdown, QStringLiteral("Tovel"), search, a4, roots);
}

QString lines(int count, const QString &stem)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out.append(stem + QString::number(i));
    return out.join(u'\n');
}

QString paragraphs(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out.append(QStringLiteral("filler%1").arg(i));
    return out.join(QStringLiteral("\n\n"));
}

} // namespace

TEST(MarkdownPDF, EmptyNoteIsOnePageWithTitleAndNumber)
{
    PdfReading pdf(typeset({}));
    ASSERT_TRUE(pdf.isOpen());
    ASSERT_EQ(pdf.pages(), 1);
    EXPECT_EQ(pdf.pageSize(0), QSizeF(595, 842));
    EXPECT_TRUE(pdf.text(0).contains(QLatin1String("Title")));
    const auto [page, number] = pdf.find(QStringLiteral("1"));
    EXPECT_EQ(page, 0);
    // Centred, its baseline 50 points above the bottom edge.
    EXPECT_NEAR(number.center().x(), 595 / 2.0, 1.5);
    EXPECT_NEAR(number.bottom(), 842 - 50, 2.5);
    EXPECT_EQ(pdf.document().metaData(QPdfDocument::MetaDataField::Title).toString(), QStringLiteral("Title"));
    EXPECT_EQ(pdf.document().metaData(QPdfDocument::MetaDataField::Creator).toString(), QStringLiteral("Tovel"));
}

TEST(MarkdownPDF, LongParagraphSplitsAtALineAndGoesOnAtTheTop)
{
    QStringList words;
    for (int i = 0; i < 1200; ++i)
        words.append(QStringLiteral("w%1").arg(i));
    PdfReading pdf(typeset(words.join(u' ')));
    ASSERT_GE(pdf.pages(), 2);
    // Every word printed once, in order, with no line cut between pages.
    QString all;
    for (int page = 0; page < pdf.pages(); ++page)
        all += pdf.text(page) + u' ';
    const QStringList printed = all.simplified().split(u' ');
    EXPECT_EQ(printed.filter(QRegularExpression(QStringLiteral("^w\\d+$"))), words);
    // The rest starts at the next page's top, without the space before.
    const QString firstOnPage2 = pdf.text(1).simplified().section(u' ', 0, 0);
    const auto [page, bounds] = pdf.find(firstOnPage2);
    EXPECT_EQ(page, 1);
    EXPECT_NEAR(bounds.top(), 56, 6);
    const QString lastOnPage1 = pdf.text(0).simplified().section(u' ', -2, -2); // before the page number
    EXPECT_LE(pdf.find(lastOnPage1).second.bottom(), bottomLimit);
}

TEST(MarkdownPDF, CodeMovesWholeUnlessTallerThanAPage)
{
    // Fill most of page 1, then a code block that does not fit in what is left.
    PdfReading moved(typeset(paragraphs(24) + QStringLiteral("\n\n```\n") + lines(20, "code") + QStringLiteral("\n```\n")));
    ASSERT_EQ(moved.pages(), 2);
    EXPECT_EQ(moved.find(QStringLiteral("code0")).first, 1);
    EXPECT_NEAR(moved.find(QStringLiteral("code0")).second.top(), 56 + 6, 5);

    // Taller than a page: split at lines, nothing lost.
    PdfReading tall(typeset(QStringLiteral("```\n") + lines(200, "long") + QStringLiteral("\n```\n")));
    ASSERT_GE(tall.pages(), 2);
    const QString printed = tall.letters();
    qsizetype at = 0;
    for (int i = 0; i < 200 && at >= 0; ++i) {
        at = printed.indexOf(QStringLiteral("long%1").arg(i), at);
        EXPECT_GE(at, 0) << "line " << i << " is lost";
    }
    EXPECT_LE(tall.find(QStringLiteral("long0")).second.top(), 150); // on page 1, under the title
}

TEST(MarkdownPDF, HeadingKeepsWithWhatFollows)
{
    // Walk the heading down page 1 one filler paragraph at a time: it may stay only while what it
    // needs below (its height, 8, and 40 points of a long paragraph, or the whole of a short one)
    // fits above the bottom limit.
    QStringList longWords;
    for (int i = 0; i < 300; ++i)
        longWords.append(QStringLiteral("long%1").arg(i));
    const QString longParagraph = longWords.join(u' ');
    for (const QString &next : {longParagraph, QStringLiteral("short")}) {
        int lastStay = -1;
        int firstMove = -1;
        QRectF stayed;
        for (int filler = 20; filler < 60 && firstMove < 0; ++filler) {
            PdfReading pdf(typeset(paragraphs(filler) + QStringLiteral("\n\n# Heading\n\n") + next));
            const auto [page, bounds] = pdf.find(QStringLiteral("Heading"));
            if (page == 0) {
                lastStay = filler;
                stayed = bounds;
                const auto [nextPage, nextBounds] = pdf.find(next.left(6));
                EXPECT_EQ(nextPage, 0) << "the heading never ends a page without what follows";
                EXPECT_LE(nextBounds.bottom(), bottomLimit);
            } else {
                firstMove = filler;
                EXPECT_NEAR(bounds.top(), 56 + 20, 6) << "moved to the next page's top";
            }
        }
        ASSERT_GT(lastStay, 0);
        ASSERT_EQ(firstMove, lastStay + 1);
        // The last position kept enough room: a long paragraph got its 40 points.
        if (next == longParagraph)
            EXPECT_LE(stayed.bottom() + 8 + 40, bottomLimit + 6);
    }
}

TEST(MarkdownPDF, LowSpaceMovesAParagraphWhole)
{
    // Walk a two-line paragraph down the page: it either fits, splits with more than 24 points
    // left, or moves whole; it never prints one line into 24 points or less.
    QStringList words;
    for (int i = 0; i < 30; ++i)
        words.append(QStringLiteral("two%1").arg(i));
    for (int filler = 36; filler < 44; ++filler) {
        PdfReading pdf(typeset(paragraphs(filler) + QStringLiteral("\n\n") + words.join(u' ')));
        const auto [firstPage, first] = pdf.find(QStringLiteral("two0"));
        const auto [lastPage, last] = pdf.find(QStringLiteral("two29"));
        if (firstPage == 0 && lastPage == 1)
            EXPECT_LT(first.top(), bottomLimit - 24) << filler;
    }
}

TEST(MarkdownPDF, ListIndentsFollowNestingAndQuotes)
{
    const QString wrapped = QStringLiteral("deep ") + QStringLiteral("word ").repeated(60) + QStringLiteral("tail");
    for (const auto &[prefix, extra] : {std::pair{QString(), 0}, std::pair{QStringLiteral("> "), 16}}) {
        const QString markdown = prefix + "- one\n" + prefix + "  - two\n" + prefix + "    - " + wrapped + "\n";
        PdfReading pdf(typeset(markdown));
        const QString text = pdf.text(0);
        const qsizetype deep = text.indexOf(QLatin1String("deep"));
        const qsizetype marker = text.lastIndexOf(QStringLiteral("•"), deep);
        ASSERT_GE(marker, 0);
        const QRectF markerBounds = pdf.document().getSelectionAtIndex(0, int(marker), 1).boundingRectangle();
        EXPECT_NEAR(markerBounds.left(), 56 + 36 + extra, 2.5) << prefix.toStdString(); // the bullet's side bearing
        const auto [page, tail] = pdf.find(QStringLiteral("tail"));
        // The line holding "tail" is a following line: it starts at 52.
        const qsizetype tailAt = text.indexOf(QLatin1String("tail"));
        qsizetype lineStart = text.lastIndexOf(u'\n', tailAt) + 1;
        while (text[lineStart].isSpace())
            ++lineStart;
        const QRectF lineBounds = pdf.document().getSelectionAtIndex(0, int(lineStart), 1).boundingRectangle();
        EXPECT_NEAR(lineBounds.left(), 56 + 52 + extra, 1.5) << prefix.toStdString();
    }
}

TEST(MarkdownPDF, TablesPrintAsPaddedColumns)
{
    EXPECT_EQ(MarkdownPDF::plainText(MarkdownTable({"Name", "Qty"}, {}, {{"Apples", "3"}})),
              QStringLiteral("Name    Qty\nApples  3  "));
    // Cells past the header's columns follow, unpadded; escaped bars and inline marks print plain.
    EXPECT_EQ(MarkdownPDF::plainText(MarkdownTable({"A", "B"}, {}, {{"**x**", "a\\|b", "extra", "more"}})),
              QStringLiteral("A  B  \nx  a|b  extra  more"));
    // Text extraction folds runs of spaces: the columns show in where the cells start.
    PdfReading pdf(typeset(QStringLiteral("| Name | Qty |\n|---|---|\n| Apples | 3 |\n")));
    const QRectF name = pdf.find(QStringLiteral("Name")).second;
    const QRectF apples = pdf.find(QStringLiteral("Apples")).second;
    const QRectF qty = pdf.find(QStringLiteral("Qty")).second;
    const QRectF three = pdf.find(QStringLiteral("3")).second;
    EXPECT_NEAR(name.left(), apples.left(), 0.5);
    EXPECT_NEAR(qty.left(), three.left(), 1); // both start at the second column...
    EXPECT_GT(qty.left() - name.right(), apples.right() - apples.left() - name.width()); // ...past the longest cell
}

TEST(MarkdownPDF, ImagesLoadFromTheirFoldersOrPrintTheirText)
{
    ExportVault vault;
    vault.picture("here/wide.png", {2000, 1000});
    ExportVault outside;
    outside.picture("secret.png");
    const QStringList search{vault.path("here")};

    EXPECT_EQ(MarkdownPDF::imageHeight(QSizeF(2000, 1000), a4), 242);
    EXPECT_EQ(MarkdownPDF::imageHeight(QSizeF(100, 5000), a4), 712);
    QImage dense(300, 150, QImage::Format_RGB32);
    dense.setDotsPerMeterX(8504); // 216 dots an inch, as diagrams are drawn
    EXPECT_NEAR(MarkdownPDF::pointSize(dense).width(), 100, 0.01);
    EXPECT_NEAR(MarkdownPDF::pointSize(dense).height(), 50, 0.01);
    dense.setDotsPerMeterX(3780); // an ordinary 96 dots an inch
    EXPECT_EQ(MarkdownPDF::pointSize(dense), QSizeF(300, 150));
    EXPECT_FALSE(MarkdownPDF::loadImage("wide.png", search, {}).isNull());
    EXPECT_FALSE(MarkdownPDF::loadImage("wide%2Epng", search, {}).isNull());
    EXPECT_TRUE(MarkdownPDF::loadImage("http://example.com/wide.png", search, {}).isNull());
    // Out of the search folder, or absolute, only inside a root.
    const QString escape = QDir(vault.path("here")).relativeFilePath(outside.path("secret.png"));
    EXPECT_TRUE(MarkdownPDF::loadImage(escape, search, {vault.root()}).isNull());
    EXPECT_TRUE(MarkdownPDF::loadImage(outside.path("secret.png"), search, {vault.root()}).isNull());
    EXPECT_FALSE(MarkdownPDF::loadImage(vault.path("here/wide.png"), {}, {vault.root()}).isNull());

    PdfReading pdf(typeset(QStringLiteral("![remote alt](http://example.com/a.png)\n\n![](missing.png)\n\n![](wide.png)\n\nafter"),
                           search));
    EXPECT_TRUE(pdf.text(0).contains(QLatin1String("remote alt")));
    EXPECT_TRUE(pdf.text(0).contains(QLatin1String("missing.png")));
    EXPECT_EQ(pdf.imageCount(), 1);
    // The picture takes 242 points plus its 8 before and 12 after.
    const qreal gap = pdf.find(QStringLiteral("after")).second.top() - pdf.find(QStringLiteral("missing.png")).second.bottom();
    EXPECT_NEAR(gap, 11 + 8 + 242 + 12, 6);
}

TEST(MarkdownPDF, MathSubstitutionAppliesToBodyText)
{
    MarkdownPDF::mathSubstitution = [](const AttributedString &text) {
        AttributedString out = text;
        out.replaceCharacters({0, 0}, QStringLiteral("SUBST "));
        return out;
    };
    PdfReading pdf(typeset(QStringLiteral("# Head\n\nbody\n\n```\ncode\n```\n")));
    MarkdownPDF::mathSubstitution = nullptr;
    EXPECT_TRUE(pdf.text(0).contains(QLatin1String("SUBST body")));
    EXPECT_FALSE(pdf.text(0).contains(QLatin1String("SUBST Head")));
    EXPECT_FALSE(pdf.text(0).contains(QLatin1String("SUBST code")));
}
