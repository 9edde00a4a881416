/*
 * Turns the text of a path into a file kind and the wording a card shows, without touching the
 * disk. pathExtension() cuts the extension out of the path, of() lower-cases it and looks it up in
 * one shared table, and isFilePath() and cardBody() build on that answer. symbol() and label()
 * then translate the kind into strings. displayPath() stands apart and works on the path alone.
 * The table is filled on first use and not changed afterwards, so calls need no particular order.
 */
#include "TovelCore/Canvas/CanvasFileKind.h"

#include <QHash>
#include <QStringList>

namespace {

// Every extension a kind claims; an extension in no list is `other`.
const QHash<QString, CanvasFileKind::Case> &kindsByExtension()
{
    // Built once, on the first call; C++ makes that initialization safe when several threads
    // arrive together.
    static const QHash<QString, CanvasFileKind::Case> table = [] {
        // Extensions are written without the dot and in lower case, because of() lower-cases its
        // key before the lookup; an entry such as "PDF" would never match.
        const QList<QPair<CanvasFileKind::Case, QStringList>> rows = {
            {CanvasFileKind::markdown, {"md", "markdown", "mdown", "mkd"}},
            {CanvasFileKind::richText, {"doc", "docx", "rtf", "rtfd", "odt", "pages"}},
            {CanvasFileKind::spreadsheet, {"xls", "xlsx", "csv", "tsv", "numbers", "ods"}},
            {CanvasFileKind::presentation, {"ppt", "pptx", "key", "odp"}},
            {CanvasFileKind::pdf, {"pdf"}},
            {CanvasFileKind::image, {"png", "jpg", "jpeg", "gif", "heic", "heif", "webp", "tiff", "tif", "bmp", "svg"}},
            {CanvasFileKind::video, {"mp4", "mov", "m4v", "avi", "mkv", "webm"}},
            {CanvasFileKind::audio, {"mp3", "m4a", "wav", "aiff", "aif", "flac", "aac"}},
            {CanvasFileKind::archive, {"zip", "gz", "tgz", "bz2", "7z", "rar", "dmg"}},
            {CanvasFileKind::code, {"swift", "js", "ts", "tsx", "jsx", "py", "rb", "go", "rs", "c", "h", "cpp", "hpp",
                                    "m", "mm", "java", "kt", "sh", "json", "yaml", "yml", "toml", "html", "css", "xml"}},
            {CanvasFileKind::plain, {"txt", "text", "log"}},
        };
        QHash<QString, CanvasFileKind::Case> result;
        for (const auto &[kind, extensions] : rows) {
            for (const QString &extension : extensions) {
                // The first row to claim an extension keeps it, so row order would decide if one
                // were listed under two kinds.
                if (!result.contains(extension))
                    result.insert(extension, kind);
            }
        }
        return result;
    }();
    return table;
}

// A leading "/" is the whole test, so "C:/a.pdf" counts as relative.
bool isAbsolute(const QString &path)
{
    return path.startsWith(u'/');
}

// The folder a found file sits in, as its card names it.
QString folderName(const QString &path)
{
    // "Plans/2026/q3.xlsx" gives "2026", the last folder alone. A path without a slash lies at the
    // vault's top, and "/q3.xlsx" leaves an empty folder, which is shown as "/".
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return QStringLiteral("the vault");
    const QString folder = path.left(slash);
    if (folder.isEmpty())
        return QStringLiteral("/");
    return folder.mid(folder.lastIndexOf(u'/') + 1);
}

} // namespace

// Written out by hand: a new case has to be added here as well as in the table, symbol() and
// label().
QList<CanvasFileKind> CanvasFileKind::allCases()
{
    return {markdown, richText, spreadsheet, presentation, pdf, image, video, audio, archive, code, plain, other};
}

QString CanvasFileKind::pathExtension(const QString &path)
{
    // Trailing slashes do not make a component of their own.
    qsizetype end = path.size();
    // Stopping at 1 keeps a lone "/" from being stripped to nothing.
    while (end > 1 && path[end - 1] == u'/')
        --end;
    // The slash search starts at the last kept character, so stripped slashes are not found again.
    // For "notes/a.md/", end is 10, the slash found is at 5, and the component is "a.md".
    const QStringView component = QStringView(path).left(end).mid(path.lastIndexOf(u'/', end - 1) + 1);
    // Searching the component rather than the path keeps a dot in a folder name out: "v1.2/readme"
    // has no extension. A leading dot does count, so ".md" gives "md", and "a." gives an empty
    // extension.
    const qsizetype dot = component.lastIndexOf(u'.');
    if (dot < 0)
        return {};
    return component.mid(dot + 1).toString();
}

CanvasFileKind CanvasFileKind::of(const QString &path)
{
    // An empty extension is not in the table either, so it falls to other by the same default.
    return kindsByExtension().value(pathExtension(path).toLower(), other);
}

bool CanvasFileKind::isFilePath(const QString &path)
{
    return isAbsolute(path) || of(path) != markdown;
}

QString CanvasFileKind::cardBody(const QString &path, bool found, bool compact)
{
    // The caller decides `found`. "Plans/q3.xlsx", found and compact, reads "Spreadsheet" and "in
    // Plans" on two lines; a file not found gets no folder line.
    const QString kindLabel = of(path).label();
    if (found) {
        const QString where = kindLabel + QStringLiteral("\nin ") + folderName(path);
        return compact ? where : where + QStringLiteral("\n\nDouble-click to open");
    }
    return compact ? kindLabel + QStringLiteral("\nNot where the board expects it")
                   : kindLabel + QStringLiteral("\n\nThis file is no longer where the board expects it.");
}

QString CanvasFileKind::displayPath(const QString &path, const std::optional<QString> &home)
{
    if (!isAbsolute(path))
        return path;
    // A missing, empty or "/" home is passed over, since none of them marks a user's own folder;
    // the "/Users" rule below still applies.
    if (home && !home->isEmpty() && *home != u"/") {
        if (path == *home)
            return QStringLiteral("~");
        // The added slash makes the match end at a folder border: with home "/home/me",
        // "/home/me/x" becomes "~/x" while "/home/me2/x" stays whole.
        if (path.startsWith(*home + u'/'))
            return u'~' + path.mid(home->size());
    }
    // Any folder directly under "/Users" is treated as a home, whatever `home` says:
    // "/Users/me/a/b" becomes "~/a/b" and "/Users/me" becomes "~". "/Users" itself has one
    // component and comes back unchanged.
    const QStringList components = path.split(u'/', Qt::SkipEmptyParts);
    if (components.size() >= 2 && components.first() == u"Users") {
        const QStringList below = components.mid(2);
        return below.isEmpty() ? QStringLiteral("~") : QStringLiteral("~/") + below.join(u'/');
    }
    return path;
}

// Kinds may share a symbol, as pdf and richText do, so a symbol cannot be turned back into a kind.
QString CanvasFileKind::symbol() const
{
    switch (m_case) {
    case markdown: return QStringLiteral("doc.text");
    case richText: return QStringLiteral("doc.richtext");
    case spreadsheet: return QStringLiteral("tablecells");
    case presentation: return QStringLiteral("rectangle.on.rectangle");
    case pdf: return QStringLiteral("doc.richtext");
    case image: return QStringLiteral("photo");
    case video: return QStringLiteral("film");
    case audio: return QStringLiteral("music.note");
    case archive: return QStringLiteral("archivebox");
    case code: return QStringLiteral("chevron.left.forwardslash.chevron.right");
    case plain: return QStringLiteral("doc.text");
    // Leaves the switch for the fallback below; with no default label, compilers can warn when a
    // new case is not handled.
    case other: break;
    }
    return QStringLiteral("doc");
}

QString CanvasFileKind::label() const
{
    switch (m_case) {
    case markdown: return QStringLiteral("Markdown");
    case richText: return QStringLiteral("Document");
    case spreadsheet: return QStringLiteral("Spreadsheet");
    case presentation: return QStringLiteral("Presentation");
    case pdf: return QStringLiteral("PDF");
    case image: return QStringLiteral("Image");
    case video: return QStringLiteral("Video");
    case audio: return QStringLiteral("Audio");
    case archive: return QStringLiteral("Archive");
    case code: return QStringLiteral("Code");
    case plain: return QStringLiteral("Plain text");
    case other: break;
    }
    return QStringLiteral("File");
}
