#pragma once

#include "Tovel/Pdf/TovelPDFAnnotation.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The marks of one PDF, kept in a JSON file beside it ("<PDF file name>.annotations.json") with the
// digest and length of the PDF they were made on, so that a changed PDF can be told apart.
struct TovelPDFSidecar {
    qint64 version = 1;
    QString documentHash;
    qint64 documentBytes = 0;
    QList<TovelPDFAnnotation> annotations;

    friend bool operator==(const TovelPDFSidecar &, const TovelPDFSidecar &) = default;

    // The sidecar file of the PDF at `pdfUrl`, in the PDF's folder.
    static QString sidecarUrl(const QString &pdfUrl);

    // The sidecar beside the PDF; none when the file is missing or unreadable, is not JSON, or any
    // member is missing, of the wrong type or unreadable. Unknown members are ignored.
    static std::optional<TovelPDFSidecar> load(const QString &pdfUrl);
    // Decodes sidecar text; none on the same faults as `load`.
    static std::optional<TovelPDFSidecar> decode(const QByteArray &json);

    // The file's text: indented, keys sorted, "/" written as "\/".
    QByteArray encode() const;
    // Writes the sidecar beside the PDF atomically. Throws FileError with the system's reason; the
    // file on disk is then unchanged.
    void save(const QString &pdfUrl) const;

    // Lowercase hexadecimal SHA-256 of the bytes.
    static QString hash(const QByteArray &bytes);
    // Whether `bytes` are the PDF the marks were made on (lengths first, the digest only then).
    bool matches(const QByteArray &bytes) const;

    // Dates as the file holds them: UTC with milliseconds, "2025-03-01T09:30:15.250Z".
    static QString formatDate(const QDateTime &date);
    // Only the full form is read: a fraction and a zone ("Z" or ±hh:mm) are required.
    static std::optional<QDateTime> parseDate(const QString &text);
};
