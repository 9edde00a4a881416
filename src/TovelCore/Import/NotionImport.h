#pragma once

#include "TovelCore/Editing/MarkdownTable.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The conversions of a Notion export (Markdown pages and CSV databases whose names end in a long
// hexadecimal id): names without ids, the property lines under a page's title moved into
// frontmatter, links between exported files turned into wikilinks and embeds, and CSV read into
// rows.
namespace NotionImport {

// A file or folder name without its extension and without a trailing id of at least 16
// hexadecimal digits; the id stays when nothing else would.
QString cleanName(const QString &name);
// Every component of a "/"-separated path cleaned; empty components vanish.
QString cleanPath(const QString &path);

struct Properties {
    QHash<QString, QString> frontmatter;
    QString body;
    friend bool operator==(const Properties &, const Properties &) = default;
};

// The "Key: value" lines under the page's level-one title, and the text after them. A page that
// does not start with a "# " title comes back unchanged without properties.
Properties extractProperties(const QString &text);

// Links to other exported pages become "[[Title]]" or "[[Title|label]]", links to files and
// images "[[file.png]]" (an image stays an embed); web and mail links stay.
QString rewriteLinks(const QString &text);

// The rows of a CSV text, each a list of cell texts; quoted cells may hold commas, line breaks and
// doubled quotes, and blank lines are dropped.
QList<QStringList> parseCSV(const QString &text);

// The CSV as a table: the first row is the header and sets the width, every body row is padded
// with empty cells or cut to it, pipes in cells are escaped and line breaks in cells become
// spaces. Absent when there is no header.
std::optional<MarkdownTable> table(const QString &csv);

} // namespace NotionImport
