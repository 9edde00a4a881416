/*
 * Times turning long generated notes into HTML and PDF, each next to a library doing a comparable
 * job on the same text. The two HTML runs share one note, built on first use and kept until the
 * program ends, while the PDF runs each make their own copy of the same Markdown. Input is
 * prepared before each timed loop, so only the conversion is measured. The PDF runs also report
 * peak memory, and the last benchmark times fetching the stylesheet alone.
 */
#include "BenchSupport.h"
#include "Shared/NoteExport/MarkdownPDF.h"
#include "Shared/NoteExport/TovelExporter.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextDocument>

#include <cmark-gfm.h>

#include <benchmark/benchmark.h>

namespace {

// A 5,000-line note with 50 pictures beside it, written once per run.
struct ImageNote {
    // Deletes the directory and its pictures when destroyed, so it has to live as long as the note
    // is exported.
    QTemporaryDir folder;
    TovelNote note;

    ImageNote()
    {
        QImage picture(320, 200, QImage::Format_RGB32);
        picture.fill(QColor(90, 120, 160));
        QString body = BenchSupport::longNote(5000);
        QStringList lines = body.split(u'\n');
        for (int i = 0; i < 50; ++i) {
            const QString name = QStringLiteral("picture-%1.png").arg(i);
            picture.save(folder.filePath(name));
            // Multiplying before dividing spreads the pictures evenly; i / 50 alone would be 0
            // every time. The list grows with each insert: from 5,000 lines, i = 25 lands at 25 *
            // 5025 / 50 = 2512. The newlines around the picture keep it a paragraph of its own.
            lines.insert(qsizetype(i) * lines.size() / 50, QStringLiteral("\n![figure %1](%2)\n").arg(i).arg(name));
        }
        note = TovelNote(QStringLiteral("Long.md"), folder.filePath(QStringLiteral("Long.md")), {{"status", "draft"}},
                         lines.join(u'\n'));
    }
};

const ImageNote &imageNote()
{
    static const ImageNote note;
    return note;
}

// Prose that fills about a hundred A4 pages.
QString hundredPages()
{
    return BenchSupport::longNote(3000);
}

void BM_HtmlExport_5000Lines50Images(benchmark::State &state)
{
    const ImageNote &source = imageNote();
    for (auto _ : state)
        benchmark::DoNotOptimize(TovelExporter::html(source.note, source.folder.path()));
}
BENCHMARK(BM_HtmlExport_5000Lines50Images)->Unit(benchmark::kMillisecond);

// Reference: cmark-gfm's own HTML of the same text, without images, diagrams or stylesheet.
void BM_HtmlExport_Reference_CmarkHtml(benchmark::State &state)
{
    const QByteArray utf8 = imageNote().note.body.toUtf8();
    for (auto _ : state) {
        char *html = cmark_markdown_to_html(utf8.constData(), size_t(utf8.size()), CMARK_OPT_DEFAULT);
        benchmark::DoNotOptimize(html);
        // cmark hands over a malloc'd string, so without this each iteration would leak a whole
        // document.
        free(html);
    }
}
BENCHMARK(BM_HtmlExport_Reference_CmarkHtml)->Unit(benchmark::kMillisecond);

void BM_PdfTypesetting_100Pages(benchmark::State &state)
{
    const QString markdown = hundredPages();
    BenchSupport::resetPeakMemory();
    int pages = 0;
    for (auto _ : state) {
        const QByteArray pdf = MarkdownPDF::pdf(QStringLiteral("Long"), markdown, QStringLiteral("Tovel"), {},
                                                MarkdownPDF::Page::a4());
        // The character after "/Page" must be a newline or a space, which keeps the "/Type /Pages"
        // tree nodes out of the count.
        pages = int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page "));
        benchmark::DoNotOptimize(pdf);
    }
    state.counters["pages"] = pages;
    BenchSupport::reportPeakMemory(state);
}
BENCHMARK(BM_PdfTypesetting_100Pages)->Unit(benchmark::kMillisecond)->Iterations(3);

// Reference: Qt's own rich-text document typeset onto the same pages.
void BM_PdfTypesetting_Reference_QTextDocument(benchmark::State &state)
{
    const QString markdown = hundredPages();
    BenchSupport::resetPeakMemory();
    for (auto _ : state) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // At 72 dots an inch one unit is one point, so A4 is about 595 by 842 units.
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QTextDocument document;
        document.setMarkdown(markdown);
        document.print(&writer);
        benchmark::DoNotOptimize(bytes);
    }
    BenchSupport::reportPeakMemory(state);
}
BENCHMARK(BM_PdfTypesetting_Reference_QTextDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_HtmlExport_StylesheetOnce(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(TovelExporter::stylesheet().size());
}
BENCHMARK(BM_HtmlExport_StylesheetOnce);

} // namespace
