/*
 * Imports a folder by walking it once, with callbacks that tally into one report. For each file
 * the matching subfolder is made first; then the extension decides between converting the text
 * into a note and copying the file. A file that cannot be read or placed is listed as skipped and
 * the walk goes on, while a `FileError` from making a folder or writing a note ends the import.
 */
#include "TovelCore/Import/DialectImporter.h"

#include "TovelCore/Import/ImportFiles.h"
#include "TovelCore/Support/TovelError.h"
#include "TovelCore/Vault/FileName.h"
#include "TovelCore/Vault/FrontmatterCodec.h"

#include <limits>

namespace DialectImporter {

namespace {

// The search for a name stops at the first free one, so this only keeps it from giving up early.
constexpr int unlimitedSuffixes = std::numeric_limits<int>::max();

// `report` is overwritten, not added to; the caller sums the counts.
QString convertedNote(const QString &text, DialectImport::Report &report)
{
    // Only the body: marks inside the frontmatter are values, and go back exactly as written.
    const FrontmatterCodec::Split split = FrontmatterCodec::split(text);
    const DialectImport::Converted converted = DialectImport::convert(split.body);
    report = converted.report;
    return FrontmatterCodec::combine(split.frontmatter.values, split.frontmatter.raw, converted.text);
}

} // namespace

QString Report::summary() const
{
    QString result = notes == 1 ? QStringLiteral("Imported 1 note.")
                                : QStringLiteral("Imported ") + QString::number(notes) + QStringLiteral(" notes.");
    if (attachments == 1)
        result += QStringLiteral(" 1 attachment.");
    else if (attachments > 1)
        result += u' ' + QString::number(attachments) + QStringLiteral(" attachments.");
    return result + u' ' + conversions.summary() + ImportFiles::skippedSentence(skipped.size());
}

Report run(const QString &source, const QString &destination)
{
    // Must come before the walk: the excluded folder is resolved to its canonical path, which is
    // empty for a folder that does not exist, and then nothing would be excluded.
    ImportFiles::makeFolder(destination);
    Report report;
    ImportFiles::Visitor visitor;
    visitor.refused = [&](const QString &relativePath) { report.skipped.append(relativePath); };
    visitor.file = [&](const QString &path, const QString &relativePath) {
        const std::optional<QString> folder = ImportFiles::makeTargetFolder(destination, relativePath);
        if (!folder) {
            report.skipped.append(relativePath);
            return;
        }
        const QString name = FileName::lastComponent(relativePath);
        const QString extension = FileName::pathExtension(name).toLower();
        if (extension != u"md" && extension != u"markdown" && extension != u"txt") {
            if (ImportFiles::copyAttachment(*folder, name, path, unlimitedSuffixes))
                ++report.attachments;
            else
                report.skipped.append(relativePath);
            return;
        }
        const std::optional<QString> text = ImportFiles::readUtf8(path);
        if (!text) {
            report.skipped.append(relativePath);
            return;
        }
        DialectImport::Report conversions;
        const QString note = convertedNote(*text, conversions);
        // "a.md" and "a.txt" in one folder both ask for "a.md"; the one met second becomes "a
        // 2.md".
        const QString noteName = FileName::baseName(name) + QStringLiteral(".md");
        if (!ImportFiles::writeNew(*folder, noteName, note.toUtf8(), unlimitedSuffixes)) {
            report.skipped.append(relativePath);
            return;
        }
        // Counted only once the note is written, so a skipped file adds no conversions to the
        // summary.
        ++report.notes;
        report.conversions += conversions;
    };
    // A destination inside the source would otherwise have its new notes imported again.
    visitor.excludedFolder = destination;
    ImportFiles::walk(source, visitor);
    return report;
}

} // namespace DialectImporter
