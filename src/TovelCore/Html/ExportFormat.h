#pragma once

#include <QString>
#include <optional>

// The formats a note is exported in. The raw values are the case names; the URL route that
// exports a note reads them.
namespace TovelExporter {

enum class Format { pdf, html, markdown };
inline constexpr Format allFormats[] = {Format::pdf, Format::html, Format::markdown};

QString rawValue(Format format);
// Exactly "pdf", "html" or "markdown" (letter case counts).
std::optional<Format> formatFromRawValue(const QString &raw);
// The format's word in a panel title: "PDF", "HTML", "Markdown".
QString label(Format format);
// The file name extension without the dot: "pdf", "html", "md".
QString pathExtension(Format format);

} // namespace TovelExporter
