#include "Tovel/Export/NotePrintPanel.h"

#include "Shared/NoteExport/TovelPDFPrinter.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QPrintDialog>
#include <QPrinter>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>
#include <utility>

namespace {

// The printer the next panel shows: the choices of the session's last print.
std::shared_ptr<QPrinter> &panelPrinter()
{
    static std::shared_ptr<QPrinter> printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    return printer;
}

// A new printer with the choices the user made, for the next panel: the one answered becomes the
// job's own, with every setting of its printer's properties, and another panel may open while the
// job is still being drawn.
std::shared_ptr<QPrinter> carriedOver(const QPrinter &chosen)
{
    auto next = std::make_shared<QPrinter>(QPrinter::HighResolution);
    next->setOutputFormat(chosen.outputFormat());
    if (chosen.outputFormat() == QPrinter::NativeFormat)
        next->setPrinterName(chosen.printerName());
    if (!chosen.outputFileName().isEmpty())
        next->setOutputFileName(chosen.outputFileName());
    next->setCopyCount(chosen.copyCount());
    next->setCollateCopies(chosen.collateCopies());
    next->setDuplex(chosen.duplex());
    next->setColorMode(chosen.colorMode());
    next->setPageOrder(chosen.pageOrder());
    return next;
}

// Shows the panel over `parent` and whether the user chose to print. The panel is gone on return,
// so that nothing of it touches the printer while a worker draws on it.
bool answered(QPrinter &printer, const QString &jobTitle, QWidget *parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(jobTitle);
    // The job always prints the whole note: a page range it would ignore is not offered.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

void NotePrintPanel::print(const TovelNote &note, const std::optional<QString> &vaultRoot, const QString &attachmentsFolder,
                           const QString &jobTitle, QWidget *parent, std::function<void(bool)> finished)
{
    std::shared_ptr<QPrinter> &printer = panelPrinter();
    printer->setDocName(jobTitle);
    if (!answered(*printer, jobTitle, parent)) {
        finished(true); // cancelled: nothing to report
        return;
    }
    const std::shared_ptr<QPrinter> job = std::exchange(printer, carriedOver(*printer));
    // The paper is the typeset page, whole and upright: nothing scaled or turned.
    const MarkdownPDF::Page page = MarkdownPDF::Page::a4();
    job->setDocName(jobTitle);
    job->setCreator(QStringLiteral("Tovel"));
    job->setFullPage(true);
    job->setPageLayout(QPageLayout(QPageSize(QSizeF(page.width, page.height), QPageSize::Point, QString(), QPageSize::ExactMatch),
                                   QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    // Typesetting a long note takes seconds; the window goes on answering meanwhile.
    auto *watcher = new QFutureWatcher<bool>(QCoreApplication::instance());
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, finished = std::move(finished)] {
        finished(watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run([job, note, vaultRoot, attachmentsFolder, page] {
        return TovelPDFPrinter::draw(note, vaultRoot, page, attachmentsFolder, *job);
    }));
}
