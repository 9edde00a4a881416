/*
 * Maps each export format to its raw value, label and file extension through one table of
 * constants, and finds a format again from its raw value.
 */
#include "TovelCore/Html/ExportFormat.h"

namespace TovelExporter {

namespace {

struct Names {
    const char16_t *raw;
    const char16_t *label;
    const char16_t *extension;
};

// Indexed by the format's value, in the order of the cases.
constexpr Names names[] = {
    {u"pdf", u"PDF", u"pdf"},
    {u"html", u"HTML", u"html"},
    {u"markdown", u"Markdown", u"md"},
};

const Names &namesOf(Format format)
{
    // The index is unchecked: a new format needs its row at the same position.
    return names[int(format)];
}

} // namespace

QString rawValue(Format format)
{
    return QString::fromUtf16(namesOf(format).raw);
}

std::optional<Format> formatFromRawValue(const QString &raw)
{
    // Searches through rawValue(), so both directions share the table; no exact match gives
    // nullopt.
    for (Format format : allFormats) {
        if (rawValue(format) == raw)
            return format;
    }
    return std::nullopt;
}

QString label(Format format)
{
    return QString::fromUtf16(namesOf(format).label);
}

QString pathExtension(Format format)
{
    return QString::fromUtf16(namesOf(format).extension);
}

} // namespace TovelExporter
