#pragma once

#include <QString>

// The Markdown link text for a file of the vault: an image link for an image file, a plain link
// for anything else.
namespace MarkdownFileLink {

// "![label](path)" for an image path, else "[label](path)", with the label escaped so that it
// reads as plain text and the path percent-encoded.
QString markdown(const QString &path, const QString &label);

// `path` with every character percent-encoded (as UTF-8) except ASCII letters, digits and "-._~/".
QString encodePath(const QString &path);

} // namespace MarkdownFileLink
