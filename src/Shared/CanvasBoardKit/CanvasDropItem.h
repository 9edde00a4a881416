#pragma once

#include <QSizeF>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

// One thing dropped or pasted onto a board, and the card it becomes.
struct CanvasDropItem {
    enum class Kind {
        image,        // a picture file, imported into the vault first
        note,         // a note of the vault (vault-relative path)
        vaultFile,    // another file of the vault (vault-relative path)
        externalFile, // a file outside the vault, referred to where it is (absolute path)
        link,         // a web address, trimmed
        text,         // plain text as it came
    };
    Kind kind;
    // The picture's file URL for `image`; the path, address or text for the others.
    QUrl url;
    QString value;

    static CanvasDropItem image(const QUrl &fileUrl) { return {Kind::image, fileUrl, {}}; }
    static CanvasDropItem note(const QString &path) { return {Kind::note, {}, path}; }
    static CanvasDropItem vaultFile(const QString &path) { return {Kind::vaultFile, {}, path}; }
    static CanvasDropItem externalFile(const QString &path) { return {Kind::externalFile, {}, path}; }
    static CanvasDropItem link(const QString &address) { return {Kind::link, {}, address}; }
    static CanvasDropItem text(const QString &text) { return {Kind::text, {}, text}; }

    // The card's size in board units; a picture's is read from its file.
    QSizeF cardSize() const;
    // A picture's card: scaled to fit 420 × 420 (never enlarged), 320 × 240 when unreadable.
    static QSizeF pictureCardSize(const QString &path);

    friend bool operator==(const CanvasDropItem &, const CanvasDropItem &) = default;
};

// What classifying needs of the host.
struct CanvasDropContext {
    // A file URL's vault-relative path when the file lies inside the vault.
    std::function<std::optional<QString>(const QUrl &)> vaultRelative;
    // A title, name or path to the vault path of the note it names.
    std::function<std::optional<QString>(const QString &)> resolveNote;
    // Whether a file exists; the file system's answer unless set.
    std::function<bool(const QString &)> fileExists;
};
