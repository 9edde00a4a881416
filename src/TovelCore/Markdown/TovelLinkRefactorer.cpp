/*
 * Checks new note names and rewrites wiki links to a renamed note across a list of files. Files
 * that aren't on the disk or can't be read are set aside as unreachable, while a failing write
 * stops the run with an error that carries the work done so far. The old text of each written file
 * is kept so that the caller can restore it.
 */
#include "TovelCore/Markdown/TovelLinkRefactorer.h"

#include "TovelCore/Support/Regex.h"
#include "TovelCore/Vault/FrontmatterCodec.h"
#include "TovelCore/Vault/TextFileEncoding.h"

namespace TovelLinkRefactorer {

CloudFiles CloudFiles::local()
{
    return {[](const QString &) { return std::optional<QString>(); }, [](const QString &) {}};
}

bool CloudFiles::isPlaceholder(const QString &fileUrl) const
{
    // Without a status callback, or without a status for the file, the file counts as present.
    const std::optional<QString> status = downloadingStatus ? downloadingStatus(fileUrl) : std::nullopt;
    return status && *status != u"current";
}

std::optional<QString> validationError(const QString &name)
{
    const QString trimmed = FrontmatterCodec::trimmed(name);
    if (trimmed.isEmpty())
        return QStringLiteral("A note needs a name.");
    static const QString forbidden = QStringLiteral("/\\:#|[]");
    for (QChar c : trimmed) {
        if (forbidden.contains(c))
            return QStringLiteral("Note names can't contain / \\ : # | [ or ].");
    }
    // A file whose name begins with a dot is hidden, and the vault listing leaves it out: the
    // note would vanish from the list after the rename.
    if (trimmed.startsWith(u'.'))
        return QStringLiteral("Note names can't begin with a dot.");
    return std::nullopt;
}

void writeKeepingEncoding(const QString &text, const QString &fileUrl)
{
    TextFileEncoding::writeKeepingEncoding(text, fileUrl);
}

namespace {

// Blanks only around the title: a link never runs over a line break.
Regex linkPattern(const QString &oldTitle)
{
    // The title is escaped to match literally, and in any letter case. The lookahead requires "]",
    // "|" or "#" but leaves it in place, so "[[Old|x]]" becomes "[[New|x]]" while "[[Old Notes]]"
    // stays as it is.
    Regex pattern(QStringLiteral("(?i)\\[\\[[\\t\\p{Zs}]*") + Regex::escapedPattern(oldTitle)
                  + QStringLiteral("[\\t\\p{Zs}]*(?=[\\]|#])"));
    if (!pattern.isValid())
        throw TovelError(pattern.errorString());
    return pattern;
}

} // namespace

QString rewrittenText(const QString &oldTitle, const QString &newTitle, const QString &text)
{
    return linkPattern(oldTitle).replace(text, QStringLiteral("[[") + Regex::escapedTemplate(newTitle));
}

Outcome rewriteLinks(const QString &oldTitle, const QString &newTitle, const QStringList &linkingNoteUrls,
                     const Writer &write, const CloudFiles &cloud)
{
    const Regex pattern = linkPattern(oldTitle);
    // Escaped so that characters with a meaning in replacement templates are inserted as written.
    const QString replacement = QStringLiteral("[[") + Regex::escapedTemplate(newTitle);

    Outcome outcome;
    for (const QString &url : linkingNoteUrls) {
        // Tested before reading: the download is only requested here, and the file is reported as
        // unreachable without waiting for it.
        if (cloud.isPlaceholder(url)) {
            if (cloud.startDownloading)
                cloud.startDownloading(url);
            outcome.unreachable.append(url);
            continue;
        }
        const std::optional<QString> text = TextFileEncoding::text(url);
        if (!text) {
            outcome.unreachable.append(url);
            continue;
        }
        const QString rewritten = pattern.replace(*text, replacement);
        // A file without a matching link is neither written nor recorded.
        if (rewritten == *text)
            continue;
        try {
            write(rewritten, url);
        } catch (const TovelError &error) {
            // The outcome holds only files written earlier, not the one that failed.
            throw LinkRewriteError(error, url, outcome);
        }
        // Recorded after the write succeeds, so an undo touches only files that were changed.
        outcome.previousContents.insert(url, *text);
    }
    return outcome;
}

QStringList evictedNotes(const QStringList &fileUrls, const CloudFiles &cloud)
{
    QStringList result;
    for (const QString &url : fileUrls) {
        if (cloud.isPlaceholder(url))
            result.append(url);
    }
    return result;
}

void beginDownloading(const QStringList &fileUrls, const CloudFiles &cloud)
{
    if (!cloud.startDownloading)
        return;
    for (const QString &url : fileUrls)
        cloud.startDownloading(url);
}

bool allArrived(const QStringList &fileUrls, const CloudFiles &cloud)
{
    // Asks for each status anew, so it can be called repeatedly after beginDownloading. An empty
    // list counts as arrived.
    return evictedNotes(fileUrls, cloud).isEmpty();
}

} // namespace TovelLinkRefactorer
