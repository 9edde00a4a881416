#pragma once

#include <QString>
#include <functional>
#include <optional>

// The file handling both importers share: walking the chosen folder without leaving it, reading
// text files strictly as UTF-8, and writing into the destination under a free name without ever
// replacing a file that is there.
namespace ImportFiles {

struct Visitor {
    // A regular file of the source: its path and its "/"-separated path relative to the source.
    std::function<void(const QString &path, const QString &relativePath)> file;
    // An item that is not imported and must be reported: a symbolic link leading out of the source
    // (or nowhere), a device, a socket or a pipe.
    std::function<void(const QString &relativePath)> refused;
    // A folder never entered: the destination, when it lies inside the source, so that what is
    // written is not read back and imported again without end.
    QString excludedFolder;
};

// Visits the files below `source` depth first, names in order. Hidden files and folders (names starting with ".") are passed over with everything in
// them. A symbolic link is followed only to a file inside the source; one to a folder inside is
// passed over, since that folder's files come on their own. Returns false when the source
// cannot be listed at all.
bool walk(const QString &source, const Visitor &visitor);

// The text of a file that is valid UTF-8 (a leading byte-order mark is dropped); absent when it
// cannot be read or is not UTF-8.
std::optional<QString> readUtf8(const QString &path);

// Creates `folder` with its missing parents. Throws FileError.
void makeFolder(const QString &folder);

// The folder of `destination` that the source file at `relativePath` goes to, created: the
// file's folder part, each component passed through `renameComponent` when one is given. Absent
// when that folder would lie outside the destination. Throws FileError.
std::optional<QString> makeTargetFolder(const QString &destination, const QString &relativePath,
                                        const std::function<QString(const QString &)> &renameComponent = {});

// The names tried for `name` in turn: the name itself, then "base 2.ext", "base 3.ext", ... up to
// `lastSuffix`.
QString candidateName(const QString &name, int suffix);

// Writes `bytes` as a new file in `folder` under the first free name of `name`, "base 2.ext", ...
// up to "base <lastSuffix>.ext". The file appears complete or not at all, and a name that exists
// (file, folder or link) is never replaced, even one that appears while this runs. Returns the
// path written, or absent when every name up to the last suffix is taken. Throws FileError.
std::optional<QString> writeNew(const QString &folder, const QString &name, const QByteArray &bytes, int lastSuffix);

// Copies the file at `source` the same way.
std::optional<QString> copyNew(const QString &folder, const QString &name, const QString &source, int lastSuffix);

// Copies an attachment like copyNew(), answering whether it was copied: a failed copy is
// reported by the importer, not thrown.
bool copyAttachment(const QString &folder, const QString &name, const QString &source, int lastSuffix);

// The last sentence of an import summary: " 1 file could not be read." / " 3 files ...";
// empty when nothing was skipped.
QString skippedSentence(qsizetype skipped);

} // namespace ImportFiles
