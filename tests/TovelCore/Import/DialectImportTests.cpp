/*
 * Checks the conversion of house Markdown marks into portable ones, first on strings and then on
 * whole folders. DialectImport turns text into converted text plus a report of counts, and
 * DialectImporter walks a source folder, writes the results below a destination and adds up those
 * counts. The folder tests build their trees in a temporary directory and compare the report as
 * well as the files left on disk, because a file may be skipped without an exception.
 */
#include "ImportTestSupport.h"

#include "TovelCore/Import/DialectImport.h"
#include "TovelCore/Import/DialectImporter.h"
#include "TovelCore/Support/TovelError.h"

#include <QTemporaryDir>

using namespace ImportTest;

TEST(DialectImport, ConvertsMarksOutsideCode)
{
    // The four report numbers are inline footnotes, annotations, highlights and underlines, in
    // that order. Marks tripled or doubled beyond their own length, marks with a colon inside and
    // marks that span a line end stay as they are and count nothing.
    const struct {
        const char16_t *text;
        const char16_t *expected;
        DialectImport::Report report;
    } cases[] = {
        {u"a ::hi:: b ::two words::", u"a ==hi== b ==two words==", {0, 0, 2, 0}},
        {u":::x::: and ::a:b:: end\n::a\nb::", u":::x::: and ::a:b:: end\n::a\nb::", {}},
        {u"~u~ and ~~strike~~", u"<u>u</u> and ~~strike~~", {0, 0, 0, 1}},
        {u"++note++ +++no+++", u"%%note%% +++no+++", {0, 1, 0, 0}},
        {u"`::x::` ::y:: `~z~` ``", u"`::x::` ==y== `~z~` ``", {0, 0, 1, 0}},
        // A fence opened with backticks closes with tildes; indented code stays; a list item indented less is text.
        {u"```\n::x::\n  ~~~\n::y::\n    ::z::\n\t::z::\n  - ::w::", u"```\n::x::\n  ~~~\n==y==\n    ::z::\n\t::z::\n  - ==w==",
         {0, 0, 2, 0}},
    };
    for (const auto &c : cases) {
        const DialectImport::Converted converted = DialectImport::convert(QString::fromUtf16(c.text));
        EXPECT_EQ(converted.text, QString::fromUtf16(c.expected)) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(converted.report, c.report) << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(DialectImport, NumbersInlineFootnotesAfterExistingOnes)
{
    // New labels start one above the highest existing number: with [^7] and [^1] present the first
    // is 8. Only ASCII digits that fit a 64-bit signed integer count, so the Arabic digit nine
    // does not raise it to 10, and the twenty-digit label leaves numbering at 1. White space
    // inside a note shrinks to single spaces, and a marker without a partner stays text.
    const struct {
        const char16_t *text;
        const char16_t *expected;
        int count;
    } cases[] = {
        {u"A(fn)  one\ntwo (fn) B [^7] [^1] [^x] [^٩]", u"A[^8] B [^7] [^1] [^x] [^٩]\n\n[^8]: one two\n", 1},
        // Labels and inline footnotes inside code count and convert too.
        {u"```\n[^3] (fn)in code(fn)\n```\nX(fn)a(fn)\n", u"```\n[^3] [^4]\n```\nX[^5]\n\n[^4]: in code\n[^5]: a\n", 2},
        {u"[^99999999999999999999] x(fn)n(fn)", u"[^99999999999999999999] x[^1]\n\n[^1]: n\n", 1},
        {u"plain (fn) text", u"plain (fn) text", 0},
        // Past the largest label number the numbering goes on down from the highest free one.
        {u"[^9223372036854775807] a(fn)x(fn) b(fn)y(fn)",
         u"[^9223372036854775807] a[^9223372036854775806] b[^9223372036854775805]\n\n"
         u"[^9223372036854775806]: x\n[^9223372036854775805]: y\n", 2},
        {u"[^9223372036854775806] [^9223372036854775804] (fn)x(fn)(fn)y(fn)(fn)z(fn)",
         u"[^9223372036854775806] [^9223372036854775804] [^9223372036854775807][^9223372036854775805][^9223372036854775803]\n\n"
         u"[^9223372036854775807]: x\n[^9223372036854775805]: y\n[^9223372036854775803]: z\n", 3},
    };
    for (const auto &c : cases) {
        // In the last case 9223372036854775806 is taken, so the first note gets the one number
        // above it. The next ones go down past the taken labels: ...805, then ...803 because
        // ...804 exists.
        const auto [text, count] = DialectImport::ulyssesFootnotes(QString::fromUtf16(c.text));
        EXPECT_EQ(text, QString::fromUtf16(c.expected)) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(count, c.count);
    }
}

TEST(DialectImport, Summaries)
{
    // The inner parentheses keep the preprocessor from splitting the braced list at its commas.
    // Kinds with a count of zero are left out, and a count of one takes the singular.
    EXPECT_EQ((DialectImport::Report{2, 1, 0, 3}).summary(), QStringLiteral("Converted 2 inline footnotes, 1 annotation, 3 underlines."));
    EXPECT_EQ((DialectImport::Report{1, 0, 1, 1}).summary(), QStringLiteral("Converted 1 inline footnote, 1 highlight, 1 underline."));
    EXPECT_EQ(DialectImport::Report{}.summary(), QStringLiteral("No house syntax found; the files were already portable."));

    DialectImporter::Report report;
    report.notes = 12;
    report.attachments = 3;
    report.conversions.highlights = 4;
    report.skipped = QStringList{QStringLiteral("a.txt")};
    EXPECT_EQ(report.summary(), QStringLiteral("Imported 12 notes. 3 attachments. Converted 4 highlights. 1 file could not be read."));
    // Resetting the whole report also clears the four highlights counted above, which brings back
    // the sentence for no conversions.
    report = {};
    report.notes = 1;
    report.attachments = 1;
    report.skipped = QStringList{QStringLiteral("a"), QStringLiteral("b")};
    EXPECT_EQ(report.summary(), QStringLiteral("Imported 1 note. 1 attachment. No house syntax found; the files were already "
                                               "portable. 2 files could not be read."));
}

TEST(DialectImporter, ImportsAFolder)
{
    QTemporaryDir sandbox;
    const QString source = sandbox.path() + QStringLiteral("/Bear export");
    const QString destination = sandbox.path() + QStringLiteral("/Vault/Bear export");
    // This note and Plan.txt both become Plan.md, so one of them has to move to "Plan 2.md".
    writeFile(source + QStringLiteral("/Plan.markdown"), "::hi::");
    writeFile(source + QStringLiteral("/Plan.txt"), "~u~");
    writeFile(source + QStringLiteral("/photo.png"), "PNG");
    // The marks in the title must survive, since the frontmatter is carried over without
    // conversion.
    writeFile(source + QStringLiteral("/sub/Deep.md"), "---\ntitle: \"::keep::\"\n---\n++c++\n");
    // A lone 0xE9 byte is not valid UTF-8, so the file is reported as skipped rather than imported
    // with damaged text.
    writeFile(source + QStringLiteral("/latin.txt"), "caf\xE9");
    // Hidden files and folders are passed over silently: they appear neither among the notes nor
    // in the skipped list.
    writeFile(source + QStringLiteral("/.hidden.md"), "x");
    writeFile(source + QStringLiteral("/.git/config.md"), "x");
    writeFile(sandbox.path() + QStringLiteral("/secret.md"), "secret");
    // A link to a file is reported as skipped and its target is not copied. The link to a folder
    // below is not followed either, but goes unreported.
    ASSERT_TRUE(QFile::link(sandbox.path() + QStringLiteral("/secret.md"), source + QStringLiteral("/link.md")));
    ASSERT_TRUE(QFile::link(source + QStringLiteral("/sub"), source + QStringLiteral("/again")));
    // An attachment already in the destination must keep its bytes, so the imported photo gets a
    // suffix.
    writeFile(destination + QStringLiteral("/photo.png"), "mine");

    const DialectImporter::Report report = DialectImporter::run(source, destination);

    // The two Plan files and sub/Deep.md; each of them holds one mark of a different kind, which
    // gives the conversion counts below.
    EXPECT_EQ(report.notes, 3);
    EXPECT_EQ(report.attachments, 1);
    EXPECT_EQ(report.conversions, (DialectImport::Report{0, 1, 1, 1}));
    QStringList skipped = report.skipped;
    // Folder listings promise no fixed order, so the list is sorted before it is compared.
    skipped.sort();
    EXPECT_EQ(skipped, (QStringList{QStringLiteral("latin.txt"), QStringLiteral("link.md")}));
    EXPECT_EQ(report.summary(), QStringLiteral("Imported 3 notes. 1 attachment. Converted 1 annotation, 1 highlight, 1 underline. "
                                               "2 files could not be read."));

    EXPECT_EQ(filesBelow(destination), (QStringList{QStringLiteral("Plan 2.md"), QStringLiteral("Plan.md"),
                                                    QStringLiteral("photo 2.png"), QStringLiteral("photo.png"),
                                                    QStringLiteral("sub/Deep.md")}));
    // Which of the pair is "Plan 2" follows the order met; together they hold both notes.
    const QByteArrayList pair = {readFile(destination + QStringLiteral("/Plan.md")), readFile(destination + QStringLiteral("/Plan 2.md"))};
    EXPECT_TRUE(pair.contains("==hi==") && pair.contains("<u>u</u>")) << pair.join('|').toStdString();
    EXPECT_EQ(readFile(destination + QStringLiteral("/photo.png")), QByteArray("mine"));
    EXPECT_EQ(readFile(destination + QStringLiteral("/photo 2.png")), QByteArray("PNG"));
    EXPECT_EQ(readFile(destination + QStringLiteral("/sub/Deep.md")), QByteArray("---\ntitle: \"::keep::\"\n---\n%%c%%\n"));
}

TEST(DialectImporter, DestinationInsideTheSourceIsNotImportedAgain)
{
    QTemporaryDir sandbox;
    writeFile(sandbox.path() + QStringLiteral("/a.md"), "a");
    // The output folder lies inside the tree being walked; if the walk entered it, the fresh a.md
    // would be counted as a second note and copied one level deeper.
    const QString destination = sandbox.path() + QStringLiteral("/Imported");
    const DialectImporter::Report report = DialectImporter::run(sandbox.path(), destination);
    EXPECT_EQ(report.notes, 1);
    EXPECT_EQ(filesBelow(destination), QStringList{QStringLiteral("a.md")});
}

TEST(DialectImporter, Failures)
{
    QTemporaryDir sandbox;
    // A source that does not exist gives an empty report, not an exception.
    const DialectImporter::Report empty = DialectImporter::run(sandbox.path() + QStringLiteral("/missing"), sandbox.path() + QStringLiteral("/out"));
    EXPECT_EQ(empty.summary(), QStringLiteral("Imported 0 notes. No house syntax found; the files were already portable."));

    writeFile(sandbox.path() + QStringLiteral("/source/a.md"), "a");
    writeFile(sandbox.path() + QStringLiteral("/file"), "x");
    // "file" is a regular file, so no folder can be made below it; a destination that cannot be
    // created throws.
    EXPECT_THROW(DialectImporter::run(sandbox.path() + QStringLiteral("/source"), sandbox.path() + QStringLiteral("/file/out")), FileError);
}
