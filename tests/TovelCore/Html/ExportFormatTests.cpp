/*
 * Checks that each export format maps to its raw name, label and file extension, and that the raw
 * name maps back to the format.
 */
#include "TovelCore/Html/ExportFormat.h"

#include <gtest/gtest.h>

TEST(ExportFormat, RawValuesMatchExactlyAndNameTheFile)
{
    using TovelExporter::Format;
    const struct {
        Format format;
        const char *raw, *label, *extension;
    } cases[] = {{Format::pdf, "pdf", "PDF", "pdf"}, {Format::html, "html", "HTML", "html"},
                 {Format::markdown, "markdown", "Markdown", "md"}};
    for (const auto &c : cases) {
        EXPECT_EQ(TovelExporter::rawValue(c.format), QLatin1String(c.raw));
        EXPECT_EQ(TovelExporter::formatFromRawValue(QLatin1String(c.raw)), c.format);
        EXPECT_EQ(TovelExporter::label(c.format), QLatin1String(c.label));
        EXPECT_EQ(TovelExporter::pathExtension(c.format), QLatin1String(c.extension));
    }
    // Parsing is exact: other letter case, a leading space or the extension md in place of
    // markdown gives nullopt, not a nearest match.
    for (const char *other : {"PDF", "md", " html", ""})
        EXPECT_EQ(TovelExporter::formatFromRawValue(QLatin1String(other)), std::nullopt) << other;
}
