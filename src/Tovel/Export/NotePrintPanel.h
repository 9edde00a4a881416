#pragma once

#include "TovelCore/Vault/TovelNote.h"

#include <QString>
#include <functional>
#include <optional>

class QWidget;

// The print panel for a note, over the active window. The printer and its settings are shared by
// every print of the session.
namespace NotePrintPanel {

// Shows the panel; once the user prints, the note's A4 pages (the PDF export's own, as vector text
// and shapes) are drawn for the printer on a worker and the call returns at once. `finished` is
// called on the window's thread: false when the job could not be made, true when it was sent or
// the panel was cancelled.
void print(const TovelNote &note, const std::optional<QString> &vaultRoot, const QString &attachmentsFolder,
           const QString &jobTitle, QWidget *parent, std::function<void(bool)> finished);

} // namespace NotePrintPanel
