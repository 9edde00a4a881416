/*
 * Walks a source tree for the importers and puts new files into the destination without replacing
 * any. `walk` reports each entry through the visitor's callbacks. `writeNew` and `copyNew` differ
 * only in how they fill the file: both go through `placeNew`, which completes a temporary file and
 * then moves it to the first free name, so a half-written file does not appear under a final name.
 * Input and output errors are thrown as `FileError`, while an empty result means that no name
 * could be used.
 */
#include "TovelCore/Import/ImportFiles.h"

#include "TovelCore/Support/TovelError.h"
#include "TovelCore/Support/VaultPath.h"
#include "TovelCore/Vault/FileAccess.h"
#include "TovelCore/Vault/FileName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ImportFiles {

namespace {

// Goes depth first in name order. `root` stays the canonical source at every level, as links are
// checked against it; `relativeFolder` grows with "/" and is empty at the top.
void walkFolder(const QString &root, const QString &folder, const QString &relativeFolder, const Visitor &visitor,
                const QString &excluded)
{
    // `System` also lists broken links and special files such as pipes, which would otherwise be
    // missing without being reported as refused.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        // Names with a leading dot are passed over without a report, whole folders included.
        if (entry.fileName().startsWith(u'.'))
            continue;
        const QString relative = relativeFolder.isEmpty() ? entry.fileName() : relativeFolder + u'/' + entry.fileName();
        // Tested first, because `isDir` and `isFile` follow a link and would answer for its
        // target.
        if (entry.isSymLink()) {
            const QString target = entry.canonicalFilePath();
            // The canonical path is empty for a broken link. A target outside the source is
            // refused too.
            if (target.isEmpty() || !VaultPath::isInside(root, target) || target == root)
                visitor.refused(relative);
            else if (QFileInfo(target).isDir())
                continue;
            else if (QFileInfo(target).isFile())
                visitor.file(entry.absoluteFilePath(), relative);
            else
                visitor.refused(relative);
        } else if (entry.isDir()) {
            if (!excluded.isEmpty() && entry.canonicalFilePath() == excluded)
                continue;
            walkFolder(root, entry.absoluteFilePath(), relative, visitor, excluded);
        } else if (entry.isFile()) {
            visitor.file(entry.absoluteFilePath(), relative);
        } else {
            visitor.refused(relative);
        }
    }
}

// The mask can only be read by setting it, so it is put back at once. A mask of 022 gives 0644,
// the mode of an ordinary new file, where a temporary file is private to its owner.
mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Gives the finished temporary file its final name, never replacing anything. Returns false when
// the name is taken.
bool placeWithoutReplacing(const QString &temporary, const QString &target)
{
    return FileAccess::moveWithoutReplacing(temporary, target);
}

std::optional<QString> placeNew(const QString &folder, const QString &name, int lastSuffix,
                                const std::function<void(QFile &)> &fill)
{
    // Created in the target folder, so the final move stays on one file system. Until that move
    // succeeds, leaving by a throw or an empty result removes the file.
    QTemporaryFile temporary(folder + QStringLiteral("/.tovel-import-XXXXXX"));
    if (!temporary.open())
        throw FileError(temporary.errorString(), folder);
    fill(temporary);
    // Order matters: `flush` hands Qt's buffer to the system before `fsync` puts it on disk, and
    // the mode is set before the final name appears.
    if (!temporary.flush() || ::fchmod(temporary.handle(), newFileMode()) != 0 || ::fsync(temporary.handle()) != 0)
        throw FileError(temporary.errorString(), folder);
    // Suffix 1 stands for the plain name: with a last suffix of 3, "a.md", "a 2.md" and "a 3.md"
    // are tried.
    for (int suffix = 1; suffix <= lastSuffix; ++suffix) {
        const std::optional<QString> target = VaultPath::confined(folder, candidateName(name, suffix));
        if (!target)
            return std::nullopt;
        if (placeWithoutReplacing(temporary.fileName(), *target)) {
            // The file no longer has its temporary name, so the destructor has nothing to remove.
            temporary.setAutoRemove(false);
            return target;
        }
    }
    return std::nullopt;
}

} // namespace

bool walk(const QString &source, const Visitor &visitor)
{
    // Link targets are compared as canonical paths, so the root has to be one as well.
    const QString root = QFileInfo(source).canonicalFilePath();
    if (root.isEmpty() || !QFileInfo(root).isDir() || !QFileInfo(root).isReadable())
        return false;
    const QString excluded = visitor.excludedFolder.isEmpty() ? QString() : QFileInfo(visitor.excludedFolder).canonicalFilePath();
    walkFolder(root, root, QString(), visitor, excluded);
    return true;
}

std::optional<QString> readUtf8(const QString &path)
{
    return FileAccess::readUtf8(path);
}

void makeFolder(const QString &folder)
{
    if (QFileInfo(folder).isDir())
        return;
    if (!QDir().mkpath(folder)) {
        // `mkpath` gives no reason for its failure, so one is chosen: something other than a
        // folder in the way, or else no access.
        const int error = QFileInfo::exists(folder) ? EEXIST : EACCES;
        throw FileError::fromErrno(folder, error);
    }
}

std::optional<QString> makeTargetFolder(const QString &destination, const QString &relativePath,
                                        const std::function<QString(const QString &)> &renameComponent)
{
    const qsizetype slash = relativePath.lastIndexOf(u'/');
    // Only the folders count: "a/b/c.md" gives "a" and "b", a file at the top none.
    QStringList components = slash < 0 ? QStringList() : relativePath.left(slash).split(u'/', Qt::SkipEmptyParts);
    if (renameComponent) {
        for (QString &component : components)
            component = renameComponent(component);
    }
    // Checked after renaming, so the path that is confined is the one that gets made.
    const std::optional<QString> folder = VaultPath::confinedFolder(destination, components.join(u'/'));
    if (folder)
        makeFolder(*folder);
    return folder;
}

// "a.md" with 2 becomes "a 2.md", and "README", having no extension, "README 2".
QString candidateName(const QString &name, int suffix)
{
    if (suffix <= 1)
        return name;
    const QString extension = FileName::pathExtension(name);
    const QString numbered = FileName::baseName(name) + u' ' + QString::number(suffix);
    return extension.isEmpty() ? numbered : numbered + u'.' + extension;
}

std::optional<QString> writeNew(const QString &folder, const QString &name, const QByteArray &bytes, int lastSuffix)
{
    return placeNew(folder, name, lastSuffix, [&](QFile &file) {
        // Throwing on a short write leaves `placeNew` before any name is tried.
        if (file.write(bytes) != bytes.size())
            throw FileError(file.errorString(), folder);
    });
}

std::optional<QString> copyNew(const QString &folder, const QString &name, const QString &source, int lastSuffix)
{
    QFile input(source);
    if (!QFileInfo(source).isFile() || !input.open(QIODevice::ReadOnly))
        throw FileError(input.errorString(), source);
    return placeNew(folder, name, lastSuffix, [&](QFile &file) {
        char buffer[1 << 16];
        for (;;) {
            // Copies in pieces of 65536 bytes, so a large file is not held in memory; 0 is the end
            // of the input, a negative count an error.
            const qint64 read = input.read(buffer, sizeof buffer);
            if (read < 0)
                throw FileError(input.errorString(), source);
            if (read == 0)
                break;
            if (file.write(buffer, read) != read)
                throw FileError(file.errorString(), folder);
        }
    });
}

// False covers both a failed copy and no usable name.
bool copyAttachment(const QString &folder, const QString &name, const QString &source, int lastSuffix)
{
    try {
        return copyNew(folder, name, source, lastSuffix).has_value();
    } catch (const FileError &) {
        return false;
    }
}

// Starts with a space so that it can be appended directly to a summary; empty when nothing was
// skipped.
QString skippedSentence(qsizetype skipped)
{
    if (skipped == 0)
        return {};
    return u' ' + QString::number(skipped) + (skipped == 1 ? QStringLiteral(" file") : QStringLiteral(" files"))
        + QStringLiteral(" could not be read.");
}

} // namespace ImportFiles
