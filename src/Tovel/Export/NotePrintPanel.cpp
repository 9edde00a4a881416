#include "Tovel/Export/NotePrintPanel.h"

#include "Shared/NoteExport/PdfPagePrinting.h"

#include <QPrintDialog>
#include <QPrinter>

bool NotePrintPanel::print(const QByteArray &pdf, const QString &jobTitle, QWidget *parent)
{
    if (!PdfPagePrinting::opens(pdf))
        return false;
    static QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobTitle);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(jobTitle);
    dialog.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted)
        return true; // cancelled: nothing to report
    return PdfPagePrinting::print(pdf, jobTitle, printer);
}
