/*
 * Carries an export into the destination one file at a time. ImportFiles::walk() calls back for
 * each file it finds; the callback makes the target folder, then picks by extension between
 * converting a page, turning a CSV into a table note and copying the file unchanged. Each outcome
 * goes into one Report, as a count or as a skipped path, and summary() words it for the user.
 */
#include "TovelCore/Import/NotionImporter.h"

#include "TovelCore/Import/ImportFiles.h"
#include "TovelCore/Import/NotionImport.h"
#include "TovelCore/Markdown/TovelParser.h"
#include "TovelCore/Support/TovelError.h"
#include "TovelCore/Vault/FileName.h"

namespace NotionImporter {

namespace {

// A cleaned name that would vanish, or name a hidden file or the folder itself or its parent,
// gives way to the name as exported.
bool isUsable(const QString &name)
{
    return !name.trimmed().isEmpty() && !name.startsWith(u'.');
}

// Passed to makeTargetFolder(), which applies it to every folder of the relative path, so files
// from one exported folder meet again in one folder.
QString folderComponent(const QString &exported)
{
    const QString cleaned = NotionImport::cleanName(exported);
    return isUsable(cleaned) ? cleaned : exported;
}

// Falls back in steps: the cleaned name, the name without its extension, then the whole file name.
// The caller appends ".md" whichever is chosen.
QString noteName(const QString &fileName)
{
    const QString cleaned = NotionImport::cleanName(fileName);
    if (isUsable(cleaned))
        return cleaned;
    const QString base = FileName::baseName(fileName);
    return isUsable(base) ? base : fileName;
}

} // namespace

QString Report::summary() const
{
    const auto counted = [](int count, const char *one, const char *many) {
        return count == 1 ? QString::fromLatin1(one) : QString::number(count) + QString::fromLatin1(many);
    };
    // Notes are named even at zero, the other kinds when there are some: no notes and two tables
    // give "Imported 0 notes, 2 databases."
    QStringList parts{counted(notes, "1 note", " notes")};
    if (tables > 0)
        parts.append(counted(tables, "1 database", " databases"));
    if (attachments > 0)
        parts.append(counted(attachments, "1 attachment", " attachments"));
    return QStringLiteral("Imported ") + parts.join(QStringLiteral(", ")) + u'.' + ImportFiles::skippedSentence(skipped.size());
}

Report run(const QString &source, const QString &destination)
{
    // Made before the walk, so a destination that cannot be created throws before any source file
    // is read.
    ImportFiles::makeFolder(destination);
    Report report;
    ImportFiles::Visitor visitor;
    visitor.excludedFolder = destination;
    visitor.refused = [&](const QString &relativePath) { report.skipped.append(relativePath); };
    visitor.file = [&](const QString &path, const QString &relativePath) {
        // Folders are recreated without their ids.
        const std::optional<QString> folder = ImportFiles::makeTargetFolder(destination, relativePath, folderComponent);
        // The folder is settled before the file is read, so a file skipped further down can leave
        // its new folder behind empty.
        if (!folder) {
            report.skipped.append(relativePath);
            return;
        }
        const QString name = FileName::lastComponent(relativePath);
        // Lower-cased so that "PAGE.MD" is converted as a page and not copied as an attachment.
        const QString extension = FileName::pathExtension(name).toLower();

        if (extension == u"md" || extension == u"markdown") {
            const std::optional<QString> text = ImportFiles::readUtf8(path);
            if (!text) {
                report.skipped.append(relativePath);
                return;
            }
            // Properties are taken out first, so links are rewritten in the body alone and
            // property values stay as exported.
            const NotionImport::Properties page = NotionImport::extractProperties(*text);
            const QString note = TovelParser::combineFrontmatter(page.frontmatter, NotionImport::rewriteLinks(page.body));
            // Names that become equal without their ids are told apart here: two pages cleaned to
            // "Plan" in one folder become "Plan.md" and "Plan 2.md". An absent result means no
            // free name was left, while a failed write throws and ends the import.
            if (ImportFiles::writeNew(*folder, noteName(name) + QStringLiteral(".md"), note.toUtf8(), lastFreeNameSuffix))
                ++report.notes;
            else
                report.skipped.append(relativePath);
            return;
        }

        if (extension == u"csv") {
            const std::optional<QString> text = ImportFiles::readUtf8(path);
            // Unreadable text and a CSV without a header both end as an absent table, so one check
            // skips either.
            const std::optional<MarkdownTable> table = text ? NotionImport::table(*text) : std::nullopt;
            if (!table) {
                report.skipped.append(relativePath);
                return;
            }
            const QString title = noteName(name);
            // The heading uses the title as cleaned; a number added by writeNew() appears in the
            // file name but not here.
            const QString note = QStringLiteral("# ") + title + QStringLiteral("\n\n") + table->rendered().join(u'\n') + u'\n';
            if (ImportFiles::writeNew(*folder, title + QStringLiteral(".md"), note.toUtf8(), lastFreeNameSuffix))
                ++report.tables;
            else
                report.skipped.append(relativePath);
            return;
        }

        // Copied under the exported name, id included, because that is the name rewriteLinks()
        // leaves in links to files.
        if (ImportFiles::copyAttachment(*folder, name, path, lastFreeNameSuffix))
            ++report.attachments;
        else
            report.skipped.append(relativePath);
    };
    ImportFiles::walk(source, visitor);
    return report;
}

} // namespace NotionImporter
