#pragma once

#include "TovelCore/Support/TovelError.h"
#include "TovelCore/Vault/CanvasDigest.h"
#include "TovelCore/Vault/DocumentFileKind.h"
#include "TovelCore/Vault/FileAccess.h"
#include "TovelCore/Vault/FileIdentity.h"
#include "TovelCore/Vault/TextFileEncoding.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <optional>

// One file of the vault as it was loaded: a Markdown note, a canvas board or a read-only document
// (PDF, Word, PowerPoint). A value: copies are independent and nothing in it refers back to the
// vault. A Markdown note reads itself from its file and writes itself back in the same encoding,
// with its frontmatter block put back as written except where values changed.
//
// `relativePath`, `fileUrl`, `loadedModificationDate` and `fileIdentity` describe the file at
// load and are not meant to change; the other fields are the note's editable state.
struct TovelNote {
    // The id: the path below the vault root with its extension ("Projects/Plan.md"); for a note
    // of a linked folder it begins with the link's name.
    QString relativePath;
    // The absolute path the note was loaded from and is written to.
    QString fileUrl;
    // Top-level frontmatter values flattened to text; empty for boards and documents.
    QHash<QString, QString> frontmatter;
    // The text after the frontmatter block (all of it without a block); empty for boards and documents.
    QString body;
    // The block as written, from the opening "---" line to the closing one, without a line feed after.
    std::optional<QString> frontmatterRaw;
    std::optional<QDateTime> loadedModificationDate;
    std::optional<FileIdentity> fileIdentity;
    std::optional<CanvasDigest> canvasDigest;
    TextFileEncoding encoding = TextFileEncoding::utf8;
    // FileAccess::contentHash of the bytes the note was read from (or last written as): how a
    // save tells another program's write from the file it knows when the dates are too close to
    // tell. Absent for notes not read from a file. Bookkeeping of the read, like a cache: it takes
    // no part in comparing notes.
    std::optional<quint64> loadedContentHash;
    // Why the file could not be read as a note (it is no regular file, it can't be opened, it
    // isn't text in an encoding the note could be read in). Such a note is listed so that the user
    // sees it, with no text; nothing is ever written over its file.
    std::optional<QString> unreadableReason;

    TovelNote() = default;
    TovelNote(QString relativePath, QString fileUrl, QHash<QString, QString> frontmatter, QString body,
              std::optional<QDateTime> loadedModificationDate = std::nullopt,
              std::optional<QString> frontmatterRaw = std::nullopt,
              std::optional<FileIdentity> fileIdentity = std::nullopt,
              std::optional<CanvasDigest> canvasDigest = std::nullopt,
              TextFileEncoding encoding = TextFileEncoding::utf8);

    const QString &id() const { return relativePath; }
    // The file name without its last extension: "Meeting 2024.01.05.md" gives "Meeting 2024.01.05".
    QString title() const;
    bool isCanvas() const;
    // What search and the backlinks read: a board's digest text, otherwise the body.
    QString indexedText() const;
    std::optional<DocumentFileKind> documentKind() const;
    bool isDocument() const { return documentKind().has_value(); }
    // The frontmatter keys the property editor must leave alone.
    QSet<QString> unrepresentablePropertyKeys() const;

    // Reads the note at `fileUrl`. Throws FileError (also for anything that is not a regular file)
    // and InapplicableEncodingError.
    static TovelNote load(const QString &fileUrl, const QString &vaultRoot);
    // Writes fileContents() in the note's encoding, atomically. Throws DocumentNotWritable for a
    // document and FileError when the write fails (the old file then stays whole).
    void save() const;
    // The same, only over the file `expected` describes (FileAccess::replaceIfUnchanged): absent
    // when another program's file was found in its place and left there.
    std::optional<FileAccess::FileStamp> saveOver(const FileAccess::ExpectedOnDisk &expected) const;
    // The whole text of the note as it is stored.
    QString fileContents() const;
    // FileAccess::contentHash of the bytes save() writes.
    quint64 contentHashToWrite() const;
    // The id the file at `fileUrl` has (or would have) in the vault at `vaultRoot`: symbolic links
    // resolved on both sides; a file outside the root (or the root itself) gives its last component.
    static QString relativePathOf(const QString &fileUrl, const QString &vaultRoot);

    friend bool operator==(const TovelNote &a, const TovelNote &b);
};

// Raised when a read-only document is given to TovelNote::save().
class DocumentNotWritable : public TovelError {
public:
    explicit DocumentNotWritable(QString fileName);
    const QString &fileName() const noexcept { return m_fileName; }
    friend bool operator==(const DocumentNotWritable &a, const DocumentNotWritable &b) { return a.m_fileName == b.m_fileName; }

private:
    QString m_fileName;
};
