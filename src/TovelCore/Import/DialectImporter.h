#pragma once

#include "TovelCore/Import/DialectImport.h"

#include <QString>
#include <QStringList>

// Imports a folder written with other Markdown editors: every Markdown or plain-text file becomes
// a ".md" note with its house syntax converted, every other file is copied as an attachment, each
// into the same subfolder of the destination. Nothing in the destination is ever replaced: a name
// that is taken gets " 2", " 3", ... before its extension.
namespace DialectImporter {

struct Report {
    int notes = 0;
    int attachments = 0;
    DialectImport::Report conversions;
    // Source-relative paths of files that could not be read or copied, in the order met.
    QStringList skipped;

    // "Imported 12 notes. 3 attachments. Converted 4 highlights. 1 file could not be read."
    QString summary() const;

    friend bool operator==(const Report &, const Report &) = default;
};

// Imports `source` into `destination` (created when missing). Files written before a failure
// stay. Throws FileError when the destination or one of its folders cannot be made or a note
// cannot be written; unreadable files and failed copies are reported, not thrown.
Report run(const QString &source, const QString &destination);

} // namespace DialectImporter
