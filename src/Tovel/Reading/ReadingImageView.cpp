/*
 * Turns an image reference from a note into a widget. makeReadingImageView looks up the file,
 * decodes it and stacks the picture over its caption; a reference that finds no file and a file
 * that gives no image both end in the same grey placeholder. The picture widget asks drawnSize for
 * its height, its painting and its click area, so the three agree at any column width.
 */
#include "Tovel/Reading/ReadingImageView.h"

#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Reading/ReadingContext.h"
#include "Tovel/Reading/ReadingWidgets.h"
#include "Tovel/Workspace/Workspace.h"
#include "TovelCore/Vault/AttachmentPath.h"
#include "TovelCore/Vault/Vault.h"
#include "TovelStore/VaultStore.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// Far above any picture a note shows, far below what would hurt: a malformed header claiming a
// giant image is refused before anything is allocated.
constexpr int allocationLimitMegabytes = 256;
constexpr int largestSide = 16384;

} // namespace

std::optional<QString> resolveImageUrl(const QString &reference, const VaultStore &store, const TovelNote &note)
{
    if (!store.vault())
        return std::nullopt;
    const QString root = store.vault()->rootUrl();
    const std::optional<QString> noteFolder =
        note.fileUrl.isEmpty() ? std::nullopt : std::optional<QString>(QFileInfo(note.fileUrl).path());
    // When the note lies in a linked folder, that folder's target goes to the resolver as a
    // further root. For a note at Work/plan.md the first part is Work, matched against the linked
    // folders' names. A note at the top has no slash, and section() would then return its whole
    // file name, so the slash is required as well.
    QString treeRoot;
    const QString first = note.relativePath.section(u'/', 0, 0);
    for (const VaultStore::LinkedFolder &linked : store.linkedFolders())
        if (note.relativePath.contains(u'/') && linked.name == first)
            treeRoot = linked.target;
    // The test accepts files only, so a folder that happens to have the referenced name is not
    // taken for the image.
    return AttachmentPath::resolve(
        reference, root, noteFolder, TovelVaultFolders::attachments(store.defaults()),
        [](const QString &candidate) { return QFileInfo(candidate).isFile(); }, treeRoot);
}

QImage loadReadingImage(const QString &path)
{
    // Two limits work together. The side check stops a 20000 by 10 strip, small as it is in
    // memory; a 16000 by 16000 picture passes it but needs about 977 MB at 32 bits a pixel, so the
    // reader's allocation limit makes read() return a null image.
    QImageReader reader(path);
    reader.setAllocationLimit(allocationLimitMegabytes);
    // size() asks for the dimensions without decoding the picture. Some formats can't tell them,
    // and an invalid size goes on to read(), where the allocation limit still holds.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > largestSide || size.height() > largestSide))
        return {};
    // Applies the orientation stored in the file, so a photo taken sideways comes out upright. The
    // check above treats both sides alike, so a quarter turn can't get round it.
    reader.setAutoTransform(true);
    return reader.read();
}

ReadingImagePicture::ReadingImagePicture(const QImage &image, const QString &fileUrl, std::optional<qreal> askedWidth,
                                         std::optional<qreal> askedHeight, QWidget *parent)
    : QWidget(parent), m_image(image), m_fileUrl(fileUrl), m_maxHeight(askedHeight)
{
    // The image's own width in layout units: 800 pixels at a device pixel ratio of 2 count as 400.
    // An asked width replaces it even when larger, so a small picture can be drawn enlarged, while
    // an asked height only ever caps.
    const qreal own = image.width() / std::max<qreal>(1, image.devicePixelRatio());
    m_maxWidth = askedWidth ? *askedWidth : std::max<qreal>(own, 1);
    setToolTip(QStringLiteral("Click to open in your image viewer"));
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Width is limited first, then height, and a height over its cap narrows the width again to keep
// the aspect. An 800 by 400 picture with a height cap of 200 in a 600 wide column starts at 600 by
// 300 and ends at 400 by 200.
QSizeF ReadingImagePicture::drawnSize(qreal width) const
{
    if (m_image.isNull())
        return {};
    const qreal aspect = qreal(m_image.width()) / std::max(1, m_image.height());
    qreal w = std::min(width, m_maxWidth);
    qreal h = w / aspect;
    if (m_maxHeight && h > *m_maxHeight) {
        h = *m_maxHeight;
        w = h * aspect;
    }
    return {w, h};
}

int ReadingImagePicture::heightForWidth(int width) const
{
    // Rounded up so that a fractional last row is not cut off: 166.5 becomes 167.
    return int(std::ceil(drawnSize(width).height()));
}

QSize ReadingImagePicture::sizeHint() const
{
    // The size with no column to limit it: the full permitted width, still subject to the height
    // cap.
    const QSizeF size = drawnSize(m_maxWidth);
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

void ReadingImagePicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QSizeF size = drawnSize(width());
    const QRectF target(QPointF(0, 0), size);
    QPainterPath clip;
    // The clip has to be set before the image is drawn, or the corners stay square.
    clip.addRoundedRect(target, 8, 8);
    painter.setClipPath(clip);
    painter.drawImage(target, m_image);
}

void ReadingImagePicture::mouseReleaseEvent(QMouseEvent *event)
{
    // The widget can be larger than the picture in it, so a click on the empty space beside or
    // below the picture opens nothing.
    if (event->button() == Qt::LeftButton && QRectF(QPointF(0, 0), drawnSize(width())).contains(event->position()))
        Desktop::workspace().open(m_fileUrl);
    QWidget::mouseReleaseEvent(event);
}

// Both results are new widgets without a parent; the caller has to put them into a layout or give
// them one.
QWidget *makeReadingImageView(const QString &path, const QString &alt, std::optional<qreal> askedWidth,
                              std::optional<qreal> askedHeight, const ReadingContext &context)
{
    // Without a store there is nothing to resolve against and the placeholder follows. Without a
    // note function a default note stands in.
    const std::optional<QString> file =
        context.store ? resolveImageUrl(path, *context.store, context.note ? context.note() : TovelNote()) : std::nullopt;
    const QImage image = file ? loadReadingImage(*file) : QImage();
    if (!image.isNull()) {
        auto *stack = new QWidget;
        stack->setObjectName(QStringLiteral("ReadingImage"));
        auto *rows = new QVBoxLayout(stack);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(5);
        rows->addWidget(new ReadingImagePicture(image, *file, askedWidth, askedHeight), 0, Qt::AlignLeft);
        // An alt text that only repeats the path says nothing new and gets no caption. Plain text
        // format keeps markup characters in the alt text visible as typed.
        if (!alt.isEmpty() && alt != path) {
            auto *caption = new QLabel(alt);
            caption->setObjectName(QStringLiteral("ReadingImageCaption"));
            caption->setTextFormat(Qt::PlainText);
            caption->setWordWrap(true);
            caption->setFont(Font::systemFont(11).qfont());
            setForeground(caption, ZanthTheme::textSecondary().resolved());
            rows->addWidget(caption);
        }
        return stack;
    }

    auto *box = new RoundedBox(Color(QColor(128, 128, 128)).withAlpha(0.1), 8);
    box->setObjectName(QStringLiteral("ReadingImageMissing"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(7);
    const QColor secondary = ZanthTheme::textSecondary().resolved();
    auto *symbol = new QLabel;
    symbol->setPixmap(QPixmap::fromImage(SymbolIcon::named(QStringLiteral("photo")).image(14, secondary, 2)));
    auto *name = new QLabel(alt.isEmpty() ? path : alt);
    name->setTextFormat(Qt::PlainText);
    name->setFont(Font::systemFont(12).qfont());
    setForeground(name, secondary);
    auto *notFound = new QLabel(QStringLiteral("(not found)"));
    notFound->setFont(Font::systemFont(11).qfont());
    QColor faded = secondary;
    faded.setAlphaF(faded.alphaF() * 0.7);
    setForeground(notFound, faded);
    row->addWidget(symbol, 0, Qt::AlignVCenter);
    row->addWidget(name, 0, Qt::AlignVCenter);
    row->addWidget(notFound, 0, Qt::AlignVCenter);
    row->addStretch(1);
    // The stretch after the box takes up the spare width, so the grey background hugs its content
    // instead of filling the column.
    auto *holder = new QWidget;
    auto *line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(box);
    line->addStretch(1);
    return holder;
}
