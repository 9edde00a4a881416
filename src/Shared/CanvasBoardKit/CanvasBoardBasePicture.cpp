// Keeping the base layers of a pass between passes, so that a hover change draws only around the
// two cards it lifts and sets down.
#include "Shared/CanvasBoardKit/CanvasBoardBasePicture.h"

#include "Shared/CanvasBoardKit/CanvasBoardPassGeometry.h"
#include "Shared/Themes/SystemColors.h"

#include <QPainter>
#include <cmath>
#include <cstring>

namespace {

// The device pixels a card's drawing covers lifted or not: its frame with the lifted shadow's
// reach (24 round it, 6 more below), and room for antialiasing.
QRect liftedArea(const QRectF &frame, const QTransform &transform)
{
    const QRectF reach = transform.mapRect(frame.adjusted(-25, -25, 25, 31));
    return QRect(QPoint(int(std::floor(reach.left())) - 2, int(std::floor(reach.top())) - 2),
                 QPoint(int(std::ceil(reach.right())) + 2, int(std::ceil(reach.bottom())) + 2));
}

} // namespace

bool CanvasBoardView::keepsBasePicture(const QTransform &transform) const
{
    // A host painter or opacity hook may draw differently without the board knowing.
    return !nodePainter && !underCardsPainter && !overCardsPainter && !edgeOpacity
           && transform.type() <= QTransform::TxScale && transform.m11() > 0 && transform.m22() > 0;
}

const QImage &CanvasBoardView::basePicture(QSize pixels, const QTransform &transform, const QRectF &dirty,
                                           const QColor &background, bool dark)
{
    m_palette = CanvasPalette::resolve(dark);
    ++m_pass;
    const std::shared_ptr<PassGeometry> geometry = passGeometry();
    BasePicture::Key key;
    key.pixels = pixels;
    key.transform = {transform.m11(), transform.m22(), transform.dx(), transform.dy()};
    key.dirty = {dirty.x(), dirty.y(), dirty.width(), dirty.height()};
    key.background = background.rgba();
    key.geometry = geometry.get();
    key.colours = {m_palette.canvas.rgba(),
                   m_palette.card.rgba(),
                   m_palette.accent.rgba(),
                   SystemColors::label().resolved(dark).rgba(),
                   SystemColors::secondaryLabel().resolved(dark).rgba(),
                   SystemColors::tertiaryLabel().resolved(dark).rgba(),
                   SystemColors::separator().resolved(dark).rgba()};
    key.dark = dark;
    key.magnification = magnification();
    key.grid = showsDotGrid();
    key.selectedEdge = m_selectedEdge;
    key.editing = m_editing;
    key.lookups = m_lookupGeneration;

    BasePicture *kept = m_basePicture.get();
    if (kept && kept->reusable && kept->key == key) {
        if (kept->hovered == m_hoveredNode) {
            m_drawnText = kept->drawnText;
            m_drawnSymbols = kept->drawnSymbols;
            return kept->image;
        }
        // Read only: the node list is shared with the document, and a copy would be a new board.
        const PassGeometry &g = *geometry;
        QRect damage;
        for (const std::optional<QString> &id : {kept->hovered, m_hoveredNode})
            if (id)
                for (qsizetype i = 0; i < g.nodes.size(); ++i)
                    if (!g.isGroup[i] && g.nodes[i].id() == *id)
                        damage |= liftedArea(g.frames[i], transform);
        damage &= QRect(QPoint(0, 0), pixels);

        // Past half the picture a whole pass costs about the same.
        if (qint64(damage.width()) * damage.height() * 2 <= qint64(pixels.width()) * pixels.height()) {
            if (!damage.isEmpty()) {
                // Drawn on a page of its own without a clip, so that every shape and picture is
                // rasterised exactly as the whole pass did it, and only the damage copied back.
                // Pixels outside the damage on that page are left over from earlier and never read.
                if (kept->scratch.size() != pixels)
                    kept->scratch = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
                {
                    QPainter painter(&kept->scratch);
                    painter.setCompositionMode(QPainter::CompositionMode_Source);
                    painter.fillRect(damage, background);
                    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
                    painter.setRenderHint(QPainter::Antialiasing);
                    painter.setTransform(transform);
                    // Everything whose pixels may fall in the damage is drawn again.
                    const double slack = 2 / std::min(transform.m11(), transform.m22());
                    m_redrawArea = transform.inverted().mapRect(QRectF(damage)).adjusted(-slack, -slack, slack, slack);
                    drawBase(painter, dirty, dark);
                    m_redrawArea.reset();
                }
                const qsizetype rowBytes = qsizetype(damage.width()) * 4;
                for (int y = damage.top(); y <= damage.bottom(); ++y)
                    std::memcpy(kept->image.scanLine(y) + qsizetype(damage.left()) * 4,
                                kept->scratch.constScanLine(y) + qsizetype(damage.left()) * 4, size_t(rowBytes));
            }
            kept->hovered = m_hoveredNode;
            m_drawnText = kept->drawnText;
            m_drawnSymbols = kept->drawnSymbols;
            return kept->image;
        }
    }

    m_drawnText.clear();
    m_drawnSymbols.clear();
    m_passAskedVolatile = false;
    auto picture = std::make_unique<BasePicture>();
    picture->image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    picture->image.fill(background);
    {
        QPainter painter(&picture->image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setTransform(transform);
        drawBase(painter, dirty, dark);
    }
    if (m_textBlocks.size() > 4 * m_document.nodes().size() + 256)
        m_textBlocks.removeIf([this](const QHash<QString, TextEntry>::iterator it) { return it->pass != m_pass; });
    // Pictures the pass loaded are in the picture already.
    key.lookups = m_lookupGeneration;
    picture->key = key;
    picture->geometry = geometry;
    picture->reusable = !m_passAskedVolatile;
    picture->hovered = m_hoveredNode;
    picture->drawnText = m_drawnText;
    picture->drawnSymbols = m_drawnSymbols;
    m_basePicture = std::move(picture);
    return m_basePicture->image;
}
