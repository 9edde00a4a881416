// The board's drawing pass and the layers that are neither cards nor edges.
#include "Shared/CanvasBoardKit/CanvasBoardView.h"

#include "Shared/CanvasBoardKit/CanvasBoardPassGeometry.h"
#include "Shared/CanvasBoardKit/CanvasColor.h"
#include "Shared/CanvasBoardKit/CanvasScrollView.h"
#include "Shared/CanvasKit/CanvasRects.h"
#include "Shared/Themes/SystemColors.h"
#include "TovelCore/Support/Preferences.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

// Replaces the colour's alpha outright rather than scaling it. A caller that wants to keep the
// colour's own transparency multiplies first, as drawGroup does with tint.alphaF().
QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

bool gridHidden()
{
    // Only a stored false hides the grid; when nothing is stored the optional is empty and the
    // grid shows.
    const std::optional<bool> stored = Preferences::standard().boolValue(QStringLiteral("TovelCanvasDotGrid"));
    return stored && !*stored;
}

// One tile of the grid, `pitch` view units square with a dot centred on its top-left corner (so
// the four quarter dots of a tile's corners make one dot where tiles meet), drawn at `m` pixels
// per unit.
QImage gridTile(double pitch, double m, const QColor &colour, int tilesAcross)
{
    // drawDotGrid picks the scale and tile count so that this product is already a whole number of
    // pixels, and the rounding only takes off floating-point error.
    const int side = int(std::lround(pitch * m * tilesAcross));
    QImage tile(side, side, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(m, m);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // Both loops include tilesAcross itself, so the right and bottom edges get their half dots as
    // well; without them each repeat of the tile would show cut dots along its seams.
    for (int i = 0; i <= tilesAcross; ++i)
        for (int j = 0; j <= tilesAcross; ++j)
            painter.drawEllipse(QRectF(i * pitch - 1, j * pitch - 1, 2, 2));
    return tile;
}

// More dots than this in the area are drawn through one tiled pattern; fewer, each on its own.
constexpr double batchedDots = 1024;

} // namespace

bool CanvasBoardView::showsDotGrid() const
{
    return m_look.alwaysShowsDotGrid || !gridHidden();
}

// Reads the live document on every call and does not leave out frames that cannot be drawn, unlike
// the cards list kept by passGeometry.
QList<QRectF> CanvasBoardView::cardRects() const
{
    QList<QRectF> rects;
    rects.reserve(m_document.nodes().size());
    for (const CanvasDocument::Node &node : m_document.nodes())
        if (node.type() != CanvasDocument::NodeType::group)
            rects.append(viewRect(node));
    return rects;
}

bool CanvasBoardView::isOverviewZoom() const
{
    if (!enclosingScrollView())
        return false;
    const double m = magnification();
    // Written as a negation so that a magnification that is not a number counts as overview too.
    // Exactly 0.6 is not overview.
    return !(m >= 0.6);
}

// Looks a node up through an id-to-index map that is rebuilt on first use after m_nodeIndexValid
// is cleared, so any change to the order or ids of the nodes must clear that flag. The result
// points into the document's own list: do not hold it across a change to the document. An unknown
// id gives nullptr.
const CanvasDocument::Node *CanvasBoardView::findNode(const QString &id) const
{
    const QList<CanvasDocument::Node> &nodes = m_document.nodes();
    if (!m_nodeIndexValid) {
        m_nodeIndex.clear();
        m_nodeIndex.reserve(nodes.size());
        // Walking backwards, the first node of an id is written last and wins.
        for (qsizetype i = nodes.size() - 1; i >= 0; --i)
            m_nodeIndex.insert(nodes[i].id(), i);
        m_nodeIndexValid = true;
    }
    const auto found = m_nodeIndex.constFind(id);
    return found == m_nodeIndex.constEnd() ? nullptr : &nodes[*found];
}

// A plain scan, with no index behind it. When ids repeat, the first edge wins, the same rule
// findNode keeps for nodes.
const CanvasDocument::Edge *CanvasBoardView::findEdge(const QString &id) const
{
    for (const CanvasDocument::Edge &edge : m_document.edges())
        if (edge.id() == id)
            return &edge;
    return nullptr;
}

QColor CanvasBoardView::accent(bool dark) const
{
    // The fallback reads m_palette, which draw resolves at the start of each pass, so the palette
    // has to be set before anything asks for the accent.
    return m_look.accent ? m_look.accent->resolved(dark) : m_palette.accent;
}

// Works out the frames and links once and reuses them until an input changes. The frames and
// isGroup lists run parallel to nodes, and edgeGeometry to edges, so the drawing code can share
// one index; cards leaves out groups and undrawable nodes, so its indices match nothing else.
std::shared_ptr<CanvasBoardView::PassGeometry> CanvasBoardView::passGeometry() const
{
    using NodeType = CanvasDocument::NodeType;
    const QList<CanvasDocument::Node> &nodes = m_document.nodes();
    const QList<CanvasDocument::Edge> &edges = m_document.edges();
    // The comparison covers the five inputs copied into the new geometry below. Anything else that
    // comes to affect the geometry must be both stored and compared, or a stale result would be
    // reused.
    if (m_passGeometry && m_passGeometry->madeFrom(nodes, edges, m_liveFrames, m_origin, m_look))
        return m_passGeometry;
    auto geometry = std::make_shared<PassGeometry>();
    PassGeometry &g = *geometry;
    g.nodes = nodes;
    g.edges = edges;
    g.liveFrames = m_liveFrames;
    g.origin = m_origin;
    g.look = m_look;
    g.frames.reserve(nodes.size());
    g.isGroup.reserve(nodes.size());
    g.cards.reserve(nodes.size());
    for (const CanvasDocument::Node &node : nodes) {
        // An empty frame meets no area, so a card that cannot be drawn is passed over.
        const QRectF frame = CanvasRects::drawable(node.frame()) ? viewRect(node) : QRectF();
        const bool group = node.type() == NodeType::group;
        // Appended for undrawable nodes too, as an empty rectangle, because skipping one would
        // shift every later index.
        g.frames.append(frame);
        g.isGroup.append(group);
        if (!group && !frame.isNull())
            g.cards.append(frame);
    }
    g.edgeGeometry.reserve(edges.size());
    for (const CanvasDocument::Edge &edge : edges) {
        PassGeometry::EdgeGeometry e;
        const CanvasDocument::Node *from = findNode(edge.fromNode());
        const CanvasDocument::Node *to = findNode(edge.toNode());
        // A link to a card that is not drawn would run off past every coordinate the painter holds.
        if (from && to && CanvasRects::drawable(from->frame()) && CanvasRects::drawable(to->frame())) {
            // Pointer subtraction turns the node into its index. This holds because findNode
            // returns pointers into the same list that nodes refers to.
            e.from = from - nodes.constData();
            e.to = to - nodes.constData();
            const QRectF &F = g.frames[e.from];
            const QRectF &T = g.frames[e.to];
            // The box round both cards, grown by 80 on each side: cards spanning x 0 to 100 and
            // 300 to 400 give a reach from -80 to 480.
            e.reach = F.united(T).adjusted(-80, -80, 80, 80);
            e.segment = CanvasEdgeSegment::between(F, T, m_look.edgeEndGap);
        }
        // An edge with a missing or undrawable end still gets an entry, with its other fields left
        // at their defaults, so that edgeGeometry stays in step with edges.
        e.label = edge.label();
        g.edgeGeometry.append(std::move(e));
    }
    m_passGeometry = geometry;
    return geometry;
}

// Runs one pass: resolves the palette, resets what is recorded per pass, then paints the board and
// its overlays on top. The palette comes first because the accent and the selection handles read
// it.
void CanvasBoardView::draw(QPainter &painter, const QRectF &dirty)
{
    const bool dark = Color::currentAppearance() == Appearance::dark;
    m_palette = CanvasPalette::resolve(dark);
    // The trim at the end keeps only text entries marked with this number. With 100 nodes it
    // starts once more than 4 * 100 + 256 = 656 strings are held.
    ++m_pass;
    m_passPictures.clear();
    m_drawnText.clear();
    m_drawnSymbols.clear();
    m_passAskedVolatile = false;
    drawBase(painter, dirty, dark);
    drawOverlays(painter, dirty, dark);

    // Strings not drawn for a while go once they outnumber the cards well.
    if (m_textBlocks.size() > 4 * m_document.nodes().size() + 256)
        m_textBlocks.removeIf([this](const QHash<QString, TextEntry>::iterator it) { return it->pass != m_pass; });
}

// The order of the steps is the stacking order, from the grid at the bottom to the labels at the
// top. Two look settings move layers: straightLinksOverCards puts links above the cards instead of
// below, and labelsAboveCards holds group labels back until the cards are painted.
void CanvasBoardView::drawBase(QPainter &painter, const QRectF &dirty, bool dark)
{
    const double s = scale();

    if (showsDotGrid())
        drawDotGrid(painter, dirty, dark);

    // Held for the whole pass: a host hook that changes the board cannot pull it away.
    const std::shared_ptr<PassGeometry> geometry = passGeometry();
    PassGeometry &g = *geometry;
    const QList<CanvasDocument::Node> &nodes = g.nodes;

    for (qsizetype i = 0; i < nodes.size(); ++i) {
        if (!g.isGroup[i] || !g.frames[i].intersects(dirty))
            continue;
        // A partial redraw skips groups that do not touch it. A label outside the group starts 20
        // above the frame, so the frame alone would miss a redraw that covers just the label.
        if (m_redraw) {
            // The outline's dashes, and the label above the frame when it is drawn with it.
            QRectF reach = g.frames[i].adjusted(-4, -4, 4, 4);
            if (const std::optional<QRectF> label = groupLabelRect(nodes[i], g.frames[i]))
                reach = reach.united(label->adjusted(-12, -12, 12, 12));
            if (!reachesRedraw(reach))
                continue;
        }
        drawGroup(painter, nodes[i], g.frames[i], dark);
    }

    // Exactly one of the two edge routines runs in a pass: curved links here, where cards painted
    // later cover them, or straight links after the cards.
    if (!m_look.straightLinksOverCards)
        drawCurvedEdges(painter, g, dirty, dark);

    // Both host hooks get this same object, one before the cards and one after. Its functions read
    // the live document through this view and it holds a plain pointer to the painter, so a hook
    // must not keep it beyond the call.
    CanvasUnderlayPaint underlay;
    underlay.rect = [this](const QString &id) -> std::optional<QRectF> {
        const CanvasDocument::Node *node = findNode(id);
        return node ? std::optional<QRectF>(viewRect(*node)) : std::nullopt;
    };
    underlay.scale = s;
    underlay.isDark = dark;
    underlay.cards = [this] { return cardRects(); };
    underlay.painter = &painter;
    if (underCardsPainter)
        underCardsPainter(underlay);

    // A card's shadow reaches 24 beyond its frame, and 6 more below while lifted.
    for (qsizetype i = 0; i < nodes.size(); ++i)
        if (!g.isGroup[i] && g.frames[i].intersects(dirty) && reachesRedraw(g.frames[i].adjusted(-32, -32, 32, 32)))
            drawCard(painter, nodes[i], g.frames[i], dark);

    if (m_look.straightLinksOverCards)
        drawStraightEdges(painter, g, dirty, dark);

    if (overCardsPainter)
        overCardsPainter(underlay);

    if (!m_look.labelsAboveCards) {
        drawEdgeLabels(painter, g, dirty, dark);
    } else {
        // drawGroup leaves these labels out when they belong above the cards. The area is tested
        // with 24 extra above and below, since an outside label begins 20 above its group.
        for (qsizetype i = 0; i < nodes.size(); ++i)
            if (g.isGroup[i] && g.frames[i].adjusted(0, -24, 0, 24).intersects(dirty))
                drawGroupLabel(painter, nodes[i], g.frames[i], dark);
        // The placement is stored in the cached geometry, so later passes over an unchanged board
        // reuse it. placeLabelsAbove has to leave labelsAbove set, even if empty, because the loop
        // dereferences it at once.
        if (!g.labelsAbove)
            placeLabelsAbove(g);
        // Each placed label refers to its edge by index into edgeGeometry, and that edge must have
        // a label, as it is dereferenced without a test.
        for (const PassGeometry::PlacedLabel &placed : std::as_const(*g.labelsAbove))
            if (placed.pill.intersects(dirty) && reachesRedraw(placed.pill.adjusted(-4, -4, 4, 4)))
                drawEdgeLabel(painter, *g.edgeGeometry[placed.edge].label, placed.centre, dark);
    }
}

// Paints the passing state over the finished board: hover, selection, guides, search matches and
// the gesture under way. Nodes and edges are looked up by id here, so an id whose card has gone is
// simply skipped. The gesture is a variant, so at most one of marquee, reconnecting and connecting
// is drawn.
void CanvasBoardView::drawOverlays(QPainter &painter, const QRectF &dirty, bool dark)
{
    // A selected node is left out because drawSelection draws the same dots itself, and they would
    // be painted twice.
    if (m_hoveredNode && !m_selection.contains(*m_hoveredNode))
        if (const CanvasDocument::Node *node = findNode(*m_hoveredNode))
            drawConnectionDots(painter, viewRect(*node), dark);

    // The last argument asks for resize handles, which appear only when exactly one id is
    // selected.
    for (const QString &id : std::as_const(m_selection))
        if (const CanvasDocument::Node *node = findNode(id))
            drawSelection(painter, *node, dark, m_selection.size() == 1);

    if (const auto *marquee = std::get_if<Marquee>(&m_gesture))
        drawMarquee(painter, marquee->from, marquee->to, dark);
    drawGuides(painter, dark);

    // A hovered edge takes precedence over the selected one, so one edge at a time shows its
    // handles.
    if (const std::optional<QString> handled = m_hoveredEdge ? m_hoveredEdge : m_selectedEdge)
        if (const CanvasDocument::Edge *edge = findEdge(*handled))
            drawEndpointHandles(painter, *edge, dark);

    if (const auto *reconnecting = std::get_if<Reconnecting>(&m_gesture))
        if (const CanvasDocument::Edge *edge = findEdge(reconnecting->edge))
            drawPendingReconnect(painter, *edge, reconnecting->end, reconnecting->to, dark);

    for (const QString &id : std::as_const(m_searchMatches))
        if (const CanvasDocument::Node *node = findNode(id); node && viewRect(*node).intersects(dirty))
            drawSearchMatch(painter, *node, m_focusedMatch == id);

    if (const auto *connecting = std::get_if<Connecting>(&m_gesture))
        drawPendingEdge(painter, connecting->from, connecting->side, connecting->to, dark);
}

// Draws the dots by one of two routes: a repeated tile when many fall in the area, or separate
// ellipses. Both start from the same lattice point (x0, y0), so switching between them while
// zooming does not move the dots.
void CanvasBoardView::drawDotGrid(QPainter &painter, const QRectF &dirty, bool dark)
{
    const QColor colour = m_look.dot ? m_look.dot->resolved(dark)
                                     : (dark ? QColor::fromRgbF(0.22f, 0.22f, 0.23f, 0.35f)
                                             : QColor::fromRgbF(0.82f, 0.82f, 0.84f, 0.35f));
    // A pitch below 4 is raised to 4. A pitch that is not a number passes through std::max in this
    // argument order, and the finite test that follows stops it.
    const double p = std::max(m_look.dotPitch, 4.0);
    if (!(dirty.width() > 0) || !(dirty.height() > 0) || !std::isfinite(p))
        return;
    // The lattice keeps to the board, not to the view: a board that grows at the left or top
    // moves its cards in the view's coordinates, and the dots move with them.
    const double offsetX = std::fmod(m_origin.x(), p);
    const double offsetY = std::fmod(m_origin.y(), p);
    if (!std::isfinite(offsetX) || !std::isfinite(offsetY))
        return;
    // Steps back to the last lattice point at or before the area's left edge. With the origin at
    // 50, a pitch of 24 and a left edge of 100, the offset is 2, floor(98 / 24) is 4 and x0 is 98.
    // The floor also copes with the negative offset fmod gives for a negative origin.
    const double x0 = offsetX + std::floor((dirty.left() - offsetX) / p) * p;
    const double y0 = offsetY + std::floor((dirty.top() - offsetY) / p) * p;
    const double m = painter.worldTransform().m11();
    // Many dots on screen: one tiled pattern, aligned to the lattice, of as many pitches as make a
    // whole number of pixels, so that the pattern cannot drift from the lattice across the area.
    const double columns = (dirty.right() - x0) / p;
    const double rows = (dirty.bottom() - y0) / p;
    int across = 0;
    // Finds the fewest pitches that make whole pixels. A pitch of 24 at scale 1.3 is 31.2 pixels,
    // and five of them make 156, so across becomes 5. If 64 tries find nothing, across stays 0.
    for (int n = 1; n <= 64 && !across; ++n) {
        const double pixels = p * m * n;
        if (pixels >= 1 && std::abs(pixels - std::round(pixels)) < 1e-6)
            across = n;
    }
    // Where no whole number of pitches makes whole pixels (most magnifications a zoom passes
    // through), the tile is drawn for a scale a hair from the painter's and its brush stretched
    // back to exactly its pitches: the dots keep to the lattice across the whole area, each
    // resampled by less than a pixel's worth, rather than each drawn on its own.
    double tileScale = m;
    // For example, a pitch of 24 at scale 1.2345 is 29.628 pixels: across becomes ceil(2.16) = 3,
    // the 88.884 pixels round to 89, and tileScale is 89 / 72, about 1.2361.
    if (!across && columns * rows > batchedDots && p * m > 0) {
        across = std::max(1, int(std::ceil(64 / (p * m))));
        tileScale = std::max(1.0, std::round(p * m * across)) / (p * across);
    }
    // A painter that is rotated or sheared takes the separate-dot route, because the tile is sized
    // from a plain scale alone.
    if (columns * rows > batchedDots && across && painter.worldTransform().type() <= QTransform::TxScale) {
        // Doubling keeps the side a whole number of pixels while making the tile large enough to
        // need fewer repeats: 30 pixels grow to 60 and then 120, where the loop stops.
        while (p * tileScale * across < 64 && across < 256)
            across *= 2;
        // The key is made from the four values gridTile draws with. The cache also holds pictures
        // other than the grid, hence the prefix, which lets the removal below pick out grid tiles
        // alone.
        const QString key = QStringLiteral("grid|%1|%2|%3|%4").arg(p).arg(tileScale).arg(colour.rgba()).arg(across);
        auto tile = m_shadows.constFind(key);
        if (tile == m_shadows.constEnd()) {
            // A zoom passes through many scales: only the tile of the latest is kept.
            m_shadows.removeIf([](const QHash<QString, QImage>::iterator it) { return it.key().startsWith(u"grid|"); });
            tile = m_shadows.insert(key, gridTile(p, tileScale, colour, across));
        }
        // The tile's dots sit on its corners: draw the half dots round the area's edges too.
        const QRectF area(x0 - p, y0 - p, std::ceil(columns + 2) * p, std::ceil(rows + 2) * p);
        // The clip starts one unit, the dot's radius, before x0 and y0, so that the first row and
        // column show whole dots.
        QRectF clip(x0 - 1, y0 - 1, 0, 0);
        clip.setRight(dirty.right() + 1 - 1e-9);
        clip.setBottom(dirty.bottom() + 1 - 1e-9);
        painter.save();
        painter.setClipRect(clip, Qt::IntersectClip);
        QBrush brush(*tile);
        // The tile holds tileScale pixels per unit, so the brush is shrunk by the same factor: 89
        // pixels at 1.2361 span 72 units, exactly three pitches of 24.
        brush.setTransform(QTransform::fromScale(1 / tileScale, 1 / tileScale));
        // Ties the tile's corner to a lattice point; with the default origin the pattern would
        // start at the painter's zero and miss the lattice.
        painter.setBrushOrigin(QPointF(x0, y0));
        painter.fillRect(area, brush);
        painter.restore();
        return;
    }
    // Each dot at its own lattice point, so that drawing a part again draws the very same dots.
    qsizetype firstColumn = 0, firstRow = 0;
    qsizetype lastColumn = qsizetype(std::ceil(columns)), lastRow = qsizetype(std::ceil(rows));
    if (m_redraw) {
        const QRectF &bounds = m_redraw->bounds;
        // Narrows the loops to the part being redrawn, with 2 units to spare for dots that overlap
        // its edge. Index 0 is x0, so the start cannot go lower. If the part lies outside the
        // area, the last index falls below the first and nothing is drawn.
        firstColumn = std::max<qsizetype>(0, qsizetype(std::floor((bounds.left() - 2 - x0) / p)));
        firstRow = std::max<qsizetype>(0, qsizetype(std::floor((bounds.top() - 2 - y0) / p)));
        lastColumn = std::min(lastColumn, qsizetype(std::ceil((bounds.right() + 2 - x0) / p)));
        lastRow = std::min(lastRow, qsizetype(std::ceil((bounds.bottom() + 2 - y0) / p)));
    }
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    for (qsizetype i = firstColumn; i <= lastColumn; ++i) {
        const double x = x0 + double(i) * p;
        // Rounding the column count up can yield a dot centred on or past the right edge, and this
        // ends the loop before it.
        if (!(x < dirty.right()))
            break;
        for (qsizetype j = firstRow; j <= lastRow; ++j) {
            const double y = y0 + double(j) * p;
            if (!(y < dirty.bottom()))
                break;
            painter.drawEllipse(QRectF(x - 1, y - 1, 2, 2));
        }
    }
    painter.restore();
}

void CanvasBoardView::drawGroup(QPainter &painter, const CanvasDocument::Node &node, const QRectF &rect, bool dark)
{
    QColor tint;
    // The look's tint overrides the group's own colour, and the secondary label colour is used
    // when neither gives one.
    if (m_look.groupTint)
        tint = m_look.groupTint->resolved(dark);
    else
        tint = CanvasColor::resolved(node.color(), dark).value_or(SystemColors::secondaryLabel().resolved(dark));
    QPainterPath path;
    path.addRoundedRect(rect, m_look.groupRadius, m_look.groupRadius);
    painter.save();
    // The alphas multiply, so a translucent tint stays translucent: a tint at 0.5 with a fill of
    // 0.1 is painted at 0.05.
    painter.fillPath(path, withAlpha(tint, tint.alphaF() * m_look.groupFillAlpha));
    QPen pen(withAlpha(tint, tint.alphaF() * m_look.groupStrokeAlpha), m_look.groupLineWidth);
    // The width test also guards the division below, since a pen of zero width has no unit to
    // count dashes in.
    if (!m_look.groupDash.isEmpty() && m_look.groupLineWidth > 0) {
        // Dashes are board units; a pen counts them in line widths.
        QList<qreal> dashes;
        for (qreal dash : m_look.groupDash)
            dashes.append(dash / m_look.groupLineWidth);
        // Qt expects an even number of entries, dash then gap. An odd list is repeated once, so 6,
        // 3, 2 becomes 6, 3, 2, 6, 3, 2, with dashes and gaps trading places in the second half.
        if (dashes.size() % 2)
            dashes += dashes;
        pen.setDashPattern(dashes);
        pen.setDashOffset(0);
    }
    // Qt's default square cap would lengthen each dash by half the line width at both ends and eat
    // into the gaps.
    pen.setCapStyle(Qt::FlatCap);
    painter.strokePath(path, pen);
    painter.restore();
    if (!m_look.labelsAboveCards)
        drawGroupLabel(painter, node, rect, dark);
}

// The one source for where a group's label lies, shared by the redraw test in drawBase and by
// drawGroupLabel, so the two cannot disagree. A group with no label or an empty one gives nothing.
std::optional<QRectF> CanvasBoardView::groupLabelRect(const CanvasDocument::Node &node, const QRectF &rect) const
{
    const std::optional<QString> label = node.label();
    if (!label || label->isEmpty())
        return std::nullopt;
    // For a group at (100, 200), an inside label with an inset of 10 starts at (110, 210), and an
    // outside one at (104, 180).
    const QPointF origin = m_look.groupLabelInside
                               ? QPointF(rect.left() + m_look.groupLabelInset, rect.top() + m_look.groupLabelInset)
                               : QPointF(rect.left() + 4, rect.top() - 20);
    // The width is that of the whole string, so a long label can run past the group's right edge.
    const QFontMetricsF metrics(m_look.groupLabelFont.qfont());
    return QRectF(origin, QSizeF(metrics.horizontalAdvance(*label), metrics.height()));
}

void CanvasBoardView::drawGroupLabel(QPainter &painter, const CanvasDocument::Node &node, const QRectF &rect, bool dark)
{
    const std::optional<QRectF> labelRect = groupLabelRect(node, rect);
    if (!labelRect || !reachesRedraw(labelRect->adjusted(-12, -12, 12, 12)))
        return;
    // A plate goes behind the label only where it would cross a card; over the bare board the text
    // stands alone.
    if (m_look.labelsAboveCards && m_look.pillFill) {
        const QRectF plate = labelRect->adjusted(-5, -2, 5, 2);
        // Held in a local so that the reference to its cards stays valid even if the cached
        // geometry is replaced.
        const std::shared_ptr<PassGeometry> geometry = passGeometry();
        const QList<QRectF> &cards = geometry->cards;
        if (std::any_of(cards.cbegin(), cards.cend(), [&](const QRectF &card) { return card.intersects(plate); })) {
            QPainterPath path;
            path.addRoundedRect(plate, 4, 4);
            painter.fillPath(path, m_look.pillFill->resolved(dark));
        }
    }
    const QColor colour = (m_look.groupLabelColor ? *m_look.groupLabelColor : SystemColors::secondaryLabel()).resolved(dark);
    painter.save();
    painter.setFont(m_look.groupLabelFont.qfont());
    painter.setPen(colour);
    // drawText places the baseline, not the top, so the font's ascent is added. The metrics come
    // from the painter's font, which must therefore be set first.
    painter.drawText(QPointF(labelRect->left(), labelRect->top() + QFontMetricsF(painter.font()).ascent()),
                     *node.label());
    painter.restore();
    // Records the text and its place for this pass; draw empties the list before the next one.
    m_drawnText.append({{*node.label()}, *labelRect});
}

void CanvasBoardView::drawSearchMatch(QPainter &painter, const CanvasDocument::Node &node, bool focused)
{
    const double s = scale();
    const QColor colour(224, 178, 60);
    // Groups use a fixed radius of 12 here rather than the look's groupRadius, and cards fall back
    // to 8 when the look sets no corner radius.
    const double radius = node.type() == CanvasDocument::NodeType::group ? 12 : m_look.cardCornerRadius.value_or(8);
    QPainterPath path;
    path.addRoundedRect(viewRect(node), radius, radius);
    painter.save();
    painter.fillPath(path, withAlpha(colour, focused ? 0.22 : 0.14));
    painter.strokePath(path, QPen(colour, (focused ? 2.5 : 1.5) * s));
    painter.restore();
}

void CanvasBoardView::drawConnectionDots(QPainter &painter, const QRectF &frame, bool dark)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent(dark));
    // The handles are laid out as for a plain rectangle, whatever the node's shape.
    for (const auto &[side, rect] : sideHandleRects(frame, CanvasShape::rectangle))
        painter.drawEllipse(rect);
    painter.restore();
}

void CanvasBoardView::drawSelection(QPainter &painter, const CanvasDocument::Node &node, bool dark, bool handles)
{
    const double s = scale();
    const QColor ring = accent(dark);
    const QRectF frame = viewRect(node);
    const double r = node.type() == CanvasDocument::NodeType::group ? m_look.groupRadius : m_look.cardRadius;
    painter.save();
    painter.setBrush(Qt::NoBrush);
    // With no width set, the ring is two strokes. At scale 1 the faint one is centred 2 outside
    // the frame and covers 0.5 to 3.5 beyond it, and the solid one straddles the frame by 0.75
    // each way.
    if (!m_look.selectionRingWidth) {
        const double grow = 2 * s;
        painter.setPen(QPen(withAlpha(ring, 0.22), 3 * s));
        painter.drawRoundedRect(frame.adjusted(-grow, -grow, grow, grow), r + grow, r + grow);
        painter.setPen(QPen(ring, 1.5 * s));
        painter.drawRoundedRect(frame, r, r);
    } else {
        // The path is moved out by half the ring's width so that its inner edge meets the frame
        // and covers none of the card: a ring of 2 covers 0 to 2 outside. The radius grows equally
        // to keep the corners concentric.
        const double f = *m_look.selectionRingWidth * s;
        painter.setPen(QPen(ring, f));
        painter.drawRoundedRect(frame.adjusted(-f / 2, -f / 2, f / 2, f / 2), r + f / 2, r + f / 2);
    }
    painter.restore();
    drawConnectionDots(painter, frame, dark);
    if (!handles)
        return;
    painter.save();
    painter.setPen(QPen(ring, 1.5 * s));
    painter.setBrush(m_palette.canvas);
    for (const auto &[corner, rect] : handleRects(frame))
        painter.drawRoundedRect(rect, 1.5 * s, 1.5 * s);
    painter.restore();
}

void CanvasBoardView::drawMarquee(QPainter &painter, QPointF from, QPointF to, bool dark)
{
    const QColor colour = accent(dark);
    // The drag may run in any direction, so the corners are sorted: from (300, 50) to (100, 200)
    // gives a rectangle at (100, 50), 200 wide and 150 high.
    const QRectF rect(QPointF(std::min(from.x(), to.x()), std::min(from.y(), to.y())),
                      QSizeF(std::abs(to.x() - from.x()), std::abs(to.y() - from.y())));
    painter.save();
    painter.fillRect(rect, withAlpha(colour, 0.1));
    painter.setPen(QPen(colour, scale()));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect);
    painter.restore();
}

void CanvasBoardView::drawGuides(QPainter &painter, bool dark)
{
    if (m_activeGuides.isEmpty())
        return;
    painter.save();
    painter.setPen(QPen(accent(dark), scale()));
    for (const CanvasSnapping::Guide &guide : std::as_const(m_activeGuides)) {
        // A guide's position lies across its line and from and to run along it, so they are y
        // values for a vertical guide and x values for a horizontal one.
        if (guide.isVertical)
            painter.drawLine(QPointF(guide.position, guide.from), QPointF(guide.position, guide.to));
        else
            painter.drawLine(QPointF(guide.from, guide.position), QPointF(guide.to, guide.position));
    }
    painter.restore();
}
