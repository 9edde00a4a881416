#pragma once

#include "TovelCore/Html/ExportFormat.h"
#include "TovelCore/Html/MarkdownHTMLRenderer.h"
#include "TovelCore/Vault/TovelNote.h"

#include <QString>
#include <optional>

// One note as one self-contained HTML5 page: an inline stylesheet, the note's name as title and
// first heading, its frontmatter as a definition list and its body with local images embedded as
// data addresses, diagrams as inline SVG and math as embedded pictures. It writes nothing; it only
// reads the image files the note names.
namespace TovelExporter {

// The whole document; never fails: what cannot be resolved degrades to text.
QString html(const TovelNote &note, const std::optional<QString> &vaultRoot);

// The body's Markdown as the page's HTML fragment (before math).
QString renderBlocks(const QString &markdown, const QString &noteFolder, const std::optional<QString> &vaultRoot);
// The frontmatter as a definition list sorted by key; empty without frontmatter.
QString renderProperties(const QHash<QString, QString> &frontmatter);
// The file an image reference names, looked for beside the note, at the vault root and in the
// vault's "attachments" folder, never outside the vault (or, without a vault, the note's folder).
std::optional<QString> resolveImage(const QString &path, const QString &noteFolder,
                                    const std::optional<QString> &vaultRoot);
QString mimeType(const QString &fileName);
// The page's rules, built once per process.
const QString &stylesheet();
// How the export writes an image: its file as a data address with the size its alt text asks for,
// or its alt text when no file is found.
MarkdownHTMLRenderer::ImageOutput imageOutput(const QString &source, const QString &alt, const QString &noteFolder,
                                              const std::optional<QString> &vaultRoot);

} // namespace TovelExporter
