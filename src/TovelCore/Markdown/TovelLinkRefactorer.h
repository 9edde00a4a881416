#pragma once

#include "TovelCore/Support/TovelError.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Keeping wiki links working when a note is renamed: validates the new name and rewrites
// "[[Old…" to "[[New…" in the files of the linking notes, each in its own text encoding.
namespace TovelLinkRefactorer {

struct Outcome {
    // For each file that was rewritten and written, its whole text before the rewrite.
    QHash<QString, QString> previousContents;
    // The files that could not be rewritten (not downloaded, unreadable, not text), in order.
    QStringList unreachable;
    friend bool operator==(const Outcome &, const Outcome &) = default;
};

// A writer failed part-way. `written` holds what was rewritten before it, so the caller can still
// undo those files; message() is the writer's error and `fileUrl` the file it failed on.
class LinkRewriteError : public TovelError {
public:
    LinkRewriteError(const TovelError &cause, QString fileUrl, Outcome written)
        : TovelError(cause.message()), fileUrl(std::move(fileUrl)), written(std::move(written)) {}
    QString fileUrl;
    Outcome written;
};

// Whether files of a cloud-synchronised folder are on the disk, and asking for their download.
// A file has a downloading status only inside such a folder; "current" means it is on the disk.
struct CloudFiles {
    std::function<std::optional<QString>(const QString &fileUrl)> downloadingStatus;
    std::function<void(const QString &fileUrl)> startDownloading;

    // No folder of this system is cloud-synchronised in that sense: every file is local.
    static CloudFiles local();
    bool isPlaceholder(const QString &fileUrl) const;
};

using Writer = std::function<void(const QString &text, const QString &fileUrl)>;

// A message for the user when `name` can't be a note's name, else absent.
std::optional<QString> validationError(const QString &name);

// Writes `text` atomically in the encoding the file has now (UTF-8 when it has none). Throws FileError.
void writeKeepingEncoding(const QString &text, const QString &fileUrl);

// `text` with its links to `oldTitle` renamed to `newTitle`, as `rewriteLinks` writes it.
QString rewrittenText(const QString &oldTitle, const QString &newTitle, const QString &text);

// Rewrites the links to `oldTitle` in each file. Throws LinkRewriteError when the writer fails;
// files written before stay written and are listed in the error.
Outcome rewriteLinks(const QString &oldTitle, const QString &newTitle, const QStringList &linkingNoteUrls,
                     const Writer &write = writeKeepingEncoding, const CloudFiles &cloud = CloudFiles::local());

QStringList evictedNotes(const QStringList &fileUrls, const CloudFiles &cloud = CloudFiles::local());
void beginDownloading(const QStringList &fileUrls, const CloudFiles &cloud = CloudFiles::local());
bool allArrived(const QStringList &fileUrls, const CloudFiles &cloud = CloudFiles::local());

} // namespace TovelLinkRefactorer
