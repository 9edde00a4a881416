#include "TovelCore/Vault/Vault.h"

#include "TovelCore/Support/ParallelFor.h"
#include "TovelCore/Support/VaultPath.h"
#include "TovelCore/Vault/FileAccess.h"
#include "TovelCore/Vault/FileName.h"
#include "TovelCore/Vault/FrontmatterCodec.h"
#include "TovelCore/Vault/VaultError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <dirent.h>
#include <functional>
#include <sys/stat.h>

namespace {

// Folders that are documents of other applications: shown as one item, never entered.
bool isPackageExtension(const QString &lowerExtension)
{
    static const QSet<QString> packages{
        QStringLiteral("app"),       QStringLiteral("bundle"),       QStringLiteral("framework"),
        QStringLiteral("plugin"),    QStringLiteral("kext"),         QStringLiteral("rtfd"),
        QStringLiteral("pages"),     QStringLiteral("numbers"),      QStringLiteral("key"),
        QStringLiteral("xcodeproj"), QStringLiteral("xcworkspace"),  QStringLiteral("playground"),
        QStringLiteral("photoslibrary"), QStringLiteral("band"),     QStringLiteral("logicx"),
        QStringLiteral("scptd"),     QStringLiteral("textbundle"),   QStringLiteral("textpack"),
    };
    return packages.contains(lowerExtension);
}

struct Entry {
    QString path;
    bool isDirectory = false;
    bool isPackage = false;
};

// How many more directory entries one walk may read; a walk that reaches the end of it stops.
struct WalkBudget {
    qsizetype remaining = Vault::entryLimit;
    bool exhausted = false;
};

bool isDotOrDotDot(const char *name)
{
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// Walks `folder` depth first, each item before its contents, in the order the file system lists
// them. Hidden entries (names beginning with ".") and companion-application bundles are passed
// over with everything in them, packages are visited but not entered, symbolic links are visited
// but never followed, and unreadable folders are skipped. Every entry read counts against the
// budget; once it is spent nothing more is read or visited.
void walk(const QString &folder, WalkBudget &budget, const std::function<void(const Entry &)> &visit)
{
    const QByteArray encoded = QFile::encodeName(folder);
    DIR *dir = ::opendir(encoded.constData());
    if (!dir)
        return;
    QList<Entry> entries;
    while (const dirent *item = ::readdir(dir)) {
        if (isDotOrDotDot(item->d_name))
            continue;
        if (budget.remaining-- <= 0) {
            budget.exhausted = true;
            break;
        }
        if (item->d_name[0] == '.')
            continue; // hidden
        Entry entry;
        const QString name = QFile::decodeName(item->d_name);
        entry.path = folder + QLatin1Char('/') + name;
        unsigned char type = item->d_type;
        if (type == DT_UNKNOWN) {
            struct stat info {};
            if (::lstat(QFile::encodeName(entry.path).constData(), &info) == 0)
                type = S_ISDIR(info.st_mode) ? DT_DIR : DT_REG;
        }
        entry.isDirectory = type == DT_DIR;
        const QString extension = FileName::pathExtension(name).toLower();
        if (Vault::zanthBundleExtensions().contains(extension))
            continue;
        entry.isPackage = entry.isDirectory && isPackageExtension(extension);
        entries.append(std::move(entry));
    }
    ::closedir(dir);
    for (const Entry &entry : std::as_const(entries)) {
        if (budget.exhausted)
            return;
        visit(entry);
        if (entry.isDirectory && !entry.isPackage)
            walk(entry.path, budget, visit);
    }
}

QString cleanRoot(const QString &path)
{
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
}

QString withSlash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QStringList listedFiles(const QString &root)
{
    QStringList files;
    WalkBudget budget;
    walk(root, budget, [&files](const Entry &entry) {
        if (Vault::listsFile(FileName::pathExtension(entry.path)))
            files.append(entry.path);
    });
    return files;
}

bool isMarkdownPath(const QString &path)
{
    const QString extension = FileName::pathExtension(path).toLower();
    return extension != u"canvas" && !DocumentFileKind::pathExtensions().contains(extension);
}

// A board or a document, not read as text. Only regular files: a folder or a FIFO carrying such
// a name is left out rather than read.
std::optional<TovelNote> loadBoardOrDocument(const QString &path, const QString &id, bool withIdentity)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    TovelNote note(id, path, {}, QString(), FileAccess::modificationDate(&info), std::nullopt,
                   withIdentity ? std::optional(FileIdentity::fromStat(&info)) : std::nullopt);
    if (note.isCanvas()) {
        try {
            note.canvasDigest = CanvasDigest::make(FileAccess::readAll(path));
        } catch (const TovelError &) {
        }
    }
    return note;
}

QString relativePath(const QString &path, const QStringList &prefixes, const QString &root)
{
    for (const QString &prefix : prefixes) {
        if (path.startsWith(prefix))
            return path.mid(prefix.size());
    }
    return TovelNote::relativePathOf(path, root);
}

// A Markdown file listed in the vault that can't be read as a note: kept with the reason, so that
// it shows instead of vanishing without a word.
TovelNote unreadableNote(const QString &path, const QString &id, const QString &reason)
{
    struct stat info {};
    const bool stated = ::stat(QFile::encodeName(path).constData(), &info) == 0;
    TovelNote note(id, path, {}, QString(), stated ? FileAccess::modificationDate(&info) : std::nullopt, std::nullopt,
                   stated ? std::optional(FileIdentity::fromStat(&info)) : std::nullopt);
    note.unreadableReason = reason;
    return note;
}

// `listUnreadable`: a Markdown file that can't be read comes back as an unreadable note rather
// than not at all (the listing of the vault wants it; a single read of a known note does not).
std::optional<TovelNote> loadOne(const QString &path, const QStringList &prefixes, const QString &root,
                                 bool listUnreadable = false)
{
    const QString id = relativePath(path, prefixes, root);
    if (!isMarkdownPath(path))
        return loadBoardOrDocument(path, id, true);
    try {
        // One buffer per loading thread, reused from file to file.
        thread_local QByteArray buffer;
        const FileAccess::Contents contents = FileAccess::readInto(path, buffer);
        auto decoded = TextFileEncoding::decode(buffer);
        const quint64 hash = FileAccess::contentHash(buffer);
        if (buffer.capacity() > 1024 * 1024)
            buffer = QByteArray(); // don't keep a large file's memory for the thread's life
        if (!decoded) {
            if (listUnreadable)
                return unreadableNote(path, id, QStringLiteral("It isn't valid UTF-8 text."));
            return std::nullopt;
        }
        FrontmatterCodec::Split split = FrontmatterCodec::split(decoded->text);
        TovelNote note(id, path, std::move(split.frontmatter.values), std::move(split.body), contents.modified,
                       std::move(split.frontmatter.raw), contents.identity, std::nullopt, decoded->encoding);
        note.loadedContentHash = hash;
        return note;
    } catch (const TovelError &error) {
        // A folder named like a note is listed as the folder it is.
        if (listUnreadable && !QFileInfo(path).isDir())
            return unreadableNote(path, id, error.message());
        return std::nullopt;
    }
}

} // namespace

Vault::Vault(QString rootUrl) : m_rootUrl(std::move(rootUrl)) {}

const QSet<QString> &Vault::zanthBundleExtensions()
{
    static const QSet<QString> extensions{QStringLiteral("halvomanuscript")};
    return extensions;
}

bool Vault::isZanthBundle(const QString &url)
{
    return zanthBundleExtensions().contains(FileName::pathExtension(url).toLower());
}

bool Vault::listsFile(const QString &pathExtension)
{
    const QString extension = pathExtension.toLower();
    return extension == u"md" || extension == u"canvas" || DocumentFileKind::pathExtensions().contains(extension);
}

bool Vault::isReadableWithoutWaiting(const QString &)
{
    return true;
}

QStringList Vault::relativePathPrefixes() const
{
    const QString clean = cleanRoot(m_rootUrl);
    QStringList prefixes{withSlash(clean)};
    const QString resolved = QFileInfo(clean).canonicalFilePath();
    if (!resolved.isEmpty() && resolved != clean)
        prefixes.append(withSlash(resolved));
    return prefixes;
}

QString Vault::walkedRoot() const
{
    return cleanRoot(m_rootUrl);
}

QStringList Vault::listNoteURLs() const
{
    return listedFiles(cleanRoot(m_rootUrl));
}

QStringList Vault::noteIds(const QStringList &fileUrls) const
{
    const QStringList prefixes = relativePathPrefixes();
    QStringList ids;
    ids.reserve(fileUrls.size());
    for (const QString &url : fileUrls)
        ids.append(relativePath(url, prefixes, m_rootUrl));
    return ids;
}

QStringList Vault::listFolderPaths() const
{
    const QString root = cleanRoot(m_rootUrl);
    const QStringList prefixes = relativePathPrefixes();
    QStringList folders;
    WalkBudget budget;
    walk(root, budget, [&](const Entry &entry) {
        if (entry.isDirectory && !entry.isPackage)
            folders.append(relativePath(entry.path, prefixes, root));
    });
    return folders;
}

Vault::Listing Vault::listNotesAndFolders() const
{
    const QString root = cleanRoot(m_rootUrl);
    const QStringList prefixes = relativePathPrefixes();
    Listing listing;
    listing.root = root;
    WalkBudget budget;
    walk(root, budget, [&](const Entry &entry) {
        if (entry.isDirectory && !entry.isPackage)
            listing.folderPaths.append(relativePath(entry.path, prefixes, root));
        if (Vault::listsFile(FileName::pathExtension(entry.path)))
            listing.noteURLs.append(entry.path);
    });
    listing.pastEntryLimit = budget.exhausted;
    return listing;
}

QList<Vault::LinkedFolder> Vault::listLinkedFolders() const
{
    const QString root = cleanRoot(m_rootUrl);
    const QString resolvedRoot = QFileInfo(root).canonicalFilePath();
    QList<LinkedFolder> linked;
    DIR *dir = ::opendir(QFile::encodeName(root).constData());
    if (!dir)
        return linked;
    QStringList links;
    while (const dirent *item = ::readdir(dir)) {
        // The directory entry's type spares a stat per note at the top of a large vault; file
        // systems that don't give it are asked below.
        if (item->d_name[0] != '.' && (item->d_type == DT_LNK || item->d_type == DT_UNKNOWN))
            links.append(root + QLatin1Char('/') + QFile::decodeName(item->d_name));
    }
    ::closedir(dir);
    for (const QString &link : std::as_const(links)) {
        struct stat info {};
        if (::lstat(QFile::encodeName(link).constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            continue;
        const QString target = QFileInfo(link).canonicalFilePath();
        if (target.isEmpty() || target == link || !QFileInfo(target).isDir())
            continue;
        if (!resolvedRoot.isEmpty() && withSlash(target).startsWith(withSlash(resolvedRoot)))
            continue; // inside the vault, or the vault itself
        linked.append(LinkedFolder{link, target});
    }
    std::stable_sort(linked.begin(), linked.end(), [](const LinkedFolder &a, const LinkedFolder &b) {
        return FrontmatterCodec::codePointLess(FileName::lastComponent(a.link), FileName::lastComponent(b.link));
    });
    return linked;
}

QList<TovelNote> Vault::notesInLinkedFolder(const QString &target, const QString &linkName)
{
    const QString root = cleanRoot(target);
    const QString prefix = withSlash(root);
    QList<TovelNote> notes;
    for (const QString &file : listedFiles(root)) {
        const QString path = QDir::cleanPath(file);
        if (!path.startsWith(prefix))
            continue;
        std::optional<TovelNote> note = loadNote(path, root);
        if (!note)
            continue;
        note->relativePath = linkName + QLatin1Char('/') + path.mid(prefix.size());
        notes.append(std::move(*note));
    }
    return notes;
}

QList<TovelNote> Vault::loadAllNotes() const
{
    return loadNotes(listNoteURLs());
}

QList<TovelNote> Vault::loadNotes(const QStringList &files) const
{
    const QStringList prefixes = relativePathPrefixes();
    if (files.size() < parallelLoadThreshold) {
        QList<TovelNote> notes;
        for (const QString &file : files) {
            if (auto note = loadOne(file, prefixes, m_rootUrl, true))
                notes.append(std::move(*note));
        }
        return notes;
    }
    const QString root = m_rootUrl;
    // Files are handed to the reading threads as they ask, one slot per file; the notes are then
    // given back in the order of W interleaved workers (positions w, w + W, ... for each w in
    // turn), however the reading itself was shared out.
    std::vector<std::optional<TovelNote>> read(size_t(files.size()));
    parallelFor(files.size(), maximumLoadWorkers, [&](qsizetype i) {
        try {
            read[size_t(i)] = loadOne(files[i], prefixes, root, true);
        } catch (...) {
            // A file that can't be loaded (even for want of memory) is left out, like any other.
        }
    });
    const int workers = std::clamp(QThread::idealThreadCount(), 1, maximumLoadWorkers);
    QList<TovelNote> notes;
    notes.reserve(files.size());
    for (int worker = 0; worker < workers; ++worker) {
        for (qsizetype i = worker; i < files.size(); i += workers) {
            if (std::optional<TovelNote> &note = read[size_t(i)])
                notes.append(std::move(*note));
        }
    }
    return notes;
}

QList<TovelNote> Vault::loadAllNotesSerially() const
{
    const QStringList prefixes = relativePathPrefixes();
    QList<TovelNote> notes;
    for (const QString &file : listNoteURLs()) {
        if (auto note = loadOne(file, prefixes, m_rootUrl, true))
            notes.append(std::move(*note));
    }
    return notes;
}

std::optional<TovelNote> Vault::loadNote(const QString &fileUrl) const
{
    return loadNote(fileUrl, m_rootUrl);
}

std::optional<TovelNote> Vault::loadNote(const QString &fileUrl, const QString &vaultRoot)
{
    if (!isMarkdownPath(fileUrl))
        return loadBoardOrDocument(fileUrl, TovelNote::relativePathOf(fileUrl, vaultRoot), false);
    try {
        return TovelNote::load(fileUrl, vaultRoot);
    } catch (const TovelError &) {
        return std::nullopt;
    }
}

QString Vault::folderFor(const QString &inSubfolder) const
{
    const auto folder = VaultPath::confinedFolder(cleanRoot(m_rootUrl), inSubfolder);
    if (!folder)
        throw VaultError::nameOutsideVault(inSubfolder);
    return *folder;
}

void Vault::refuseWhenFolderGone() const
{
    // Making the missing folders of a new note would quietly make a second, empty vault where the
    // moved one used to be.
    if (!QFileInfo(m_rootUrl).isDir())
        throw VaultError::vaultFolderGone(QFileInfo(m_rootUrl).fileName());
}

TovelNote Vault::createNote(const QString &title, const QString &inSubfolder, const QStringList &granted) const
{
    const QString folder = folderFor(inSubfolder);
    const auto file = VaultPath::confined(folder, title + QStringLiteral(".md"));
    if (!file)
        throw VaultError::nameOutsideVault(title);
    // Before any folder is made: a link on the way must not lead the write out of the vault. (A
    // file at the name itself, a link too, is never replaced: that is a taken name.)
    if (!VaultPath::resolvesInside(m_rootUrl, folder, granted))
        throw VaultError::nameOutsideVault(inSubfolder);
    refuseWhenFolderGone();
    FileAccess::makeFolders(folder);
    // One exclusive step: a file made by someone else in the meantime is never replaced.
    if (FileAccess::exists(*file) || !FileAccess::createExclusively(*file, QByteArray()))
        throw VaultError::noteAlreadyExists(title);
    return TovelNote::load(*file, m_rootUrl);
}

TovelNote Vault::createCanvas(const QString &title, const QString &inSubfolder, const QStringList &granted) const
{
    const QString folder = folderFor(inSubfolder);
    if (!VaultPath::confined(folder, title + QStringLiteral(".canvas")))
        throw VaultError::nameOutsideVault(title);
    if (!VaultPath::resolvesInside(m_rootUrl, folder, granted))
        throw VaultError::nameOutsideVault(inSubfolder);
    refuseWhenFolderGone();
    FileAccess::makeFolders(folder);
    for (int number = 1;; ++number) {
        const QString name = number == 1 ? title : title + QLatin1Char(' ') + QString::number(number);
        const auto file = VaultPath::confined(folder, name + QStringLiteral(".canvas"));
        if (!file)
            throw VaultError::nameOutsideVault(title);
        if (FileAccess::exists(*file) || !FileAccess::createExclusively(*file, QByteArrayLiteral("{}")))
            continue;
        // Read back as the vault's listing reads it: with the file's identity, which pairs the
        // board with its new name when another program renames it.
        const QString id = TovelNote::relativePathOf(*file, m_rootUrl);
        if (std::optional<TovelNote> made = loadBoardOrDocument(*file, id, true))
            return std::move(*made);
        return TovelNote(id, *file, {}, QString(), FileAccess::modificationDate(*file));
    }
}
