#pragma once

#include "TovelCore/Vault/TovelNote.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// The open vault's root folder and the operations that read it: which files are notes, boards
// and documents, which sub-folders and linked folders it has, and loading every note (in parallel
// for a large vault). Nothing is cached: every call reads the disk afresh, and nothing here
// reports errors; what can't be read is simply missing from the result. Immutable; usable from
// any thread.
class Vault {
public:
    struct LinkedFolder {
        QString link;   // the entry at the top of the vault
        QString target; // the folder it leads to, outside the vault
        friend bool operator==(const LinkedFolder &, const LinkedFolder &) = default;
    };

    // From this many files on, loadAllNotes() loads on several threads.
    static constexpr qsizetype parallelLoadThreshold = 65;
    static constexpr int maximumLoadWorkers = 8;
    // A walk of the folder reads at most this many entries (files and folders, hidden ones
    // included) and stops there. A folder of notes is far smaller; the root of a disk or a folder
    // of millions of other files would otherwise hold the memory and the time of reading them all.
    static constexpr qsizetype entryLimit = 250'000;

    explicit Vault(QString rootUrl);
    static Vault open(QString rootUrl) { return Vault(std::move(rootUrl)); }

    // The root as it was opened; it may lie behind a symbolic link.
    const QString &rootUrl() const { return m_rootUrl; }
    // The root as an absolute clean path: the folder the listings walk.
    QString walkedRoot() const;

    // Every note, board and document file of the vault, in the order the file system lists them.
    QStringList listNoteURLs() const;
    // The ids the files at `fileUrls` have in this vault (their paths below the root as opened or
    // as resolved), without reading them.
    QStringList noteIds(const QStringList &fileUrls) const;
    // The vault-relative path of every folder (not the root), in listing order.
    QStringList listFolderPaths() const;
    // Both listings above from one walk of the folders; `pastEntryLimit` when the walk stopped at
    // the entry limit, so that the lists hold only part of the folder.
    struct Listing {
        QString root; // the folder walked, as an absolute clean path
        QStringList noteURLs;
        QStringList folderPaths;
        bool pastEntryLimit = false;
    };
    Listing listNotesAndFolders() const;
    // The top-level symbolic links to folders outside the vault, sorted by the link's name.
    QList<LinkedFolder> listLinkedFolders() const;
    // The notes inside a linked folder's target, with ids "<linkName>/<path inside the target>".
    static QList<TovelNote> notesInLinkedFolder(const QString &target, const QString &linkName);

    // Every listed file loaded; files that don't load are left out. Below the threshold in listing
    // order; from it on, the workers' lists joined in worker order.
    QList<TovelNote> loadAllNotes() const;
    // The files of a listing loaded as loadAllNotes() loads them.
    QList<TovelNote> loadNotes(const QStringList &files) const;
    // The same notes, one by one on the calling thread, in listing order.
    QList<TovelNote> loadAllNotesSerially() const;
    std::optional<TovelNote> loadNote(const QString &fileUrl) const;
    // One file on its own: a Markdown note through TovelNote::load, a board or document without
    // reading it as text (and without a file identity). Absent when it can't be read.
    static std::optional<TovelNote> loadNote(const QString &fileUrl, const QString &vaultRoot);

    // A new empty note "<title>.md" in the folder (created when missing; "" is the root). Throws
    // VaultError::noteAlreadyExists when the name is taken, VaultError::nameOutsideVault for a
    // title or folder that leaves the vault, also through a symbolic link (unless it leads into
    // one of the `granted` linked folders), and FileError.
    TovelNote createNote(const QString &title, const QString &inSubfolder, const QStringList &granted = {}) const;
    // A new empty board under the first free name of "<title>", "<title> 2", "<title> 3", ...
    // Throws VaultError::nameOutsideVault (as createNote) and FileError.
    TovelNote createCanvas(const QString &title, const QString &inSubfolder, const QStringList &granted = {}) const;

    // The extension (without the dot, any case) of a note, board or document.
    static bool listsFile(const QString &pathExtension);
    static const QSet<QString> &zanthBundleExtensions();
    static bool isZanthBundle(const QString &url);
    // Whether a file can be read now without waiting for a download. Local folders here have no
    // cloud placeholders, so this is always true.
    static bool isReadableWithoutWaiting(const QString &fileUrl);

private:
    QStringList relativePathPrefixes() const;
    QString folderFor(const QString &inSubfolder) const;
    // Throws VaultError::vaultFolderGone when the vault's folder no longer exists.
    void refuseWhenFolderGone() const;

    QString m_rootUrl;
};
