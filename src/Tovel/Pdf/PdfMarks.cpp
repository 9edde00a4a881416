/*
 * Keeps the marks of one PDF in step with its sidecar and turns marks into drawable overlays. load
 * compares the sidecar with the PDF's bytes and, only when they differ, opens the PDF and searches
 * for each mark to count the orphans. add writes the whole list back with a fresh hash and size,
 * and undoes its append when saving throws. build picks, mark by mark, between stored rectangles
 * and a new search. The path helpers decide what counts as inside the vault.
 */
#include "Tovel/Pdf/PdfMarks.h"

#include "Tovel/Pdf/PdfColour.h"
#include "Tovel/Pdf/TovelPDFSidecar.h"
#include "TovelCore/Support/TovelError.h"
#include "TovelCore/Vault/FileAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

std::optional<QByteArray> readBytes(const QString &url)
{
    QFile file(url);
    if (!QFileInfo(url).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // A read that broke off counts as no read; its partial bytes would hash differently and make
    // the PDF look changed. An empty file is still a successful read.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

bool lexicallyInside(const QString &path, const QString &root)
{
    if (path.isEmpty() || root.isEmpty())
        return false;
    const QString cleanRoot = QDir::cleanPath(root);
    // The added slash keeps "/vault2/a.pdf" out of "/vault". The size test below excludes the root
    // itself.
    const QString prefix = cleanRoot.endsWith(u'/') ? cleanRoot : cleanRoot + u'/';
    const QString cleanPath = QDir::cleanPath(path);
    return cleanPath.startsWith(prefix) && cleanPath.size() > prefix.size();
}

} // namespace

namespace PdfVaultFile {

bool isInside(const QString &fileUrl, const QString &vaultRoot)
{
    const QFileInfo file(fileUrl);
    // Canonical paths have their links resolved. A missing file has an empty one, which
    // lexicallyInside rejects.
    if (lexicallyInside(file.canonicalFilePath(), QFileInfo(vaultRoot).canonicalFilePath()))
        return true;
    // A folder linked into the vault counts as the vault's; a link in place of the PDF does not.
    return file.exists() && !file.isSymLink() && lexicallyInside(file.absoluteFilePath(), vaultRoot);
}

} // namespace PdfVaultFile

PdfMarks::PdfMarks(QString vaultRoot, DocumentOpener opener) : m_vaultRoot(std::move(vaultRoot)), m_opener(std::move(opener)) {}

void PdfMarks::load(const QString &url)
{
    const std::optional<QByteArray> bytes = readBytes(url);
    if (!bytes)
        return;
    const std::optional<TovelPDFSidecar> sidecar = TovelPDFSidecar::load(url);
    // Without a readable sidecar there are no marks, and the document does not count as changed.
    m_annotations = sidecar ? sidecar->annotations : QList<TovelPDFAnnotation>();
    m_documentChanged = sidecar && !sidecar->matches(*bytes);
    m_orphanCount = 0;
    // Marks are searched for only in a changed PDF that can be opened; otherwise the orphan count
    // stays 0.
    if (!m_documentChanged || !m_opener)
        return;
    if (const std::unique_ptr<PdfTextPages> pages = m_opener(url)) {
        for (const TovelPDFAnnotation &mark : std::as_const(m_annotations)) {
            if (!TovelPDFAnchor::search(mark, *pages))
                ++m_orphanCount;
        }
    }
}

std::optional<QString> PdfMarks::add(const QString &url, const TovelPDFAnnotation &mark)
{
    const std::optional<QByteArray> bytes = readBytes(url);
    if (!bytes)
        return std::nullopt;
    // Appended first so that the saved list includes it. The catch block relies on the new mark
    // being the last.
    m_annotations.append(mark);
    TovelPDFSidecar sidecar;
    sidecar.version = 1;
    sidecar.documentHash = TovelPDFSidecar::hash(*bytes);
    sidecar.documentBytes = bytes->size();
    sidecar.annotations = m_annotations;
    const QString path = TovelPDFSidecar::sidecarUrl(url);
    try {
        // The order matters: the link is checked before anything on disk is touched, and an
        // unreadable sidecar is moved away before save writes to its name.
        if (!writeStaysInside(path, m_vaultRoot))
            throw FileError(QStringLiteral("The annotations file links to a place outside the vault."), path);
        if (FileAccess::exists(path) && !TovelPDFSidecar::load(url))
            moveUnreadableAside(path);
        sidecar.save(url);
    } catch (const TovelError &error) {
        m_annotations.removeLast();
        return QStringLiteral("Couldn't save the highlight: ") + error.message();
    }
    m_documentChanged = false;
    return std::nullopt;
}

void PdfMarks::moveUnreadableAside(const QString &sidecarPath)
{
    for (int n = 1; n < 10000; ++n) {
        const QString aside = sidecarPath + QStringLiteral(".bak") + (n == 1 ? QString() : u' ' + QString::number(n));
        if (FileAccess::exists(aside))
            continue;
        // A failed move goes on to the next number, so a name taken since the check above does not
        // end the search.
        if (FileAccess::moveWithoutReplacing(sidecarPath, aside))
            return;
    }
    throw FileError(QStringLiteral("The unreadable annotations file could not be moved aside."), sidecarPath);
}

bool PdfMarks::writeStaysInside(const QString &path, const QString &vaultRoot)
{
    const QFileInfo info(path);
    // A path that is not a link passes, including one where nothing exists yet, as for a PDF's
    // first mark.
    if (!info.isSymLink())
        return true;
    // A dangling link has no canonical path: where the write would land is not known.
    return lexicallyInside(info.canonicalFilePath(), QFileInfo(vaultRoot).canonicalFilePath());
}

namespace PdfOverlays {

std::optional<QList<PdfOverlay>> build(const QString &url, const QList<TovelPDFAnnotation> &marks,
                                       const PdfTextPages &pages)
{
    const std::optional<QByteArray> bytes = readBytes(url);
    if (!bytes)
        return std::nullopt;
    const std::optional<TovelPDFSidecar> sidecar = TovelPDFSidecar::load(url);
    const bool trusted = !sidecar || sidecar->matches(*bytes);
    QList<PdfOverlay> overlays;
    for (const TovelPDFAnnotation &mark : marks) {
        int page = 0;
        QList<QRectF> rects;
        // A mark without stored rectangles is searched for even when the bytes match. The range is
        // checked before the page is narrowed to int.
        if (trusted && mark.page >= 0 && mark.page < pages.pageCount() && !mark.quads.isEmpty()) {
            page = int(mark.page);
            for (const TovelPDFAnnotation::Quad &quad : mark.quads)
                rects.append(QRectF(quad.x, quad.y, quad.width, quad.height));
        } else {
            const TovelPDFAnchor::Resolution resolution = TovelPDFAnchor::search(mark, pages);
            if (!resolution)
                continue;
            page = resolution->page;
            rects = resolution->rects;
        }
        if (page < 0 || page >= pages.pageCount())
            continue;
        // A mark over three lines gives three overlays, each with the same colour and comment.
        for (const QRectF &rect : std::as_const(rects))
            overlays.append({page, rect, mark.kind, PdfColour::markColour(mark.colour), mark.comment});
    }
    return overlays;
}

} // namespace PdfOverlays
