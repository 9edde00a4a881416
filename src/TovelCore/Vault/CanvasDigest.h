#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The plain text of a board: its cards' texts, group and edge labels, link addresses and file
// cards (notes as wikilinks), one item per line. It stands for the board's body in the index and
// in search. Never empty.
struct CanvasDigest {
    QString text;

    // The digest of a JSON Canvas document; absent when the bytes are not a JSON object or hold
    // no text at all.
    static std::optional<CanvasDigest> make(const QByteArray &data);
    // The digest of the ".canvas" file at `path`; absent for other extensions (the file is then
    // not read) and for unreadable files.
    static std::optional<CanvasDigest> makeAt(const QString &path);

    friend bool operator==(const CanvasDigest &, const CanvasDigest &) = default;
};
