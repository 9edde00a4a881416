#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

// The print panel for a finished PDF, over the active window. The printer and its settings are
// shared by every print of the session.
namespace NotePrintPanel {

// False when the PDF does not open or the job cannot start; true otherwise, cancelling included.
bool print(const QByteArray &pdf, const QString &jobTitle, QWidget *parent);

} // namespace NotePrintPanel
