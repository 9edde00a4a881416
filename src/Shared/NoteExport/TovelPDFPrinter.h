#pragma once

#include "Shared/NoteExport/MarkdownPDF.h"
#include "TovelCore/Vault/TovelNote.h"

#include <QByteArray>
#include <optional>

// The PDF of one note for the export and for printing: diagrams drawn as vectors on the page, image
// folders named for the typesetter, math switched on for the one call.
namespace TovelPDFPrinter {

// The PDF bytes, empty when the typesetter could make none. Images are looked up in the note's
// folder, and with a vault in its root and its attachments folder (`attachmentsFolder`,
// vault-relative).
QByteArray pdf(const TovelNote &note, const std::optional<QString> &vaultRoot, const MarkdownPDF::Page &page,
               const QString &attachmentsFolder);

// The same pages drawn on a device already set up for `page` (a printer, its paper that size and
// its painter starting at the paper's corner), on whatever thread calls; false when the device
// cannot be painted on or the job cannot be finished.
bool draw(const TovelNote &note, const std::optional<QString> &vaultRoot, const MarkdownPDF::Page &page,
          const QString &attachmentsFolder, QPagedPaintDevice &device);

} // namespace TovelPDFPrinter
