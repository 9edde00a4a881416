#pragma once

#include <QString>
#include <QStringList>

// Imports a Notion export: Markdown pages become notes named without their ids, with their
// properties as frontmatter and their links as wikilinks; CSV databases become notes holding a
// table; every other file is copied as an attachment. Folders are recreated without their ids.
// Nothing in the destination is ever replaced: a taken name gets " 2" up to " 999" before its
// extension, and a file for which even that is taken is skipped and reported.
namespace NotionImporter {

// The most suffixes tried for a free name.
inline constexpr int lastFreeNameSuffix = 999;

struct Report {
    int notes = 0;
    int tables = 0;
    int attachments = 0;
    // Export-relative paths of files that could not be read, converted or copied, in the order met.
    QStringList skipped;

    // "Imported 40 notes, 3 databases, 12 attachments. 2 files could not be read."
    QString summary() const;

    friend bool operator==(const Report &, const Report &) = default;
};

// Imports the export at `source` into `destination` (created when missing). Files written before
// a failure stay. Throws FileError when the destination or one of its folders cannot be made or a
// note cannot be written; unreadable files, empty databases and failed copies are reported.
Report run(const QString &source, const QString &destination);

} // namespace NotionImporter
