#pragma once

#include <QSet>
#include <QString>

// Which files show as images: by the last extension of the name, in any letter case.
namespace ImageFiles {

// The lowercase image extensions ("svg" is drawn as a document, not an image).
const QSet<QString> &extensions();

// True when the last extension of `name` (a file name or path), lowercased, is an image extension.
bool isImage(const QString &name);

} // namespace ImageFiles
