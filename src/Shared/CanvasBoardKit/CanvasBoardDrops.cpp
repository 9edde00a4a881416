/*
 * Turns data dropped on the board into cards, and lets a file card be dragged out as a copy. A
 * drop goes first to the host's onExternalDrop hook; if that does not take it, the data is read
 * into items, which are laid out, added to a copy of the document and applied with one undo step.
 * Picture data without a file is written to a temporary folder first, which must outlive the
 * import. While a card is being dragged out, m_draggingOut makes the board refuse drops.
 */
#include "Shared/CanvasBoardKit/CanvasBoardView.h"

#include "Shared/CanvasBoardKit/CanvasDropClassifier.h"
#include "Shared/CanvasBoardKit/CanvasDropCleanup.h"
#include "Shared/CanvasBoardKit/CanvasDropLayout.h"
#include "Shared/CanvasBoardKit/CanvasLink.h"
#include "Shared/CanvasBoardKit/CanvasScrollView.h"
#include "Shared/CanvasBoardKit/NoteDragItem.h"
#include "TovelCore/Vault/ImageFiles.h"
#include "TovelText/Pasteboard.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QTemporaryDir>

namespace {

const QString tiffType = QStringLiteral("image/tiff");
const QString pastedFolderTemplate = QStringLiteral("tovel-pasted-XXXXXX");

// A picture's bytes read through Qt's reader, which refuses pictures past its allocation limit.
QImage readPicture(const QByteArray &bytes, const char *format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // Failure comes back as a null image, which the callers test for.
    return reader.read();
}

} // namespace

CanvasDropContext CanvasBoardView::dropContext() const
{
    CanvasDropContext context;
    if (vaultRelative) {
        // The hook is copied into the lambda, so the context does not depend on this view staying
        // alive. Without a hook the field stays empty.
        const auto hook = vaultRelative;
        context.vaultRelative = [hook](const QUrl &url) { return hook(url.toLocalFile()); };
    }
    context.resolveNote = resolveNote;
    return context;
}

// Looks only at the formats on offer and decodes nothing, since it is asked during drag moves.
// Data accepted here can still yield no card, in which case dropEvent ignores the event.
bool CanvasBoardView::acceptsDropOf(const QMimeData &data)
{
    return data.hasText() || data.hasUrls() || data.hasFormat(Pasteboard::png) || data.hasFormat(tiffType)
        || data.hasImage();
}

void CanvasBoardView::answerDrag(QDragMoveEvent *event)
{
    // Cards cannot be dropped back onto the board they came from.
    if (event->source() == this || m_draggingOut || !event->mimeData() || !acceptsDropOf(*event->mimeData())) {
        event->ignore();
        return;
    }
    // Answers with a copy even when the source proposes a move, so that the source has no cause to
    // remove its original.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void CanvasBoardView::dropEvent(QDropEvent *event)
{
    if (event->source() == this || m_draggingOut || !event->mimeData()) {
        event->ignore();
        return;
    }
    // The event's position is in the widget's coordinates and is converted to the view's before
    // anything is placed.
    if (performDrop(*event->mimeData(), toView(event->position()))) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

bool CanvasBoardView::performDrop(const QMimeData &data, QPointF point)
{
    if (onExternalDrop) {
        QList<QUrl> urls = data.urls();
        // Only data without any URL has its picture written out for the hook. If the hook
        // declines, dropItems reads the data afresh and writes a file of its own.
        if (urls.isEmpty())
            if (const std::optional<QString> picture = pastedImageFile(data))
                urls.append(QUrl::fromLocalFile(*picture));
        // A picture file written for the hook is the hook's to keep or delete.
        if (!urls.isEmpty() && onExternalDrop(urls, point))
            return true;
    }
    const DropRead read = dropItems(data);
    const bool placed = place(read.items, point, false);
    // Must follow place, because importFile is given the path of the temporary file and needs it
    // to exist still.
    removeDropTemporaries(read.temporary);
    return placed;
}

// Reads the data in order of preference: local files, then text, then picture bytes. The second
// part of the result lists the files written here, which the caller has to remove.
CanvasBoardView::DropRead CanvasBoardView::dropItems(const QMimeData &data) const
{
    QList<QUrl> fileUrls;
    for (const QUrl &url : data.urls())
        if (url.isLocalFile())
            fileUrls.append(url);
    std::optional<QString> text = data.hasText() ? std::optional<QString>(data.text()) : std::nullopt;
    if (fileUrls.isEmpty() && (!text || text->trimmed().isEmpty()))
        for (const QUrl &url : data.urls())
            if (!url.isLocalFile()) {
                // With no local file and only blank text, the first web address stands in for the
                // text, so that it can become a link card.
                text = url.toString(QUrl::FullyEncoded);
                break;
            }
    const QList<CanvasDropItem> items = CanvasDropClassifier::classify(fileUrls, text, dropContext());
    if (!fileUrls.isEmpty())
        return {items, {}};
    const QString trimmed = text ? text->trimmed() : QString();
    // A picture dragged from a web page can bring both its address and its bytes. When the text is
    // a link whose path ends like an image file, the bytes are tried first and the link is the
    // fallback.
    const bool pictureLink =
        CanvasLink::isExplicitLink(trimmed) && ImageFiles::isImage(QUrl(trimmed).path());
    if (!trimmed.isEmpty() && !pictureLink)
        return {items, {}};
    if (const std::optional<QString> picture = pastedImageFile(data))
        return {{CanvasDropItem::image(QUrl::fromLocalFile(*picture))}, {*picture}};
    return {items, {}};
}

// Writes the picture as a PNG file in a new temporary folder and returns its path. PNG bytes are
// kept as they came once they decode, while TIFF is re-encoded. A PNG that cannot be read ends the
// attempt, even if TIFF is offered as well.
std::optional<QString> CanvasBoardView::pastedImageFile(const QMimeData &data) const
{
    QByteArray png;
    if (data.hasFormat(Pasteboard::png)) {
        png = data.data(Pasteboard::png);
        if (readPicture(png, "png").isNull())
            return std::nullopt;
    } else if (data.hasFormat(tiffType)) {
        const QImage picture = readPicture(data.data(tiffType), "tiff");
        if (picture.isNull())
            return std::nullopt;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!picture.save(&buffer, "PNG"))
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    // A folder of our own (mode 0700) keeps another user from placing a file or link of the
    // predictable name first; the file is made new, never replacing anything.
    QTemporaryDir folder(QDir(QDir::tempPath()).filePath(pastedFolderTemplate));
    if (!folder.isValid())
        return std::nullopt;
    // The quotes keep "at" literal, since its letters have meanings in Qt's time formats. Dots
    // separate the time because a colon is not allowed in Windows file names.
    const QString name = QStringLiteral("Pasted image %1.png")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd 'at' HH.mm.ss")));
    QFile file(folder.filePath(name));
    // A short write, as on a full disk, counts as failure, so a cut-off picture is never handed
    // on.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(png) != png.size()) {
        file.close();
        return std::nullopt;
    }
    file.close();
    // Done only once the file is complete: on every earlier return the folder's destructor deletes
    // the folder and whatever was written in it.
    folder.setAutoRemove(false);
    return file.fileName();
}

void CanvasBoardView::removeDropTemporaries(const QStringList &paths)
{
    CanvasDropCleanup::removeTemporaryFiles(paths, QDir::tempPath());
    // Both sides are compared in canonical form, because the temporary path may itself run through
    // a symbolic link.
    const QString root = QFileInfo(QDir::tempPath()).canonicalFilePath();
    for (const QString &path : paths) {
        // The private folder made for the file goes with it when nothing else is in it.
        const QFileInfo folder(QFileInfo(path).absolutePath());
        // A folder is removed only if it has our prefix and sits directly in the temporary
        // directory. rmdir fails on a folder that is not empty, so a file left in it is kept.
        if (folder.fileName().startsWith(QStringLiteral("tovel-pasted-"))
            && QFileInfo(folder.absolutePath()).canonicalFilePath() == root)
            QDir().rmdir(folder.absoluteFilePath());
    }
}

bool CanvasBoardView::place(const QList<CanvasDropItem> &items, QPointF point, bool pasting)
{
    if (items.isEmpty())
        return false;
    // Comes before the copy: whatever ending the edit changes in the document has to be in next,
    // or apply would put the older content back.
    endEditing(true);
    CanvasDocument next = m_document;
    QList<QRectF> frames;
    if (items.size() == 1) {
        const CanvasDropItem &item = items.first();
        // A single picture is centred on the point: 200 by 100 dropped at (300, 200) gets its
        // top-left corner at (200, 150).
        if (item.kind == CanvasDropItem::Kind::image) {
            const QSizeF size = item.cardSize();
            frames.append(QRectF(point - QPointF(size.width() / 2, size.height() / 2), size));
        } else {
            frames.append(centredFrame(point, item.kind == CanvasDropItem::Kind::link
                                                  ? std::optional<double>(linkCardHeight())
                                                  : std::nullopt));
        }
    } else {
        QList<QSizeF> sizes;
        sizes.reserve(items.size());
        for (const CanvasDropItem &item : items)
            sizes.append(item.cardSize());
        // The layout has to return one frame per size in the same order, since the loop below
        // pairs frames and items by index.
        frames = CanvasDropLayout::frames(sizes, point, 24, 1100);
    }
    QList<QString> added;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const CanvasDropItem &item = items.at(i);
        // The point is in view coordinates while the document stores board coordinates, so the
        // origin is taken off: x 340 with an origin of 40 is stored as 300.
        const QRectF frame = frames.at(i).translated(-m_origin);
        std::optional<QString> id;
        switch (item.kind) {
        case CanvasDropItem::Kind::image:
            // A picture becomes a card only through the import hook. With no hook, or when the
            // import fails, it is skipped and the other items still go in.
            if (importFile)
                if (const std::optional<QString> path = importFile(item.url.toLocalFile()))
                    id = next.addFileNode(*path, frame);
            break;
        case CanvasDropItem::Kind::note:
        case CanvasDropItem::Kind::vaultFile:
        case CanvasDropItem::Kind::externalFile: id = next.addFileNode(item.value, frame); break;
        case CanvasDropItem::Kind::link: id = next.addLinkNode(item.value, frame); break;
        case CanvasDropItem::Kind::text: id = next.addTextNode(item.value, frame); break;
        }
        if (id)
            added.append(*id);
    }
    // Leaves before the undo step, the selection and the document are touched, so a failed drop
    // changes none of them.
    if (added.isEmpty())
        return false;
    QString name;
    if (items.size() > 1) {
        // The wording depends on how many items arrived, but the number is of cards made: three
        // items with one failed import read "Add 2 Items".
        name = (pasting ? QStringLiteral("Paste %1 Items") : QStringLiteral("Add %1 Items")).arg(added.size());
    } else {
        switch (items.first().kind) {
        case CanvasDropItem::Kind::image: name = pasting ? QStringLiteral("Paste Picture") : QStringLiteral("Add Picture"); break;
        case CanvasDropItem::Kind::note: name = QStringLiteral("Add Note to Canvas"); break;
        case CanvasDropItem::Kind::vaultFile:
        case CanvasDropItem::Kind::externalFile: name = QStringLiteral("Add File to Canvas"); break;
        case CanvasDropItem::Kind::link: name = QStringLiteral("Add Link Card"); break;
        case CanvasDropItem::Kind::text: name = pasting ? QStringLiteral("Paste Card") : QStringLiteral("Add Card"); break;
        }
    }
    registerUndo([this, added] { deleteNodes(added); }, name);
    storeSelection(QSet<QString>(added.cbegin(), added.cend()));
    apply(next);
    setFocus(Qt::OtherFocusReason);
    return true;
}

// MARK: - Drag-out

std::optional<CanvasBoardView::DragOutItem> CanvasBoardView::dragOutItem(const QString &id) const
{
    const CanvasDocument::Node *card = findNode(id);
    if (!card || card->type() != CanvasDocument::NodeType::file)
        return std::nullopt;
    const std::optional<QString> value = card->file();
    if (!value || value->isEmpty())
        return std::nullopt;
    std::optional<QString> path;
    // An absolute path is used as it stands and any other goes through resolveImage. Either way it
    // must lead to an existing file, or the card cannot be dragged out.
    if (QDir::isAbsolutePath(*value))
        path = *value;
    else if (resolveImage)
        path = resolveImage(*value);
    if (!path || !QFileInfo(*path).isFile())
        return std::nullopt;
    QString title;
    if (notePreview)
        if (const auto preview = notePreview(*value))
            title = preview->first;
    if (title.isEmpty())
        title = QFileInfo(*path).fileName();
    return DragOutItem{*path, title};
}

bool CanvasBoardView::dragOut(const QString &id, QPointF point)
{
    const std::optional<DragOutItem> item = dragOutItem(id);
    if (!item)
        return false;
    // The drag takes over from the gesture on the board, so its state is cleared first; dropping
    // the live frames lets the card show at its stored place again.
    m_gesture = std::monostate{};
    m_gestureBegan = false;
    m_liveFrames.clear();
    m_activeGuides.clear();
    QWidget::update();
    const qreal ratio = devicePixelRatioF();
    const QImage preview = NoteDragItem::previewImage(item->title, ratio);
    std::unique_ptr<QMimeData> data = NoteDragItem::pasteboardItem(item->path);
    // The drag runs its own event loop; the board refuses its own file until the drag ends.
    QPointer<CanvasBoardView> self(this);
    m_draggingOut = true;
    // A host hook replaces Qt's own drag. The flag is lowered as soon as the hook returns, so the
    // hook should return only when the drag is over.
    if (beginDragOut) {
        beginDragOut(std::move(data), preview, point);
    } else {
        auto *drag = new QDrag(this);
        drag->setMimeData(data.release());
        drag->setPixmap(QPixmap::fromImage(preview));
        // The preview is measured in device pixels and the hot spot in logical ones: an image 400
        // wide at ratio 2 is 200 across, and its middle is 100.
        drag->setHotSpot(QPoint(int(preview.width() / ratio / 2), int(preview.height() / ratio / 2)));
        drag->exec(Qt::CopyAction);
    }
    // The board may be destroyed while the drag's loop runs; the guarded pointer is then null, and
    // writing the flag would touch freed memory.
    if (self)
        m_draggingOut = false;
    // True means that a drag was started, not that anything accepted it.
    return true;
}
