#pragma once

#include "Tovel/Pdf/TovelPDFAnchor.h"
#include "Tovel/Pdf/TovelPDFAnnotation.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>

// The marks of one PDF in the reader, window-free: loading them from the sidecar, telling a changed
// PDF, counting the marks that no longer find their text, and saving a new one. The sidecar is the
// only store; this keeps what the reader shows between loads.
class PdfMarks {
public:
    // Opens the PDF at `url` for re-anchoring; none when it does not open.
    using DocumentOpener = std::function<std::unique_ptr<PdfTextPages>(const QString &url)>;

    // `vaultRoot` bounds where a sidecar may be written.
    PdfMarks(QString vaultRoot, DocumentOpener opener);

    const QList<TovelPDFAnnotation> &annotations() const { return m_annotations; }
    int orphanCount() const { return m_orphanCount; }
    bool documentChanged() const { return m_documentChanged; }

    // Reads the marks of the PDF at `url` (each time the reader comes on screen). An unreadable
    // PDF leaves everything as it was.
    void load(const QString &url);
    // Appends a new mark and saves the sidecar. On failure the mark is taken back and the alert
    // text is returned ("Couldn't save the highlight: " and the reason). A PDF that cannot be read
    // drops the mark without a message.
    std::optional<QString> add(const QString &url, const TovelPDFAnnotation &mark);

    // A sidecar that exists but does not load is never overwritten: it moves to the first free
    // name of "<sidecar>.bak", "<sidecar>.bak 2", "<sidecar>.bak 3" and on. Throws FileError when
    // it cannot be moved.
    static void moveUnreadableAside(const QString &sidecarPath);
    // Whether a write to `path` stays in the vault: a symbolic link there must lead inside it.
    static bool writeStaysInside(const QString &path, const QString &vaultRoot);

private:
    QString m_vaultRoot;
    DocumentOpener m_opener;
    QList<TovelPDFAnnotation> m_annotations;
    int m_orphanCount = 0;
    bool m_documentChanged = false;
};

// What the page surface draws for one line of a mark, in page space.
struct PdfOverlay {
    int page = 0;
    QRectF rect;
    TovelPDFAnnotation::Kind kind = TovelPDFAnnotation::Kind::highlight;
    QColor colour;
    QString comment;
    friend bool operator==(const PdfOverlay &, const PdfOverlay &) = default;
};

namespace PdfOverlays {

// The overlays of `marks` on the PDF at `url`: stored rectangles where the sidecar still matches
// the PDF's bytes (or there is no readable sidecar) and the stored page exists, re-anchored
// positions otherwise; orphans are left out. None when the PDF cannot be read, so that what was
// drawn stays.
std::optional<QList<PdfOverlay>> build(const QString &url, const QList<TovelPDFAnnotation> &marks,
                                       const PdfTextPages &pages);

} // namespace PdfOverlays

// Where the reader finds its PDF: a file whose real path lies in the vault (a folder linked into
// the vault counts as inside; a PDF that is itself a link must lead inside).
namespace PdfVaultFile {

bool isInside(const QString &fileUrl, const QString &vaultRoot);

} // namespace PdfVaultFile
