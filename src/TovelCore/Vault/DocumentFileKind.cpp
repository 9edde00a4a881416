/*
 * Maps file extensions to one of three document kinds, and each kind to its stored name, label and
 * symbol name. Several extensions share a kind, so the extension can't be recovered from it.
 */
#include "TovelCore/Vault/DocumentFileKind.h"

std::optional<DocumentFileKind> DocumentFileKind::fromPathExtension(const QString &pathExtension)
{
    const QString extension = pathExtension.toLower();
    if (extension == u"pdf")
        return pdf;
    if (extension == u"docx" || extension == u"doc")
        return word;
    if (extension == u"pptx" || extension == u"ppt")
        return powerpoint;
    return std::nullopt;
}

// Compares exactly with what `rawValue` gives, so "word" is found but "Word" and "docx" are not.
std::optional<DocumentFileKind> DocumentFileKind::fromRawValue(const QString &rawValue)
{
    for (DocumentFileKind kind : allCases()) {
        if (kind.rawValue() == rawValue)
            return kind;
    }
    return std::nullopt;
}

// Must list the same extensions as the tests in `fromPathExtension`; a new one has to be added in
// both places.
const QSet<QString> &DocumentFileKind::pathExtensions()
{
    static const QSet<QString> extensions{QStringLiteral("pdf"), QStringLiteral("docx"), QStringLiteral("doc"),
                                          QStringLiteral("pptx"), QStringLiteral("ppt")};
    return extensions;
}

QString DocumentFileKind::rawValue() const
{
    switch (m_case) {
    case pdf: return QStringLiteral("pdf");
    case word: return QStringLiteral("word");
    case powerpoint: return QStringLiteral("powerpoint");
    }
    // Reached only if `m_case` holds a value outside the enumeration.
    return {};
}

QString DocumentFileKind::label() const
{
    switch (m_case) {
    case pdf: return QStringLiteral("PDF");
    case word: return QStringLiteral("Word document");
    case powerpoint: return QStringLiteral("PowerPoint presentation");
    }
    return {};
}

QString DocumentFileKind::symbol() const
{
    switch (m_case) {
    case pdf: return QStringLiteral("doc.richtext");
    case word: return QStringLiteral("doc.text");
    case powerpoint: return QStringLiteral("rectangle.on.rectangle");
    }
    return {};
}
