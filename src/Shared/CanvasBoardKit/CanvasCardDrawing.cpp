// Drawing one card of a board, its pictures, and following the links on cards.
#include "Shared/CanvasBoardKit/CanvasBoardView.h"

#include "Shared/CanvasBoardKit/CanvasCardText.h"
#include "Shared/CanvasBoardKit/CanvasColor.h"
#include "Shared/CanvasBoardKit/CanvasLink.h"
#include "Shared/CanvasBoardKit/CanvasStrokeColour.h"
#include "Shared/CanvasBoardKit/CanvasTextBlock.h"
#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/SystemColors.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPdfDocument>
#include <QRegularExpression>
#include <QUrl>
#include <QFutureWatcher>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Replaces the alpha instead of multiplying it, so a caller that wants to keep a colour's own
// transparency has to multiply it in first.
QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

// Text form of a measure for cache keys. Ten significant digits hide rounding noise: 0.1 + 0.2 and
// 0.3 both give "0.3" and so share an entry.
QString number(double value)
{
    return QString::number(value, 'g', 10);
}

AttributedString styled(const QString &text, const Font &font, const Color &colour, qreal lineHeightMultiple,
                        LineBreakMode mode, TextAlignment alignment = TextAlignment::natural)
{
    ParagraphStyle style;
    style.lineHeightMultiple = lineHeightMultiple;
    style.lineBreakMode = mode;
    style.alignment = alignment;
    return AttributedString(text, {{TextAttribute::font, font},
                                   {TextAttribute::foregroundColor, colour},
                                   {TextAttribute::paragraphStyle, style}});
}

// Only a regular file is read: a device, FIFO or socket could block the drawing.
bool isRegularFile(const QString &path)
{
    // stat follows symbolic links, so a link to a regular file passes. A missing or unreachable
    // path counts as not regular.
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// Blurs an alpha mask with three box passes each way, close to a Gaussian of that spread.
void blurAlpha(QImage &mask, int radius)
{
    if (radius < 1)
        return;
    const int width = mask.width();
    const int height = mask.height();
    // Rows may be padded, so the step from one row to the next is this and not the width.
    const qsizetype bytesPerLine = mask.bytesPerLine();
    uchar *bits = mask.bits();
    // Plain buffers: a lifted card's first shadow is blurred while the pointer moves.
    std::vector<int> line(size_t(std::max(width, height)));
    int *values = line.data();
    const int span = 2 * radius + 1;
    // Box average over one row or column, kept as a running sum so the cost does not grow with the
    // radius. The line is copied first because the result overwrites its source. With radius 1,
    // the values 0, 90, 0 become 30, 30, 30.
    const auto pass = [&](uchar *start, int count, qsizetype step) {
        for (int i = 0; i < count; ++i)
            values[i] = start[i * step];
        int sum = 0;
        // The first window reaches only to the right of pixel 0, and no further than the line's
        // end when the line is shorter than the radius.
        for (int i = 0; i <= std::min(radius, count - 1); ++i)
            sum += values[i];
        for (int i = 0; i < count; ++i) {
            start[i * step] = uchar(sum / span);
            const int out = i - radius;
            const int in = i + radius + 1;
            // Pixels beyond the ends count as zero while the divisor stays the full span, so the
            // mask fades towards its border and the quotient always fits a byte.
            sum += (in < count ? values[in] : 0) - (out >= 0 ? values[out] : 0);
        }
    };
    for (int round = 0; round < 3; ++round) {
        for (int y = 0; y < height; ++y)
            pass(bits + y * bytesPerLine, width, 1);
        for (int x = 0; x < width; ++x)
            pass(bits + x, height, bytesPerLine);
    }
}

// Shrinks a size to the picture limit and never enlarges it. The lower bound of one pixel matters
// for very long, thin pictures, whose short side would otherwise round to zero.
QSize boundedSize(QSize size)
{
    const int longSide = std::max(size.width(), size.height());
    if (longSide <= CanvasBoardView::pictureLongSide)
        return size;
    return size.scaled(CanvasBoardView::pictureLongSide, CanvasBoardView::pictureLongSide, Qt::KeepAspectRatio)
        .expandedTo(QSize(1, 1));
}

} // namespace

// The content rectangle depends on the card's shape, and the shape is told whether the card holds
// a picture, which takes both a file node and an image reference.
QRectF CanvasBoardView::contentRect(const CanvasDocument::Node &node, const QRectF &frame) const
{
    const bool imageCard = node.type() == CanvasDocument::NodeType::file && node.isImage();
    return CanvasShape::of(node).contentRect(frame, imageCard);
}

// True only for the edits that happen on the card itself. drawCard then leaves out the card's
// text, which would otherwise show behind the editor, and textCardLink finds no links.
bool CanvasBoardView::isEditingInPlace(const CanvasDocument::Node &node) const
{
    if (!m_editing || m_editing->id != node.id())
        return false;
    using Kind = EditTarget::Kind;
    return m_editing->kind == Kind::cardText || m_editing->kind == Kind::groupLabel || m_editing->kind == Kind::caption;
}

// Paints from back to front: shadow, card colour, tint, outline, shape detail, then the content
// clipped to the outline. Types other than file, link and text get no content here.
void CanvasBoardView::drawCard(QPainter &painter, const CanvasDocument::Node &node, const QRectF &rect, bool dark)
{
    using NodeType = CanvasDocument::NodeType;
    const bool lifted = m_hoveredNode == node.id();
    // A custom painter is asked first. When it returns true the card is finished, and when it
    // returns false the standard drawing follows.
    if (nodePainter && nodePainter({node, rect, lifted, dark, &painter}))
        return;
    const std::optional<QColor> tint = CanvasColor::resolved(node.color(), dark);
    const CanvasShape shape = CanvasShape::of(node);
    const double radius = m_look.cardCornerRadius.value_or(8);
    const QPainterPath path = shape.path(rect, radius);

    drawCardShadow(painter, path, rect, shape, radius, lifted);
    painter.fillPath(path, m_palette.card);
    // The tint is a faint wash: an opaque colour is laid on at 0.09, a half transparent one at
    // 0.045.
    if (tint)
        painter.fillPath(path, withAlpha(*tint, tint->alphaF() * 0.09));
    // The outline lies between card and canvas, so a tinted one is made legible against both
    // colours.
    const QColor outline = tint ? CanvasStrokeColour::legible(*tint, {m_palette.card, m_palette.canvas}, dark).resolved(dark)
                                : SystemColors::separator().resolved(dark);
    painter.strokePath(path, QPen(outline, 1));
    if (const std::optional<QPainterPath> detail = shape.detailPath(rect))
        painter.strokePath(*detail, QPen(outline, 1));

    // The clip is intersected with the one already set, and the restore below removes it again so
    // that the next card is not cut by this one's outline.
    painter.save();
    painter.setClipPath(path, Qt::IntersectClip);
    const QRectF content = contentRect(node, rect);
    if (node.type() == NodeType::file)
        drawFileCard(painter, node, content, dark);
    else if (node.type() == NodeType::link)
        drawLinkCard(painter, node, content, dark);
    else if (node.type() == NodeType::text && !isEditingInPlace(node))
        drawTextContent(painter, node, content, dark);
    painter.restore();
}

// Draws a blurred mask of the outline, cached by shape, size, radius, blur and scale but not by
// position, so moving a card reuses its picture. Opacity and drop are applied while drawing and
// need no place in the key, and the blur already tells a lifted card from a resting one.
void CanvasBoardView::drawCardShadow(QPainter &painter, const QPainterPath &path, const QRectF &rect, CanvasShape shape,
                                     double radius, bool lifted)
{
    const double alpha = lifted ? 0.16 : 0.08;
    const double drop = lifted ? 6 : 1;
    const double blur = lifted ? 16 : 3;
    // Room for the blur to fade out on each side: 24 units for a lifted card, 5 for a resting one.
    const double pad = std::ceil(1.5 * blur);
    // Rendered at the nearest power of two of the drawing scale, so that zooming reuses pictures.
    const double m = std::clamp(painter.worldTransform().m11(), 1.0 / 16, 2.0);
    // A drawing scale of 1.3 rounds to 1 and one of 1.5 rounds to 2. The clamp above also keeps
    // zero and negative scales away from the logarithm.
    double k = std::exp2(std::round(std::log2(m)));
    const QSizeF outer(rect.width() + 2 * pad, rect.height() + 2 * pad);
    // Keeps the mask's longer side within 2048 pixels for large cards. An outer width of 3048 at
    // scale 2 would need 6096 pixels, so the scale halves twice to 0.5 and the mask is 1524 wide.
    while (k > 1.0 / 64 && std::max(outer.width(), outer.height()) * k > 2048)
        k /= 2;
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6")
                            .arg(shape.rawValue(), number(rect.width()), number(rect.height()), number(radius),
                                 number(blur), number(k));
    auto shadow = m_shadows.constFind(key);
    if (shadow == m_shadows.constEnd()) {
        QImage mask(QSize(std::max(1, int(std::ceil(outer.width() * k))), std::max(1, int(std::ceil(outer.height() * k)))),
                    QImage::Format_Alpha8);
        // A new QImage holds undefined pixels, so the mask has to be cleared before the path is
        // drawn.
        mask.fill(0);
        {
            // This painter lives in its own block so that it is finished before the blur writes to
            // the mask's bytes directly.
            QPainter maskPainter(&mask);
            maskPainter.setRenderHint(QPainter::Antialiasing);
            maskPainter.scale(k, k);
            // Moves the card from its place on the board to the mask's corner, leaving the padding
            // free on each side.
            maskPainter.translate(pad - rect.left(), pad - rect.top());
            maskPainter.fillPath(path, Qt::black);
        }
        // Three box passes of width w have a combined variance of (w * w - 1) / 4, so w is the
        // root of 4 * sigma * sigma + 1 and the radius is (w - 1) / 2. A lifted card at scale 1
        // has sigma 8, which gives about 7.5 and rounds to 8. A resting one has sigma 1.5 and gets
        // radius 1.
        const double sigma = blur / 2 * k;
        blurAlpha(mask, int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
        shadow = m_shadows.insert(key, mask);
    }
    painter.save();
    painter.setOpacity(painter.opacity() * alpha);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(rect.left() - pad, rect.top() - pad + drop), outer), *shadow);
    painter.restore();
}

// Builds the styled text for both drawing and link hit testing. The two must keep using the same
// text, or clicks would land beside the links that are seen.
AttributedString CanvasBoardView::textCardText(const CanvasDocument::Node &node, QSizeF size, bool dark) const
{
    ParagraphStyle title;
    title.lineHeightMultiple = 1.2;
    title.lineBreakMode = LineBreakMode::truncatingTail;
    ParagraphStyle body;
    body.lineHeightMultiple = 1.5;
    body.lineBreakMode = LineBreakMode::wordWrapping;
    const Color link = m_look.accent ? Color(m_look.accent->resolved(dark)) : Color(m_palette.accent);
    return CanvasCardText::card(CanvasCardText::visiblePart(node.text().value_or(QString()), size), link, title, body);
}

// Draws text through a cache of laid out blocks. The callback runs only on a miss, so the key must
// contain everything the callback's result depends on; whatever is left out of it would go on
// showing the old text. Size and appearance are added here.
void CanvasBoardView::drawString(QPainter &painter, const QString &key, const std::function<AttributedString()> &text,
                                 const QRectF &rect, bool dark)
{
    // Written as negated comparisons so that NaN is turned away together with zero and negative
    // sizes.
    if (!(rect.width() > 0) || !(rect.height() > 0))
        return;
    const QString full = key + u'|' + number(rect.width()) + u'|' + number(rect.height()) + (dark ? QStringLiteral("|d") : QStringLiteral("|l"));
    auto entry = m_textBlocks.find(full);
    if (entry == m_textBlocks.end())
        entry = m_textBlocks.insert(
            full, {std::make_shared<CanvasTextBlock>(text(), rect.size(), dark, Font::systemFont(CanvasCardText::bodyFontSize)),
                   m_pass});
    // Stamps the block with the current pass, also when it came from the cache, so that blocks in
    // use can be told from stale ones.
    entry->pass = m_pass;
    entry->block->draw(painter, rect.topLeft());
    // Records the lines with their rectangle, for cached and new blocks alike, so the list shows
    // what was really drawn.
    if (!entry->block->lines().isEmpty())
        m_drawnText.append({entry->block->lines(), rect});
}

void CanvasBoardView::drawTextContent(QPainter &painter, const CanvasDocument::Node &node, const QRectF &rect, bool dark)
{
    // Only what the card can show is keyed, parsed and laid out: a card may hold megabytes of text.
    const QString text = CanvasCardText::visiblePart(node.text().value_or(QString()), rect.size());
    if (!isOverviewZoom()) {
        const QColor link = accent(dark);
        // The accent is part of the key because it colours the links inside the block. The card's
        // text is filled in last: it may contain a sequence such as %1, which a later arg call
        // would replace.
        drawString(painter, QStringLiteral("text|%1|%2").arg(link.rgba()).arg(text),
                   [&] { return textCardText(node, rect.size(), dark); }, rect, dark);
        return;
    }
    // At overview zoom the card shows just a heading and one line below it. There are no links in
    // it, so the accent is not needed in the key.
    drawString(painter, QStringLiteral("summary|") + text, [&] {
        const auto [title, body] = overviewSummary(text);
        AttributedString summary;
        if (!title.isEmpty())
            summary.append(styled(title + u'\n', Font::systemFont(14, QFont::DemiBold), SystemColors::label(), 1.2,
                                  LineBreakMode::truncatingTail));
        if (!body.isEmpty())
            summary.append(styled(body, Font::systemFont(13), SystemColors::secondaryLabel(), 1.5,
                                  LineBreakMode::truncatingTail));
        return summary;
    }, rect, dark);
}

// Splits a text into a title and the first line that follows it. "## Plan", an empty line, "Buy
// paint" and "Today" give "Plan" and "Buy paint": leading hashes and blanks go from the first
// line, and trimming the rest skips the empty line. Empty text gives two empty strings.
std::pair<QString, QString> CanvasBoardView::overviewSummary(const QString &text)
{
    const QStringList lines = text.split(u'\n');
    QString first = lines.value(0);
    qsizetype hashes = 0;
    while (hashes < first.size() && first[hashes] == u'#')
        ++hashes;
    first = first.mid(hashes);
    while (!first.isEmpty() && (first.front() == u' ' || first.front() == u'\t'))
        first.remove(0, 1);
    while (!first.isEmpty() && (first.back() == u' ' || first.back() == u'\t'))
        first.chop(1);
    const QString rest = lines.mid(1).join(u'\n').trimmed();
    return {CanvasCardMarkdown::plain(first), CanvasCardMarkdown::plain(rest.section(u'\n', 0, 0))};
}

// Takes the tint from the board's own preset colours, so it follows the appearance. A preset that
// does not resolve falls back to the secondary label colour, as do the kinds not listed.
QColor CanvasBoardView::kindTint(CanvasFileKind kind, bool dark)
{
    const auto preset = [dark](const char *value) {
        return CanvasColor::resolved(QString::fromLatin1(value), dark).value_or(SystemColors::secondaryLabel().resolved(dark));
    };
    switch (kind) {
    case CanvasFileKind::richText: return preset("4");
    case CanvasFileKind::spreadsheet: return preset("3");
    case CanvasFileKind::presentation: return preset("2");
    case CanvasFileKind::pdf: return preset("1");
    default: return SystemColors::secondaryLabel().resolved(dark);
    }
}

void CanvasBoardView::drawFileCard(QPainter &painter, const CanvasDocument::Node &node, const QRectF &r, bool dark)
{
    if (node.isImage()) {
        // An image card is laid out in the node's own view rectangle and not in the rectangle
        // passed in, and it has no header band or footer.
        drawImageCard(painter, node, viewRect(node), dark);
        return;
    }
    const QString ref = node.file().value_or(QString());
    // The preview holds a note's title and body text. Without a callback, or without an answer
    // from it, the title comes from the reference instead.
    const std::optional<std::pair<QString, QString>> preview = notePreview ? notePreview(ref) : std::nullopt;
    const double H = m_look.cardHeaderHeight.value_or(36);
    const double bandBottom = r.top() + H;
    painter.fillRect(QRectF(r.left(), r.top(), r.width(), H), withAlpha(SystemColors::secondaryLabel().resolved(dark), 0.06));
    painter.setPen(QPen(withAlpha(SystemColors::separator().resolved(dark), 0.6), 1));
    painter.drawLine(QPointF(r.left(), bandBottom), QPointF(r.right(), bandBottom));

    const bool small = m_look.cardHeaderHeight && *m_look.cardHeaderHeight < 36;
    // A header set lower than 36 gets a smaller icon and title.
    const double iconSize = small ? 12 : 14;
    const double titleSize = small ? 12 : 13;
    const bool isFile = CanvasFileKind::isFilePath(ref);
    const CanvasFileKind kind = CanvasFileKind::of(ref);
    const QColor secondary = SystemColors::secondaryLabel().resolved(dark);
    drawSymbol(painter, isFile ? kind.symbol() : QStringLiteral("doc.text"),
               QRectF(r.left() + 11, r.top() + (H - iconSize) / 2, iconSize, iconSize), isFile ? kindTint(kind, dark) : secondary);

    // A file keeps its extension in the title. A note without a preview loses only what follows
    // the last dot, so "v1.2.md" is shown as "v1.2".
    const QString lastComponent = ref.section(u'/', -1);
    QString title;
    if (isFile)
        title = lastComponent;
    else if (preview)
        title = preview->first;
    else
        title = lastComponent.contains(u'.') ? lastComponent.left(lastComponent.lastIndexOf(u'.')) : lastComponent;
    // The font size is in the key because the same title can be drawn at 12 or 13.
    drawString(painter, QStringLiteral("fileTitle|%1|").arg(titleSize) + title, [&] {
        return styled(title, Font::systemFont(titleSize, QFont::DemiBold), SystemColors::label(), 1.1,
                      LineBreakMode::truncatingTail);
    }, QRectF(r.left() + 32, r.top() + (H - 18) / 2, std::max(r.width() - 32 - 34, 10.0), 18), dark);

    // The fixed offsets match the default header: a 14 unit arrow centred in 36 leaves 11 above
    // it, and 26 from the right edge is 12 plus its width.
    if (!m_look.cardHeaderHeight) {
        drawSymbol(painter, QStringLiteral("arrow.up.right"), QRectF(r.right() - 26, r.top() + 11, 14, 14), secondary);
    } else {
        const double size = H >= 36 ? 14 : 12;
        drawSymbol(painter, QStringLiteral("arrow.up.right"), QRectF(r.right() - 12 - size, r.top() + (H - size) / 2, size, size),
                   secondary);
    }

    // Takes off the footer's 20 units and 12 for the gaps, 8 above the body and 4 below. A card
    // 160 high with a header of 36 has 92 left. Below 16 there is no room for a line and the body
    // is left out.
    const double bodyHeight = r.height() - H - 20 - 12;
    if (!isOverviewZoom() && bodyHeight >= 16) {
        const QRectF body(r.left() + 12, bandBottom + 8, r.width() - 24, std::max(bodyHeight, 0.0));
        bool drawn = false;
        QString text;
        if (preview) {
            text = preview->second;
        } else if (isFile) {
            // An absolute path is checked on disk directly, while a relative one has to go through
            // the resolveImage callback.
            const bool absolute = QFileInfo(ref).isAbsolute();
            std::optional<QString> path;
            if (absolute)
                path = isRegularFile(ref) ? std::optional<QString>(ref) : std::nullopt;
            else if (resolveImage)
                path = resolveImage(ref);
            // The file may turn up later, so the pass is marked as resting on an answer that can
            // change.
            if (absolute && !path)
                m_passAskedVolatile = true;
            if (kind == CanvasFileKind::pdf && path) {
                // There is no page while it is still being read or when reading failed. The text
                // below then takes its place, and the mark lets a later pass ask again.
                if (const std::optional<QImage> page = cachedPDFPage(ref, *path)) {
                    drawPDFPage(painter, *page, body, dark);
                    drawn = true;
                } else {
                    m_passAskedVolatile = true;
                }
            }
            // The text depends on whether the file was found and whether the body is lower than 72
            // units.
            text = CanvasFileKind::cardBody(ref, path.has_value(), body.height() < 72);
        } else {
            text = QStringLiteral("This note is not in the vault.");
        }
        if (!drawn)
            drawString(painter, QStringLiteral("fileBody|") + text, [&] {
                return styled(text, Font::systemFont(12), SystemColors::secondaryLabel(), 1.45, LineBreakMode::truncatingTail);
            }, body, dark);
    }

    // The footer is drawn at overview zoom too. On a very low card it is held 4 units below the
    // header instead of sliding up over it.
    const QString footer = CanvasFileKind::displayPath(ref, realHomeFolder());
    drawString(painter, QStringLiteral("footer|") + footer, [&] {
        return styled(footer, Font::monospacedFont(10), SystemColors::tertiaryLabel(), 1.1, LineBreakMode::truncatingMiddle);
    }, QRectF(r.left() + 12, std::max(bandBottom + 4, r.bottom() - 20), r.width() - 24, 14), dark);
}

void CanvasBoardView::drawImageCard(QPainter &painter, const CanvasDocument::Node &node, const QRectF &r, bool dark)
{
    const QString caption = node.caption().value_or(QString());
    // A caption takes 26 units off the picture: 6 above the text, 18 for it and 2 below.
    const double band = caption.isEmpty() ? 0 : 26;
    const QRectF area(r.left(), r.top(), r.width(), std::max(r.height() - band, 0.0));
    const QString ref = node.file().value_or(QString());
    const std::optional<QImage> image = ref.isEmpty() ? std::nullopt : cachedImage(ref);
    if (image && image->width() > 0 && image->height() > 0) {
        // The smaller ratio shows the whole picture without distortion, enlarging it if need be. A
        // picture of 400 by 200 in an area of 200 by 200 is drawn at 200 by 100, centred.
        const double k = std::min(area.height() / image->height(), area.width() / image->width());
        const QSizeF size(image->width() * k, image->height() * k);
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(area.center() - QPointF(size.width() / 2, size.height() / 2), size), *image);
        painter.restore();
    } else {
        // A picture that did not load is tried again by the next pass.
        if (!ref.isEmpty())
            m_passAskedVolatile = true;
        // This placeholder stands in for a picture still being read as well as for one that cannot
        // be found or read.
        const QColor tertiary = SystemColors::tertiaryLabel().resolved(dark);
        painter.fillRect(area, withAlpha(SystemColors::secondaryLabel().resolved(dark), 0.06));
        drawSymbol(painter, QStringLiteral("photo"), QRectF(area.center().x() - 11, area.center().y() - 20, 22, 22), tertiary);
        const QString name = ref.section(u'/', -1);
        drawString(painter, QStringLiteral("imageName|") + name, [&] {
            return styled(name, Font::monospacedFont(10), SystemColors::tertiaryLabel(), 0, LineBreakMode::truncatingTail,
                          TextAlignment::center);
        }, QRectF(r.left() + 6, area.center().y() + 6, r.width() - 12, 14), dark);
    }
    if (!caption.isEmpty())
        drawString(painter, QStringLiteral("caption|") + caption, [&] {
            return styled(caption, Font::systemFont(11), SystemColors::secondaryLabel(), 0, LineBreakMode::truncatingTail,
                          TextAlignment::center);
        }, QRectF(r.left() + 8, area.bottom() + 6, r.width() - 16, 18), dark);
}

void CanvasBoardView::drawLinkCard(QPainter &painter, const CanvasDocument::Node &node, const QRectF &r, bool dark)
{
    const QString address = node.url().value_or(QString());
    const QUrl url(address);
    // An address that does not parse or has no host is shown as it stands, so the card always
    // names what it points to.
    QString host = url.isValid() && !url.host().isEmpty() ? url.host() : address;
    host.replace(QRegularExpression(QStringLiteral("^www\\.")), QString());
    const double H = m_look.cardHeaderHeight.value_or(44);
    const bool large = H >= 44;
    painter.fillRect(QRectF(r.left(), r.top(), r.width(), H), withAlpha(SystemColors::secondaryLabel().resolved(dark), 0.06));

    const double side = large ? 22 : 16;
    // The tile is centred in the header. At the default height of 44 that leaves 11 above it, the
    // same as its distance from the left edge.
    const QRectF tile(r.left() + 11, r.top() + (H - side) / 2, side, side);
    const double tileRadius = large ? 5 : 4;
    QPainterPath tilePath;
    tilePath.addRoundedRect(tile, tileRadius, tileRadius);
    painter.fillPath(tilePath, dark ? QColor(42, 42, 44) : QColor(Qt::white));
    painter.strokePath(tilePath, QPen(SystemColors::separator().resolved(dark), 1));
    const QColor secondary = SystemColors::secondaryLabel().resolved(dark);
    const double inset = large ? 4 : 3;
    drawSymbol(painter, QStringLiteral("globe"), tile.adjusted(inset, inset, -inset, -inset), secondary);

    if (!m_look.cardHeaderHeight) {
        drawSymbol(painter, QStringLiteral("arrow.up.right"), QRectF(r.right() - 26, r.top() + 11, 14, 14), secondary);
    } else {
        const double size = H >= 36 ? 14 : 12;
        drawSymbol(painter, QStringLiteral("arrow.up.right"), QRectF(r.right() - 12 - size, r.top() + (H - size) / 2, size, size),
                   secondary);
    }

    // The title starts after the tile and leaves 36 units on the right for the arrow, but its
    // width never falls below 10.
    const double titleLeft = tile.right() + 9;
    drawString(painter, QStringLiteral("linkTitle|") + host, [&] {
        return styled(host, Font::monospacedFont(11), SystemColors::label(), 1.1, LineBreakMode::truncatingTail);
    }, QRectF(titleLeft, r.top() + (H - 16) / 2, std::max(r.width() - (titleLeft - r.left()) - 36, 10.0), 16), dark);

    if (!isOverviewZoom())
        drawString(painter, QStringLiteral("linkBody|") + address, [&] {
            return styled(address, Font::systemFont(12), SystemColors::secondaryLabel(), 1.4, LineBreakMode::truncatingTail);
        }, QRectF(r.left() + 12, r.top() + H + 8, r.width() - 24, std::max(r.height() - H - 16, 0.0)), dark);
}

// Symbols are rendered at the size they have on screen and cached by name, colour and pixel
// height. A square of 14 at scale 1.5 uses a picture of 21 pixels, so zooming gives a sharp symbol
// instead of a stretched one.
void CanvasBoardView::drawSymbol(QPainter &painter, const QString &name, const QRectF &square, const QColor &colour)
{
    const double pixelsPerUnit = std::clamp(painter.worldTransform().m11(), 0.05, 8.0);
    const int pixels = std::max(1, int(std::ceil(square.height() * pixelsPerUnit)));
    const QString key = QStringLiteral("%1|%2|%3").arg(name).arg(colour.rgba()).arg(pixels);
    auto image = m_symbols.constFind(key);
    if (image == m_symbols.constEnd()) {
        const SymbolIcon symbol = SymbolIcon::named(name);
        // A symbol that does not exist is cached as a null image, which saves looking it up again
        // on every paint.
        image = m_symbols.insert(key, symbol.isNull() ? QImage() : symbol.image(pixels, colour));
    }
    if (image->isNull())
        return;
    m_drawnSymbols.append({name, square, colour});
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(square, *image);
    painter.restore();
}

// Fits the page into the rectangle, centred across and aligned to the top, with a thin border. A
// page of 600 by 800 in a space of 300 by 200 is scaled by 0.25 to 150 by 200 and starts 75 from
// the left. Spaces of 8 units or less are skipped.
void CanvasBoardView::drawPDFPage(QPainter &painter, const QImage &page, const QRectF &rect, bool dark)
{
    if (page.width() <= 0 || page.height() <= 0 || rect.width() <= 8 || rect.height() <= 8)
        return;
    const double k = std::min(rect.height() / page.height(), rect.width() / page.width());
    const QSizeF size(page.width() * k, page.height() * k);
    const QRectF target(rect.left() + (rect.width() - size.width()) / 2, rect.top(), size.width(), size.height());
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, page);
    painter.setPen(QPen(SystemColors::separator().resolved(dark), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(target);
    painter.restore();
}

namespace {

// Reading a picture touches only its file: safe on any thread.
std::optional<QImage> readImage(const QString &path)
{
    if (!isRegularFile(path))
        return std::nullopt;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // The size is known before the pixels are decoded, so a large photograph is read straight into
    // the bounded size. The bound is on the longer side and so holds whichever way the picture is
    // turned. If the format reports no size, the picture is read in full.
    const QSize size = reader.size();
    if (size.isValid())
        reader.setScaledSize(boundedSize(size));
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

// Renders the first page only. The document is local to the call, so nothing is shared between
// threads.
std::optional<QImage> readPdfPage(const QString &path)
{
    if (!isRegularFile(path))
        return std::nullopt;
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None || document.pageCount() < 1)
        return std::nullopt;
    const QSizeF points = document.pagePointSize(0);
    if (!(points.width() > 0) || !(points.height() > 0))
        return std::nullopt;
    // Twice the page's point size for a sharp card, within the picture limit.
    const QSize size = boundedSize((points * 2).toSize().expandedTo(QSize(1, 1)));
    const QImage rendered = document.render(0, size);
    if (rendered.isNull())
        return std::nullopt;
    // A rendered page can have a transparent background. Laying it on white keeps dark text
    // readable on a dark card.
    QImage page(size, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter onWhite(&page);
    onWhite.drawImage(QPoint(0, 0), rendered);
    return page;
}

// Pictures are read on a pool of their own. The window's painter hands large fills and blends to
// the global pool and waits for them: decodes queued there would hold every paint of the board
// until they were all done.
QThreadPool &picturePool()
{
    static QThreadPool pool;
    // Half the cores: the decodes of a board of photographs leave the rest to the window.
    static const bool sized = [] {
        // Runs once, when the pool is first used. Eight cores give four threads, and a single core
        // still gets one.
        pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount() / 2));
        return true;
    }();
    Q_UNUSED(sized);
    return pool;
}

} // namespace

// The direct way to read a picture, on the calling thread. The counter rises only for a path that
// passes the file check, even if decoding then fails.
std::optional<QImage> CanvasBoardView::loadImage(const QString &path)
{
    if (!isRegularFile(path))
        return std::nullopt;
    ++m_pictureLoads;
    return readImage(path);
}

std::optional<QImage> CanvasBoardView::loadPdfPage(const QString &path)
{
    if (!isRegularFile(path))
        return std::nullopt;
    ++m_pictureLoads;
    return readPdfPage(path);
}

// Queues a picture unless it is already on its way, since each paint asks again until it arrives.
// The letter in front of the key keeps a page and an image of the same file apart.
void CanvasBoardView::loadInBackground(bool pdf, const QString &file, const QString &path)
{
    const QString key = (pdf ? u'p' : u'i') + file;
    if (m_picturesLoading.contains(key))
        return;
    m_picturesLoading.insert(key);
    // Only the first request of a batch schedules the start, so this test has to come before the
    // append. The queued call runs once control is back in the event loop, not in the middle of
    // the paint that asked.
    if (m_picturesToStart.isEmpty())
        QMetaObject::invokeMethod(this, &CanvasBoardView::startPictureLoads, Qt::QueuedConnection);
    m_picturesToStart.append({pdf, file, path});
}

void CanvasBoardView::startPictureLoads()
{
    // The list is emptied before the loop, so a request that comes later finds it empty and
    // schedules a batch of its own.
    for (const PictureLoad &load : std::exchange(m_picturesToStart, {})) {
        const bool pdf = load.pdf;
        const QString file = load.file;
        const QString path = load.path;
        const QString key = (pdf ? u'p' : u'i') + file;
        // The watcher goes with the view, so a picture that arrives after the board closed is dropped.
        auto *watcher = new QFutureWatcher<std::optional<QImage>>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, pdf, file, key] {
            watcher->deleteLater();
            // Removed whatever the outcome, or a picture that failed once could never be asked for
            // again.
            m_picturesLoading.remove(key);
            ++m_pictureLoads;
            const std::optional<QImage> picture = watcher->result();
            // A picture that did not load is asked for again by a later pass; one whose card went
            // while it was read is not kept.
            const bool wanted = std::any_of(m_document.nodes().cbegin(), m_document.nodes().cend(),
                                            [&](const CanvasDocument::Node &node) { return node.file() == file; });
            if (!picture || !wanted)
                return;
            storePicture(pdf ? m_pdfPageCache : m_imageCache, file, *picture);
            QWidget::update();
        });
        // The task captures only the flag and the path, so the worker never touches the view. The
        // future is set after the signal is connected, so that a quick read cannot finish
        // unnoticed.
        watcher->setFuture(QtConcurrent::run(&picturePool(), [pdf, path] { return pdf ? readPdfPage(path) : readImage(path); }));
    }
}

// Gives the picture the newest stamp, which storePicture reads to find the one unused for longest.
// The cache is recognised by its address, so callers must pass the member itself and not a copy.
void CanvasBoardView::touchPicture(const QHash<QString, QImage> &cache, const QString &file)
{
    m_pictureUse.insert((&cache == &m_imageCache ? u'i' : u'p') + file, ++m_pictureClock);
}

void CanvasBoardView::storePicture(QHash<QString, QImage> &cache, const QString &file, const QImage &image)
{
    ++m_lookupGeneration;
    cache.insert(file, image);
    touchPicture(cache, file);
    // The budget covers both caches together, so images and pages compete for the same memory.
    qint64 total = 0;
    for (const QHash<QString, QImage> *each : {&m_imageCache, &m_pdfPageCache})
        for (const QImage &picture : *each)
            total += picture.sizeInBytes();
    // Drops the least recently used pictures until the total fits. With a budget of 100 and
    // pictures of 50, 40 and a new one of 30, the total is 120; if the 50 is the oldest it goes,
    // and 70 remain.
    while (total > pictureBudget && m_imageCache.size() + m_pdfPageCache.size() > 1) {
        QString oldest;
        quint64 stamp = std::numeric_limits<quint64>::max();
        // Pictures the current pass has asked for and the one just stored are passed over, since
        // dropping them would only cause them to be read again. If nothing else is left the loop
        // ends, and the total may stay above the budget.
        for (auto it = m_pictureUse.constBegin(); it != m_pictureUse.constEnd(); ++it)
            if (it.value() < stamp && !m_passPictures.contains(it.key()) &&
                it.key() != (&cache == &m_imageCache ? u'i' : u'p') + file) {
                stamp = it.value();
                oldest = it.key();
            }
        if (oldest.isEmpty())
            break;
        QHash<QString, QImage> &from = oldest.startsWith(u'i') ? m_imageCache : m_pdfPageCache;
        // The first letter names the cache and the rest is the file. The size has to be taken
        // before the picture is removed.
        total -= from.value(oldest.mid(1)).sizeInBytes();
        from.remove(oldest.mid(1));
        m_pictureUse.remove(oldest);
    }
}

std::optional<QImage> CanvasBoardView::cachedImage(const QString &file)
{
    // Noted before the lookup, so a picture already in the cache cannot be pushed out by another
    // one stored during the same pass.
    m_passPictures.insert(u'i' + file);
    const auto cached = m_imageCache.constFind(file);
    if (cached != m_imageCache.constEnd()) {
        touchPicture(m_imageCache, file);
        return *cached;
    }
    const std::optional<QString> path = resolveImage ? resolveImage(file) : std::nullopt;
    if (!path)
        return std::nullopt;
    // In the background case the answer is empty for now, and the repaint after loading finds the
    // picture in the cache.
    if (m_picturesInBackground) {
        loadInBackground(false, file, *path);
        return std::nullopt;
    }
    // A failure is not cached, so the next request reads the file again.
    const std::optional<QImage> image = loadImage(*path);
    if (image)
        storePicture(m_imageCache, file, *image);
    return image;
}

// Works like cachedImage, but takes a path the caller has already resolved. The cache is still
// keyed by the card's reference, which is also what a finished load compares with the document's
// nodes.
std::optional<QImage> CanvasBoardView::cachedPDFPage(const QString &file, const QString &path)
{
    m_passPictures.insert(u'p' + file);
    const auto cached = m_pdfPageCache.constFind(file);
    if (cached != m_pdfPageCache.constEnd()) {
        touchPicture(m_pdfPageCache, file);
        return *cached;
    }
    if (m_picturesInBackground) {
        loadInBackground(true, file, path);
        return std::nullopt;
    }
    const std::optional<QImage> page = loadPdfPage(path);
    if (page)
        storePicture(m_pdfPageCache, file, *page);
    return page;
}

std::optional<QString> CanvasBoardView::realHomeFolder()
{
    static const std::optional<QString> home = []() -> std::optional<QString> {
        // The home folder comes from the user database and not from the environment. The entry
        // lies in storage that a later call may overwrite, so its text is copied at once. The
        // lookup runs once and its result is kept.
        const struct passwd *entry = ::getpwuid(::getuid());
        if (!entry || !entry->pw_dir)
            return std::nullopt;
        return QFile::decodeName(entry->pw_dir);
    }();
    return home;
}

// Finds the link under a point given in the same coordinates as viewRect. The overview summary has
// no links, and a card being edited belongs to its editor, so both give none.
std::optional<CanvasCardMarkdown::Link> CanvasBoardView::textCardLink(const CanvasDocument::Node &node, QPointF point) const
{
    if (node.type() != CanvasDocument::NodeType::text || isOverviewZoom() || isEditingInPlace(node))
        return std::nullopt;
    const QRectF content = contentRect(node, viewRect(node));
    if (!content.contains(point))
        return std::nullopt;
    const bool dark = Color::currentAppearance() == Appearance::dark;
    // The point is made relative to the content's corner, and the text is built for the same
    // content size as when it is drawn.
    return CanvasCardText::link(point - content.topLeft(), textCardText(node, content.size(), dark), content.width());
}

// Web links go to onOpenLink. Note links are looked up by name first, and a name that is not found
// leads to a notice instead of a silent click.
void CanvasBoardView::open(const CanvasCardMarkdown::Link &link)
{
    if (link.kind() == CanvasCardMarkdown::Link::Kind::web) {
        if (onOpenLink)
            onOpenLink(link.url());
        return;
    }
    const std::optional<QString> path = resolveNote ? resolveNote(link.noteName()) : std::nullopt;
    if (path) {
        if (onOpenFile)
            onOpenFile(*path);
    } else if (onNotice) {
        onNotice(QStringLiteral("There is no note called \u201C") + link.noteName() + QStringLiteral("\u201D in this vault."));
    }
}

void CanvasBoardView::openLink(const QString &address)
{
    // Only an address that openableURL accepts is passed on. For the others the user is told why
    // nothing opened.
    const std::optional<QUrl> url = CanvasLink::openableURL(address);
    if (!url) {
        if (onNotice)
            onNotice(QStringLiteral("That card's address is not a web link, so Tovel did not open it."));
        return;
    }
    if (onOpenLink)
        onOpenLink(*url);
}
