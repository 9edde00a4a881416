#include "TovelCore/Vault/TovelNote.h"

#include "TovelCore/Vault/FileAccess.h"
#include "TovelCore/Vault/FileName.h"
#include "TovelCore/Vault/FrontmatterCodec.h"

#include <QDir>
#include <QFileInfo>

namespace {

// `path` cleaned, with symbolic links resolved in the deepest part of it that exists, so that a
// file that doesn't exist yet still resolves through its existing folders.
QString resolvedPath(const QString &path)
{
    QString existing = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
    QStringList rest;
    while (true) {
        const QString canonical = QFileInfo(existing).canonicalFilePath();
        if (!canonical.isEmpty()) {
            QString result = canonical;
            for (auto it = rest.crbegin(); it != rest.crend(); ++it)
                result += (result.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + *it;
            return result;
        }
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0 && existing.size() <= 1)
            return QDir::cleanPath(path);
        rest.append(existing.mid(slash + 1));
        existing = slash == 0 ? QStringLiteral("/") : existing.left(slash);
    }
}

} // namespace

TovelNote::TovelNote(QString relativePath, QString fileUrl, QHash<QString, QString> frontmatter, QString body,
                     std::optional<QDateTime> loadedModificationDate, std::optional<QString> frontmatterRaw,
                     std::optional<FileIdentity> fileIdentity, std::optional<CanvasDigest> canvasDigest,
                     TextFileEncoding encoding)
    : relativePath(std::move(relativePath)), fileUrl(std::move(fileUrl)), frontmatter(std::move(frontmatter)),
      body(std::move(body)), frontmatterRaw(std::move(frontmatterRaw)),
      loadedModificationDate(std::move(loadedModificationDate)), fileIdentity(std::move(fileIdentity)),
      canvasDigest(std::move(canvasDigest)), encoding(encoding)
{
}

QString TovelNote::title() const
{
    return FileName::baseName(fileUrl);
}

bool TovelNote::isCanvas() const
{
    return FileName::pathExtension(fileUrl).toLower() == u"canvas";
}

QString TovelNote::indexedText() const
{
    if (isCanvas())
        return canvasDigest ? canvasDigest->text : QString();
    return body;
}

std::optional<DocumentFileKind> TovelNote::documentKind() const
{
    return DocumentFileKind::fromPathExtension(FileName::pathExtension(fileUrl));
}

QSet<QString> TovelNote::unrepresentablePropertyKeys() const
{
    return FrontmatterCodec::unrepresentableKeys(frontmatterRaw);
}

TovelNote TovelNote::load(const QString &fileUrl, const QString &vaultRoot)
{
    FileAccess::Contents contents = FileAccess::read(fileUrl);
    auto decoded = TextFileEncoding::decode(contents.bytes);
    if (!decoded)
        throw InapplicableEncodingError(fileUrl);
    const quint64 hash = FileAccess::contentHash(contents.bytes);
    contents.bytes.clear();
    FrontmatterCodec::Split split = FrontmatterCodec::split(decoded->text);
    TovelNote note(relativePathOf(fileUrl, vaultRoot), fileUrl, std::move(split.frontmatter.values),
                   std::move(split.body), contents.modified, std::move(split.frontmatter.raw), contents.identity,
                   std::nullopt, decoded->encoding);
    note.loadedContentHash = hash;
    return note;
}

quint64 TovelNote::contentHashToWrite() const
{
    return FileAccess::contentHash(encoding.encode(fileContents()));
}

bool operator==(const TovelNote &a, const TovelNote &b)
{
    return a.relativePath == b.relativePath && a.fileUrl == b.fileUrl && a.frontmatter == b.frontmatter
        && a.body == b.body && a.frontmatterRaw == b.frontmatterRaw
        && a.loadedModificationDate == b.loadedModificationDate && a.fileIdentity == b.fileIdentity
        && a.canvasDigest == b.canvasDigest && a.encoding == b.encoding && a.unreadableReason == b.unreadableReason;
}

void TovelNote::save() const
{
    if (documentKind())
        throw DocumentNotWritable(FileName::lastComponent(fileUrl));
    encoding.write(fileContents(), fileUrl);
}

std::optional<FileAccess::FileStamp> TovelNote::saveOver(const FileAccess::ExpectedOnDisk &expected) const
{
    if (documentKind())
        throw DocumentNotWritable(FileName::lastComponent(fileUrl));
    return FileAccess::replaceIfUnchanged(fileUrl, encoding.encode(fileContents()), expected);
}

QString TovelNote::fileContents() const
{
    return FrontmatterCodec::combine(frontmatter, frontmatterRaw, body);
}

QString TovelNote::relativePathOf(const QString &fileUrl, const QString &vaultRoot)
{
    const QString file = resolvedPath(fileUrl);
    const QString root = resolvedPath(vaultRoot);
    const QStringList fileParts = file.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QStringList rootParts = root.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (rootParts.size() < fileParts.size()
        && std::equal(rootParts.cbegin(), rootParts.cend(), fileParts.cbegin()))
        return fileParts.mid(rootParts.size()).join(QLatin1Char('/'));
    return FileName::lastComponent(file);
}

DocumentNotWritable::DocumentNotWritable(QString fileName)
    : TovelError(fileName + QStringLiteral(" is shown in Tovel but not edited here.")), m_fileName(std::move(fileName))
{
}
