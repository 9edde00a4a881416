/*
 * Turns small notes into PDFs and reads the result back to check pages, text and pictures. Most
 * tests write a note and its images into an ExportVault, let pdfOf load the note from disk and
 * export it, and pass the bytes to PdfReading. The last test draws onto a QPrinter from a second
 * thread and compares that file with the plain export of the same note.
 */
#include "ExportFixture.h"
#include "PdfReading.h"
#include "Shared/MathReading/MarkdownMath.h"
#include "Shared/NoteExport/TovelPDFPrinter.h"

#include <QPrinter>
#include <thread>
#include <gtest/gtest.h>

namespace {

// Points QDir::tempPath() at a folder of the test's own, so that left-over folders can be counted.
class OwnTemporaryFolder {
public:
    // Both fields are built before the body runs, so the old value is saved and m_dir is created
    // under the old temporary path before TMPDIR is changed.
    OwnTemporaryFolder() : m_old(qgetenv("TMPDIR")) { qputenv("TMPDIR", m_dir.path().toLocal8Bit()); }
    // The body runs before the fields are destroyed, so TMPDIR no longer names the folder by the
    // time m_dir removes it.
    ~OwnTemporaryFolder() { qputenv("TMPDIR", m_old); }
    QStringList leftOver() const
    {
        return QDir(m_dir.path()).entryList({QStringLiteral("tovel-pdf-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    }

private:
    QByteArray m_old;
    QTemporaryDir m_dir;
};

// The root argument goes to the export alone; loading the note uses the vault's root in either
// case, so std::nullopt tests printing without a vault and not loading without one.
QByteArray pdfOf(const ExportVault &vault, const QString &relative, const std::optional<QString> &root,
                 const QString &attachments = QStringLiteral("attachments"))
{
    const TovelNote note = TovelNote::load(vault.path(relative), vault.root());
    return TovelPDFPrinter::pdf(note, root, MarkdownPDF::Page::a4(), attachments);
}

} // namespace

TEST(TovelPDFPrinter, PrintsTitleAndBodyWithoutFrontmatter)
{
    ExportVault vault;
    vault.write("Notes/Plan.md", "---\nsecret: hidden value\n---\nThe body.\n");
    PdfReading pdf(pdfOf(vault, "Notes/Plan.md", vault.root()));
    ASSERT_EQ(pdf.pages(), 1);
    // The word Plan stands nowhere in the note's text, so finding it on the page shows that the
    // title comes from the file name.
    EXPECT_TRUE(pdf.text(0).contains(QLatin1String("Plan")));
    EXPECT_TRUE(pdf.text(0).contains(QLatin1String("The body.")));
    EXPECT_FALSE(pdf.text(0).contains(QLatin1String("hidden value")));
    EXPECT_FALSE(pdf.text(0).contains(QLatin1String("---")));
}

TEST(TovelPDFPrinter, LooksForImagesInTheNoteFolderAndTheVault)
{
    ExportVault vault;
    vault.picture("Files/kept.png");
    vault.picture("atroot.png");
    vault.picture("Notes/beside.png");
    vault.write("Notes/n.md", "![](kept.png)\n\n![](atroot.png)\n\n![](beside.png)\n");

    // Each picture can be reached in one way: kept.png through the attachments folder passed here,
    // atroot.png through the vault's root and beside.png through the note's own folder.
    PdfReading withVault(pdfOf(vault, "Notes/n.md", vault.root(), QStringLiteral("Files")));
    EXPECT_EQ(withVault.imageCount(), 3);
    // Without a vault only the note's folder (and the diagrams' folder) is searched.
    PdfReading alone(pdfOf(vault, "Notes/n.md", std::nullopt, QStringLiteral("Files")));
    EXPECT_EQ(alone.imageCount(), 1);
    // A picture that is not found leaves its file name as text on the page.
    EXPECT_TRUE(alone.text(0).contains(QLatin1String("kept.png")));
    EXPECT_TRUE(alone.text(0).contains(QLatin1String("atroot.png")));
}

// Diagrams print as their drawing: vectors whose labels are text on the page, no picture, however
// tall the diagram (a chain no bitmap could hold sharp), and nothing left in the temporary folder.
TEST(TovelPDFPrinter, DiagramsPrintAsVectorsAndLeaveNoFolder)
{
    QByteArray chain = "```mermaid\nflowchart TD\n";
    // The loop writes 500 links, from N0 --> N1 up to N499 --> N500, so N500 is the last label to
    // look for.
    for (int node = 0; node < 500; ++node)
        chain += "    N" + QByteArray::number(node) + " --> N" + QByteArray::number(node + 1) + "\n";
    chain += "```\n";
    struct Case {
        const char *name;
        QByteArray note;
        QStringList labels;
    };
    for (const Case &c : {Case{"two small", "```mermaid\ngraph TD\nAlpha-->Beta\n```\n\ntext\n\n```mermaid\ngraph LR\nGamma-->Delta\n```\n",
                               {"Alpha", "Beta", "Gamma", "Delta"}},
                          Case{"a 500-node chain", chain, {"N0", "N250", "N500"}}}) {
        SCOPED_TRACE(c.name);
        // Must exist before the export runs, or the export's folders would land outside the place
        // leftOver() lists. A new one for each case keeps the counts apart.
        OwnTemporaryFolder temporary;
        ExportVault vault;
        vault.write("n.md", c.note);
        PdfReading pdf(pdfOf(vault, "n.md", vault.root()));
        ASSERT_TRUE(pdf.isOpen());
        EXPECT_EQ(pdf.imageCount(), 0);
        EXPECT_FALSE(pdf.text(0).contains(QLatin1String("graph TD")));
        EXPECT_FALSE(pdf.text(0).contains(QLatin1String("flowchart")));
        for (const QString &label : c.labels)
            EXPECT_NE(pdf.find(label).first, -1) << label.toStdString();
        EXPECT_EQ(temporary.leftOver(), QStringList());
        // These two outlive the call, so a value left set here would still be there for the next
        // export.
        EXPECT_FALSE(MarkdownPDF::mathSubstitution);
        EXPECT_FALSE(MarkdownPDF::codeFigures);
    }
}

TEST(TovelPDFPrinter, InlineMathPrintsAsPictureWhenTheFontsAreThere)
{
    ExportVault vault;
    vault.write("n.md", "Area $a^2+b^2$ here.\n");
    PdfReading pdf(pdfOf(vault, "n.md", vault.root()));
    // Without the maths fonts the formula stays on the page as its source, dollar signs included,
    // so the expected result depends on the machine.
    if (MarkdownMath::fontsAvailable()) {
        EXPECT_GE(pdf.imageCount(), 1);
        EXPECT_FALSE(pdf.text(0).contains(QLatin1String("a^2")));
    } else {
        EXPECT_TRUE(pdf.text(0).contains(QLatin1String("$a^2+b^2$")));
    }
    EXPECT_FALSE(MarkdownPDF::mathSubstitution);
}

// A printer gets the export's own pages as text, drawn on a worker at the printer's resolution:
// the same pages at the same size with the same words, and no picture of a page.
TEST(TovelPDFPrinter, PrintsTheExportsPagesAsTextOnAWorker)
{
    ExportVault vault;
    QStringList words;
    // The 1500 numbered words differ from one another, so a lost or repeated one changes the text,
    // and they fill more than one page, which puts a page break into the comparison.
    for (int i = 0; i < 1500; ++i)
        words.append(QStringLiteral("w%1").arg(i));
    vault.write("Long.md", "# Long\n\n" + words.join(u' ').toUtf8() + "\n\n- a list item\n");
    PdfReading exported(pdfOf(vault, "Long.md", vault.root()));
    ASSERT_GE(exported.pages(), 2);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(vault.path("printed.pdf"));
    printer.setFullPage(true);
    // ExactMatch keeps the size at 595 by 842 points instead of snapping to a near standard size,
    // and the zero margins leave the whole sheet to the drawing.
    printer.setPageLayout(QPageLayout(QPageSize(QSizeF(595, 842), QPageSize::Point, QString(), QPageSize::ExactMatch),
                                      QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    const TovelNote note = TovelNote::load(vault.path("Long.md"), vault.root());
    bool printed = false;
    // The lambda captures by reference, so the note, vault and printer must outlive the thread,
    // and printed may be read only after join().
    std::thread worker([&] { printed = TovelPDFPrinter::draw(note, vault.root(), MarkdownPDF::Page::a4(), QStringLiteral("attachments"), printer); });
    worker.join();
    ASSERT_TRUE(printed);

    QFile file(vault.path("printed.pdf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    PdfReading out(file.readAll());
    ASSERT_EQ(out.pages(), exported.pages());
    EXPECT_EQ(out.imageCount(), 0);
    for (int page = 0; page < out.pages(); ++page)
        EXPECT_EQ(out.pageSize(page).toSize(), QSize(595, 842)) << "page " << page;
    EXPECT_EQ(out.letters(), exported.letters());
    EXPECT_TRUE(out.text(out.pages() - 1).contains(QLatin1String("w1499")));

    // A printer that cannot start its job is reported, not taken for a print.
    printer.setOutputFileName(vault.path("no such folder/printed.pdf"));
    // The folder is never created, so the output file cannot be opened and draw must return false,
    // even on a printer that has just finished a good job.
    EXPECT_FALSE(TovelPDFPrinter::draw(note, vault.root(), MarkdownPDF::Page::a4(), QStringLiteral("attachments"), printer));
}
