/*
 * Times mark loading, mark re-anchoring and scrolling on generated PDFs, with a bare read-and-hash
 * and a bare page render as baselines. The input files are made on first use in one temporary
 * directory and found again by name, so the first benchmark to need one pays for it in its setup,
 * outside the timed loop. The re-anchoring marks quote the exact wording that the page text is
 * built from, so the two have to change together.
 */
#include "BenchSupport.h"

#include "Tovel/Pdf/PdfDocumentText.h"
#include "Tovel/Pdf/PdfMarks.h"
#include "Tovel/Pdf/PdfPageView.h"
#include "Tovel/Pdf/TovelPDFSidecar.h"

#include <QCryptographicHash>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The directory lives until the process exits, when its destructor deletes it. Files therefore
// survive between benchmarks and between repeated calls of the same one.
QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString line(int page, int i)
{
    return QStringLiteral("Page %1 line %2 holds the words alpha%3 beta%4 gamma").arg(page).arg(i).arg(page * 31 + i).arg(i * 7 + page);
}

// A PDF of `pages` pages of 24 lines; `shifted` inserts a line at the top of every page.
QString longPdf(int pages, bool shifted)
{
    const QString path = folder().filePath(QStringLiteral("long-%1-%2.pdf").arg(pages).arg(shifted));
    if (QFile::exists(path))
        return path;
    QPdfWriter writer(path);
    // At 72 dpi one painter unit is one point, so the coordinates below are points from the page
    // corner. The last line lands at y = 500, or 520 when shifted, well within A4.
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // Declared after the writer, so it is destroyed first and ends the painting while the writer
    // still exists.
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    painter.setFont(font);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        int y = 40;
        if (shifted) {
            painter.drawText(36, y, QStringLiteral("An inserted line"));
            y += 20;
        }
        for (int i = 0; i < 24; ++i, y += 20)
            painter.drawText(36, y, line(page, i));
    }
    return path;
}

QString bigFile()
{
    const QString path = folder().filePath(QStringLiteral("big.pdf"));
    if (!QFile::exists(path)) {
        // Random bytes, not a parsable PDF: enough for reading and hashing. The size divides by 4,
        // so the fill leaves no byte uninitialized, and the fixed seed repeats the content on each
        // run.
        QByteArray bytes(50 * 1024 * 1024, Qt::Uninitialized);
        QRandomGenerator generator(42);
        generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
    return path;
}

// Loading a 50 MB PDF's marks: the read and the digest the sidecar is checked against.
void BM_PdfMarksLoad50MB(benchmark::State &state)
{
    const QString pdf = bigFile();
    QFile file(pdf);
    file.open(QIODevice::ReadOnly);
    TovelPDFSidecar sidecar;
    const QByteArray bytes = file.readAll();
    sidecar.documentBytes = bytes.size();
    sidecar.documentHash = TovelPDFSidecar::hash(bytes);
    sidecar.save(pdf);
    PdfMarks marks(folder().path(), {});
    for (auto _ : state) {
        marks.load(pdf);
        benchmark::DoNotOptimize(marks.documentChanged());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_PdfMarksLoad50MB)->Unit(benchmark::kMillisecond);

// Reference: reading the file and hashing it with nothing around.
void BM_PdfMarksLoad50MB_RawReadAndSha256(benchmark::State &state)
{
    const QString pdf = bigFile();
    for (auto _ : state) {
        // Opened anew each time, because a second readAll on the same handle would start at the
        // end and return nothing.
        QFile file(pdf);
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256));
    }
}
BENCHMARK(BM_PdfMarksLoad50MB_RawReadAndSha256)->Unit(benchmark::kMillisecond);

// One update of a changed 300-page PDF with 200 marks: every mark re-anchored from scratch.
void BM_PdfReanchor200MarksOver300Pages(benchmark::State &state)
{
    const QString original = longPdf(300, false);
    const QString changed = longPdf(300, true);
    QPdfDocument document(nullptr);
    document.load(changed);
    QList<TovelPDFAnnotation> marks;
    for (int i = 0; i < 200; ++i) {
        TovelPDFAnnotation mark;
        // 37 shares no factor with 300, so the 200 marks fall on 200 different pages. For i = 10
        // this is page 70, row 10, quoting alpha2180 between its prefix and beta140.
        const int page = (i * 37) % 300;
        const int row = i % 24;
        mark.page = page;
        mark.text = QStringLiteral("alpha%1").arg(page * 31 + row);
        mark.prefix = QStringLiteral("Page %1 line %2 holds the words ").arg(page).arg(row);
        mark.suffix = QStringLiteral(" beta%1").arg(row * 7 + page);
        // Approximate: the drawn lines are shorter than 60 characters.
        mark.offset = row * 60;
        mark.quads = {{36, 700, 40, 11}};
        mark.colour = TovelPDFAnnotation::defaultColour();
        marks.append(mark);
    }
    TovelPDFSidecar sidecar;
    // No real digest equals "0", so the saved sidecar does not match the file on disk.
    sidecar.documentHash = QStringLiteral("0");
    sidecar.annotations = marks;
    sidecar.save(changed);
    Q_UNUSED(original);
    qsizetype placed = 0;
    for (auto _ : state) {
        // Built inside the loop, so its cost is timed and no state carries over to the next
        // iteration.
        const PdfDocumentText pages(document);
        const std::optional<QList<PdfOverlay>> overlays = PdfOverlays::build(changed, marks, pages);
        placed = overlays ? overlays->size() : 0;
    }
    state.counters["placed_lines"] = double(placed);
}
BENCHMARK(BM_PdfReanchor200MarksOver300Pages)->Unit(benchmark::kMillisecond);

// Scrolling a 300-page PDF by a screenful: only the pages on screen are rendered.
void BM_PdfScroll300Pages(benchmark::State &state)
{
    PdfPageView view;
    view.resize(800, 600);
    view.open(longPdf(300, false), std::nullopt);
    QImage target(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar *bar = view.verticalScrollBar();
    // Taken after opening, so renders made by then are left out of the average.
    const int before = view.renderCount();
    for (auto _ : state) {
        // Jumps back to the top when a further page step would pass the maximum.
        bar->setValue(bar->value() + bar->pageStep() > bar->maximum() ? 0 : bar->value() + bar->pageStep());
        view.viewport()->render(&target);
    }
    state.counters["renders_per_scroll"] = double(view.renderCount() - before) / double(state.iterations());
}
BENCHMARK(BM_PdfScroll300Pages)->Unit(benchmark::kMillisecond);

// Reference: QtPdf rendering one page at the same width, nothing else.
void BM_PdfScroll300Pages_RawRenderOnePage(benchmark::State &state)
{
    QPdfDocument document(nullptr);
    document.load(longPdf(300, false));
    const QSizeF points = document.pagePointSize(0);
    // Keeps the page's proportions: 595 by 842 points becomes 784 by 1109 pixels.
    const QSize size(784, int(points.height() * 784 / points.width()));
    int page = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(document.render(page, size));
        page = (page + 1) % document.pageCount();
    }
}
BENCHMARK(BM_PdfScroll300Pages_RawRenderOnePage)->Unit(benchmark::kMillisecond);

} // namespace
