/*
 * Decides what kind of card a drop becomes and how large it starts out. `classify` prefers local
 * files and looks at the dropped string only when there are none; `fileItem` sorts a single file,
 * and also serves a string that is the path of an existing file. Knowledge of the vault comes in
 * through the callbacks of the context. `cardSize` then gives a fixed size by kind, except for
 * pictures, which are measured.
 */
#include "Shared/CanvasBoardKit/CanvasDropClassifier.h"

#include "Shared/CanvasBoardKit/CanvasLink.h"
#include "TovelCore/Vault/ImageFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <cmath>

QSizeF CanvasDropItem::pictureCardSize(const QString &path)
{
    QImageReader reader(path);
    const QSize size = reader.size();
    // A picture past the reader's allocation limit could not be shown: it counts as unreadable.
    const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    // Four bytes a pixel are assumed, multiplied in 64 bits so that large sides don't overflow.
    // With a limit of 256, a picture of 8192 by 8192 just fits. A limit of 0 means none.
    if (!reader.canRead() || size.width() <= 0 || size.height() <= 0
        || (limit > 0 && qint64(size.width()) * size.height() * 4 > limit))
        return QSizeF(320, 240);
    const double w = size.width();
    const double h = size.height();
    // Fits the picture into 420 by 420 without enlarging it: 1600 by 900 scales by 0.2625 to 420
    // by 236. The lower bound of 1 matters for thin strips, as 5000 by 2 would otherwise round to
    // a height of 0.
    const double scale = std::min({420 / w, 420 / h, 1.0});
    return QSizeF(std::max(1.0, std::round(w * scale)), std::max(1.0, std::round(h * scale)));
}

QSizeF CanvasDropItem::cardSize() const
{
    switch (kind) {
    case Kind::image: return pictureCardSize(url.toLocalFile());
    case Kind::link: return QSizeF(260, 140);
    default: return QSizeF(260, 160);
    }
}

namespace CanvasDropClassifier {

namespace {

// The order decides: an image stays an image even inside the vault, and a vault file becomes a
// note only if `resolveNote` knows it. A callback that isn't set skips its step.
CanvasDropItem fileItem(const QUrl &url, const CanvasDropContext &context)
{
    const QString path = url.toLocalFile();
    if (ImageFiles::isImage(path))
        return CanvasDropItem::image(url);
    if (context.vaultRelative)
        if (const std::optional<QString> relative = context.vaultRelative(url)) {
            if (context.resolveNote)
                if (const std::optional<QString> note = context.resolveNote(*relative))
                    return CanvasDropItem::note(*note);
            return CanvasDropItem::vaultFile(*relative);
        }
    return CanvasDropItem::externalFile(path);
}

} // namespace

QList<CanvasDropItem> classify(const QList<QUrl> &fileUrls, const std::optional<QString> &string,
                               const CanvasDropContext &context)
{
    QList<CanvasDropItem> items;
    for (const QUrl &url : fileUrls)
        if (url.isLocalFile())
            items.append(fileItem(url, context));
    if (!items.isEmpty())
        return items;
    if (!string)
        return items;
    const QString trimmed = string->trimmed();
    if (trimmed.isEmpty())
        return items;
    // Tried before paths and links, so a string that names a note wins over both.
    if (context.resolveNote)
        if (const std::optional<QString> note = context.resolveNote(trimmed))
            return {CanvasDropItem::note(*note)};
    const bool exists = context.fileExists ? context.fileExists(trimmed) : QFileInfo::exists(trimmed);
    // Relative paths are not taken as files, nor is text with a line break.
    if (QDir::isAbsolutePath(trimmed) && !trimmed.contains(u'\n') && !trimmed.contains(u'\r') && exists)
        return {fileItem(QUrl::fromLocalFile(trimmed), context)};
    // Plain text keeps its outer spaces and line breaks; only the tests and the link use the
    // trimmed form.
    if (!CanvasLink::isExplicitLink(trimmed))
        return {CanvasDropItem::text(*string)};
    return {CanvasDropItem::link(trimmed)};
}

} // namespace CanvasDropClassifier
