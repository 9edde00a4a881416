#include "TovelCore/Html/ExportFormat.h"

namespace TovelExporter {

QString rawValue(Format format)
{
    switch (format) {
    case Format::pdf:
        return QStringLiteral("pdf");
    case Format::html:
        return QStringLiteral("html");
    case Format::markdown:
        return QStringLiteral("markdown");
    }
    return {};
}

std::optional<Format> formatFromRawValue(const QString &raw)
{
    for (Format format : allFormats) {
        if (rawValue(format) == raw)
            return format;
    }
    return std::nullopt;
}

QString label(Format format)
{
    switch (format) {
    case Format::pdf:
        return QStringLiteral("PDF");
    case Format::html:
        return QStringLiteral("HTML");
    case Format::markdown:
        return QStringLiteral("Markdown");
    }
    return {};
}

QString pathExtension(Format format)
{
    switch (format) {
    case Format::pdf:
        return QStringLiteral("pdf");
    case Format::html:
        return QStringLiteral("html");
    case Format::markdown:
        return QStringLiteral("md");
    }
    return {};
}

} // namespace TovelExporter
