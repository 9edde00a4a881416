#pragma once

#include <QString>

// Raw HTML written in a note, reduced to what a page meant to be opened in a browser or passed on
// can hold without running anything: a fixed set of text-level and structural elements with a
// fixed set of attributes, and addresses of safe schemes only. Everything else (other tags,
// comments, declarations) is written escaped, so it shows as text.
namespace RawHtmlAllowList {

QString sanitised(const QString &html);

// True when `url` (entities already decoded) may stand in an href, or, with `forImage`, in an
// image's src: http, https, mailto, a fragment or a relative path, and for images a PNG, GIF,
// JPEG or WebP data address.
bool allowsUrl(const QString &url, bool forImage);

} // namespace RawHtmlAllowList
