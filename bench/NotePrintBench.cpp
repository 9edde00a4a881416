// Printing a note: its A4 pages drawn as vector text for a printer at 1,200 dots an inch (the
// printer writes a PDF file, as the print system takes one), beside the PDF export of the same note.
#include "BenchSupport.h"
#include "Shared/NoteExport/TovelPDFPrinter.h"

#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A note of about four A4 pages, kept in a folder of its own.
struct FourPageNote {
    QTemporaryDir folder;
    TovelNote note;

    FourPageNote()
    {
        note = TovelNote(QStringLiteral("Four.md"), folder.filePath(QStringLiteral("Four.md")), {},
                         BenchSupport::longNote(120));
    }
};

const FourPageNote &fourPages()
{
    static const FourPageNote note;
    return note;
}

int pageCount(const QByteArray &pdf)
{
    return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page "));
}

void BM_Print_FourPageNote_Printer1200Dpi(benchmark::State &state)
{
    const FourPageNote &source = fourPages();
    const QString output = source.folder.filePath(QStringLiteral("printed.pdf"));
    const MarkdownPDF::Page page = MarkdownPDF::Page::a4();
    BenchSupport::resetPeakMemory();
    qint64 bytes = 0;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(output);
        printer.setFullPage(true);
        printer.setPageLayout(QPageLayout(QPageSize(QSizeF(page.width, page.height), QPageSize::Point, QString(), QPageSize::ExactMatch),
                                          QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        if (!TovelPDFPrinter::draw(source.note, source.folder.path(), page, QStringLiteral("attachments"), printer))
            state.SkipWithError("the printer could not be drawn on");
        bytes = QFileInfo(output).size();
    }
    QFile printed(output);
    printed.open(QIODevice::ReadOnly);
    state.counters["pages"] = pageCount(printed.readAll());
    state.counters["fileKB"] = double(bytes) / 1024;
    BenchSupport::reportPeakMemory(state);
}
BENCHMARK(BM_Print_FourPageNote_Printer1200Dpi)->Unit(benchmark::kMillisecond);

// Reference: the PDF export of the same note.
void BM_Print_Reference_PdfExport(benchmark::State &state)
{
    const FourPageNote &source = fourPages();
    BenchSupport::resetPeakMemory();
    int pages = 0;
    for (auto _ : state) {
        const QByteArray pdf = TovelPDFPrinter::pdf(source.note, source.folder.path(), MarkdownPDF::Page::a4(),
                                                    QStringLiteral("attachments"));
        pages = pageCount(pdf);
        benchmark::DoNotOptimize(pdf);
    }
    state.counters["pages"] = pages;
    BenchSupport::reportPeakMemory(state);
}
BENCHMARK(BM_Print_Reference_PdfExport)->Unit(benchmark::kMillisecond);

} // namespace
