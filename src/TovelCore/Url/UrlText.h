#pragma once

#include <QString>
#include <QStringView>
#include <QUrl>
#include <optional>

// Percent-encoding and path reading shared by the application's URL routes.
namespace UrlText {

// The text of `encoded` with every "%XX" replaced by its byte, the bytes read as UTF-8. Nothing
// when a "%" is not followed by two hexadecimal digits or the bytes are not UTF-8.
std::optional<QString> percentDecoded(QStringView encoded);

// percentDecoded() where it succeeds, `text` unchanged where it fails.
QString percentDecodedOrSame(const QString &text);

// Every UTF-8 byte of `text` other than an ASCII letter or digit written as "%XX" (uppercase hex).
// The result is plain ASCII and safe in any URL component.
QString percentEncodedAlphanumerics(const QString &text);

// The last component of the URL's path, still percent-encoded. An empty path gives the empty
// text; a path of slashes only gives "/"; a trailing "/" is ignored, and an encoded "%2F" does
// not split a component.
QString lastEncodedPathComponent(const QUrl &url);

// The last path component decoded once and then, where that works, once more: a route's payload.
QString payload(const QUrl &url);

// The whole path without its leading and trailing slashes, decoded as payload() decodes: the
// payload of a route whose name may hold "/", as a nested tag does.
QString wholePathPayload(const QUrl &url);

} // namespace UrlText
