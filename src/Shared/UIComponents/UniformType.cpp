/*
 * Holds the fixed table of content types and looks entries up by identifier or by MIME type name.
 * Both lookups walk the table in order and return a copy of the first match, or nothing.
 */
#include "Shared/UIComponents/UniformType.h"

#include <QMimeDatabase>

const QList<UniformType> &UniformType::knownTypes()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QList<UniformType> types{
        {markdownIdentifier(), QStringLiteral("text/markdown"), QStringLiteral("md"), QStringLiteral("Markdown document")},
        {plainTextIdentifier(), QStringLiteral("text/plain"), QStringLiteral("txt"), QStringLiteral("Plain text")},
        {QStringLiteral("public.html"), QStringLiteral("text/html"), QStringLiteral("html"), QStringLiteral("HTML document")},
        {QStringLiteral("public.rtf"), QStringLiteral("text/rtf"), QStringLiteral("rtf"), QStringLiteral("Rich text document")},
        {QStringLiteral("com.adobe.pdf"), QStringLiteral("application/pdf"), QStringLiteral("pdf"), QStringLiteral("PDF document")},
        {QStringLiteral("public.json"), QStringLiteral("application/json"), QStringLiteral("json"), QStringLiteral("JSON document")},
        {QStringLiteral("public.data"), QStringLiteral("application/octet-stream"), QString(), QStringLiteral("Data")},
    };
    return types;
}

QMimeType UniformType::mimeType() const
{
    return QMimeDatabase().mimeTypeForName(mimeTypeName);
}

std::optional<UniformType> UniformType::fromIdentifier(const QString &identifier)
{
    for (const UniformType &type : knownTypes()) {
        if (type.identifier.compare(identifier, Qt::CaseInsensitive) == 0)
            return type;
    }
    return std::nullopt;
}

std::optional<UniformType> UniformType::fromMimeTypeName(const QString &name)
{
    // Aliases (text/x-markdown) resolve to the database's own name first.
    const QString canonical = QMimeDatabase().mimeTypeForName(name).name();
    for (const UniformType &type : knownTypes()) {
        // The direct comparison works even when the MIME database lacks the type. An unknown name
        // gives an empty canonical name, which must not be compared: it would equal the empty name
        // of any table entry the database lacks.
        if (type.mimeTypeName == name || (!canonical.isEmpty() && type.mimeType().name() == canonical))
            return type;
    }
    return std::nullopt;
}
