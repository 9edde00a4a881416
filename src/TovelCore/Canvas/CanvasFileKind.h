#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <optional>

// What kind of file a board's file card points at, judged by the path's extension, and what the
// card shows for it. Also tells a file from a vault note, which decides how a card opens.
class CanvasFileKind {
public:
    enum Case : quint8 { markdown, richText, spreadsheet, presentation, pdf, image, video, audio, archive, code, plain, other };

    constexpr CanvasFileKind(Case value) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    static QList<CanvasFileKind> allCases();
    // The kind of `path` by its extension, lower-cased and compared exactly: "MD" is markdown,
    // "md5" is other; of "backup.tar.gz" only "gz" counts.
    static CanvasFileKind of(const QString &path);
    // True when `path` names a file rather than a vault note: any absolute path, and any path
    // whose kind is not markdown (one without extension included).
    static bool isFilePath(const QString &path);
    // The card's text below the file name: the kind and the folder the file is in, or that it is
    // not where the board expects it. `compact` is the short form for small cards.
    static QString cardBody(const QString &path, bool found, bool compact);
    // An absolute `path` with the home folder written "~"; relative paths come back unchanged.
    static QString displayPath(const QString &path, const std::optional<QString> &home);
    // The text after the last "." of the path's last "/"-separated component; empty without one.
    static QString pathExtension(const QString &path);

    // The symbol name the card draws (resolved by the icon table).
    QString symbol() const;
    // The kind's name as the card shows it ("Spreadsheet", "File").
    QString label() const;

private:
    Case m_case;
};

inline size_t qHash(CanvasFileKind kind, size_t seed = 0) noexcept
{
    return qHash(int(CanvasFileKind::Case(kind)), seed);
}
