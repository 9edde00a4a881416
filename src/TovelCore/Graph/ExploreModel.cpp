/*
 * Keeps a web of notes placed and framed. The graph around a centre note gives a force layout its
 * bodies, orbits and springs, and step advances that layout until it settles. Rebuilds, resizes
 * and drags set it moving again; with reduced motion, a rebuild, a resize or the end of a drag
 * settles it within the call. The camera maps graph points to view points and is fitted to the
 * bodies until a pan or zoom makes it manual, which holds off automatic framing until fit clears
 * the flag.
 */
#include "TovelCore/Graph/ExploreModel.h"

#include "TovelCore/Vault/TovelNote.h"

#include <algorithm>
#include <limits>

namespace {

// The smallest picture a view can hold: below this on either side framing has no room.
constexpr double fitMargin = 20;

// A height of 560 gives 250; heights of 300 and below all give 120.
double ringScale(double height) { return std::max(120.0, height * 0.5 - 30); }
double boundsHalfWidthFor(double width) { return std::max(160.0, width * 0.5 - 70); }
// Never below 1, so a ring is at least as wide as it is tall: 330 by 250 gives 1.32.
double orbitAspectFor(double halfWidth, double halfHeight) { return std::min(std::max(halfWidth / halfHeight, 1.0), 2.2); }

} // namespace

ExploreModel::ExploreModel(const QString &centre, const QHash<QString, TovelNote> &notesByID, const NoteIndex &index,
                           bool reduceMotion, const NoteWebGraph::Options &options, QObject *parent)
    : QObject(parent), m_options(options), m_reduceMotion(reduceMotion)
{
    m_graph = buildGraph(centre, notesByID, index, m_options);
    // No view has reported its size yet, so the layout starts from the default of 800 by 560 and
    // resize adapts it later.
    m_layout = makeLayout(m_graph, {}, m_size);
    settleIfStill();
}

NoteWebGraph ExploreModel::buildGraph(const QString &centre, const QHash<QString, TovelNote> &notesByID,
                                      const NoteIndex &index, const NoteWebGraph::Options &options)
{
    if (std::optional<NoteWebGraph> graph = NoteWebGraph::build(centre, notesByID, index, options))
        return *std::move(graph);
    // A graph with no nodes gives a layout with no bodies, which fit answers with the plain
    // camera.
    NoteWebGraph empty;
    empty.centre = centre;
    return empty;
}

ExploreModel::Layout ExploreModel::makeLayout(const NoteWebGraph &graph, const QHash<QString, QPointF> &seed, QSizeF size)
{
    const double r = ringScale(size.height());
    const double radius = graph.nodes.size() <= 16 ? 46 : 34;
    // At a height of 560, r is 250 and a is 155, so ring 1 orbits at 155 and the rings beyond it
    // at 237.5, where the 0.95 cap applies.
    const double a = std::min(230.0, 0.62 * r);
    QHash<QString, int> rings;
    QList<QString> ids;
    ids.reserve(graph.nodes.size());
    for (const NoteWebGraph::Node &node : graph.nodes) {
        ids.append(node.id);
        rings.insert(node.id, node.ring);
    }
    const auto orbit = [&](const QString &id) {
        const auto ring = rings.constFind(id);
        // An orbit of 0 makes the layout draw the body to the origin instead of to a ring.
        if (ring == rings.cend() || *ring == 0)
            return 0.0;
        return *ring == 1 ? a : std::min(0.95 * r, 1.7 * a);
    };
    QList<Layout::Link> links;
    for (const NoteWebGraph::Edge &edge : graph.edges) {
        // Edges of other kinds put no spring in the layout, though captions and neighbours still
        // count them.
        if (edge.kind == NoteWebGraph::EdgeKind::link)
            links.append({edge.a, edge.b, 0.8 * a});
    }
    Layout layout(ids, [radius](const QString &) { return radius; }, links, graph.centre, seed, orbit);
    layout.setBoundsHalfWidth(boundsHalfWidthFor(size.width()));
    layout.setBoundsHalfHeight(r);
    // Reads back the two bounds, so it has to follow their setters.
    layout.setOrbitAspect(orbitAspectFor(layout.boundsHalfWidth(), layout.boundsHalfHeight()));
    return layout;
}

void ExploreModel::setOptions(const NoteWebGraph::Options &options) { assign(m_options, options, Prop::options); }
void ExploreModel::setCamera(const Camera &camera) { assign(m_camera, camera, Prop::camera); }
void ExploreModel::setHovered(const std::optional<QString> &id) { assign(m_hovered, id, Prop::hovered); }
void ExploreModel::setCameraIsManual(bool manual) { assign(m_cameraIsManual, manual, Prop::cameraIsManual); }

void ExploreModel::raiseFrame()
{
    ++m_frame;
    emit changed(Prop::frame);
}

void ExploreModel::settleIfStill()
{
    if (!m_reduceMotion)
        return;
    m_layout.settle();
    layoutChanged();
    raiseFrame();
}

void ExploreModel::rebuild(const QString &centre, const QHash<QString, TovelNote> &notesByID, const NoteIndex &index)
{
    // Taken before the layout is replaced, since these places seed the new one.
    const QHash<QString, QPointF> seed = m_layout.positions();
    assign(m_graph, buildGraph(centre, notesByID, index, m_options), Prop::graph);
    assign(m_layout, makeLayout(m_graph, seed, m_size), Prop::layout);
    m_layout.reheat(0.6);
    layoutChanged();
    // The hovered node may not be part of the new graph.
    setHovered(std::nullopt);
    // Settling comes before fitting, so that with reduced motion the camera frames the final
    // places.
    settleIfStill();
    if (!m_cameraIsManual)
        fit();
}

void ExploreModel::fit()
{
    const QList<Layout::Body> &bodies = m_layout.bodies();
    if (bodies.isEmpty()) {
        setCamera(Camera{QSizeF(0, 0), 1});
        return;
    }
    // Too small a view would give a scale of zero or below, and graphPoint divides by it.
    if (m_size.width() <= 2 * fitMargin || m_size.height() <= 2 * fitMargin) {
        setCameraIsManual(false);
        return;
    }
    double minX = std::numeric_limits<double>::infinity();
    double maxX = -minX;
    double minY = minX;
    double maxY = -minX;
    for (const Layout::Body &body : bodies) {
        // Room around each body's centre, in graph units. A lone body at the origin gives a box of
        // 140 by 48, and the scale stops at 1.4.
        minX = std::min(minX, body.x - 70);
        maxX = std::max(maxX, body.x + 70);
        minY = std::min(minY, body.y - 24);
        maxY = std::max(maxY, body.y + 24);
    }
    const double boxW = std::max(1.0, maxX - minX);
    const double boxH = std::max(1.0, maxY - minY);
    const double scale = std::min({(m_size.width() - 2 * fitMargin) / boxW, (m_size.height() - 2 * fitMargin) / boxH, 1.4});
    // The pan cancels the scaled middle of the box: with x from -100 to 300 and a scale of 1, the
    // middle is 100 and the pan -100, which puts it at the view's middle.
    setCamera(Camera{QSizeF(-scale * (minX + maxX) / 2, -scale * (minY + maxY) / 2), scale});
    setCameraIsManual(false);
}

void ExploreModel::step()
{
    if (m_layout.isSettled())
        return;
    m_layout.tick();
    layoutChanged();
    // The web spreads out as it settles after a re-centre: framed only at its start, its outer
    // ring would end up beyond the view.
    if (m_layout.isSettled() && !m_cameraIsManual)
        fit();
    raiseFrame();
}

void ExploreModel::beginDrag(const QString &id, QPointF at)
{
    const QPointF p = graphPoint(at.x(), at.y());
    m_layout.pin(id, p.x(), p.y());
    // While a node is held the layout keeps moving, unless motion is reduced.
    m_layout.setAlphaTarget(m_reduceMotion ? 0 : 0.2);
    // step passes over a settled layout, so alpha has to rise before the other nodes can respond
    // to the held one.
    m_layout.reheat(0.3);
    layoutChanged();
    raiseFrame();
}

void ExploreModel::drag(const QString &id, QPointF to)
{
    const QPointF p = graphPoint(to.x(), to.y());
    m_layout.pin(id, p.x(), p.y());
    // One tick for each move lets the other nodes follow without a running animation.
    if (m_reduceMotion)
        m_layout.tick();
    layoutChanged();
    raiseFrame();
}

void ExploreModel::endDrag(const QString &id)
{
    m_layout.release(id);
    // The layout counts as settled only with a target of 0; left at 0.2, step would go on ticking
    // without end.
    m_layout.setAlphaTarget(0);
    if (m_reduceMotion)
        m_layout.settle();
    layoutChanged();
    raiseFrame();
}

QPointF ExploreModel::graphPoint(double x, double y) const
{
    // The inverse of point: in a view of 800 by 560 with no pan and a scale of 2, the view point
    // (500, 280) is the graph point (50, 0).
    return QPointF((x - m_size.width() * 0.5 - m_camera.pan.width()) / m_camera.scale,
                   (y - m_size.height() * 0.5 - m_camera.pan.height()) / m_camera.scale);
}

std::optional<QPointF> ExploreModel::point(const QString &id) const
{
    const std::optional<QPointF> at = m_layout.position(id);
    if (!at)
        return std::nullopt;
    return QPointF(m_size.width() * 0.5 + m_camera.pan.width() + m_camera.scale * at->x(),
                   m_size.height() * 0.5 + m_camera.pan.height() + m_camera.scale * at->y());
}

void ExploreModel::resize(QSizeF size)
{
    // Written as a negation so that a NaN side is turned away too.
    if (!(size.width() > 1 && size.height() > 1))
        return;
    if (size.width() == m_size.width() && size.height() == m_size.height())
        return;
    m_size = size;
    emit changed(Prop::size);
    // The bodies keep the orbits of the last build.
    m_layout.setBoundsHalfWidth(boundsHalfWidthFor(size.width()));
    m_layout.setBoundsHalfHeight(ringScale(size.height()));
    m_layout.setOrbitAspect(orbitAspectFor(m_layout.boundsHalfWidth(), m_layout.boundsHalfHeight()));
    m_layout.reheat(0.3);
    layoutChanged();
    settleIfStill();
    // Without reduced motion this frames the bodies where they are now, and step frames them again
    // once they settle.
    if (!m_cameraIsManual)
        fit();
}

void ExploreModel::panBy(QSizeF translation, const Camera &start)
{
    // The translation counts from the camera at the gesture's start, so successive calls do not
    // add up. The scale is the current one, which keeps a zoom made during the pan.
    setCamera(Camera{start.pan + translation, m_camera.scale});
    setCameraIsManual(true);
}

void ExploreModel::zoom(double factor, const std::optional<Camera> &start)
{
    const double base = start ? start->scale : m_camera.scale;
    // A factor of 2 on a base of 1.8 gives 3.6, which is held to 3. The lower limit also keeps the
    // scale above zero, as graphPoint divides by it.
    setCamera(Camera{m_camera.pan, std::min(std::max(factor * base, 0.35), 3.0)});
    setCameraIsManual(true);
}

QString ExploreModel::caption(const QString &id) const
{
    const QString &centre = m_graph.centre;
    if (id == centre) {
        // Leaves out the centre itself; a graph without nodes gives -1, which the test below
        // covers as well.
        const qsizetype shown = m_graph.nodes.size() - 1;
        if (shown < 1)
            return QStringLiteral("No links yet");
        return QStringLiteral("Centre \u00B7 %1 %2 shown").arg(shown).arg(shown == 1 ? QStringLiteral("note") : QStringLiteral("notes"));
    }
    const auto titleOf = [this](const QString &noteId) {
        const NoteWebGraph::Node *node = m_graph.node(noteId);
        return node ? node->title : noteId;
    };
    const QList<NoteWebGraph::Edge> &edges = m_graph.edges;
    for (const NoteWebGraph::Edge &edge : edges) {
        // An edge to the centre decides the caption even when the note has a heavier edge
        // elsewhere.
        if (edge.touches(centre) && edge.touches(id))
            return edge.caption(titleOf);
    }
    const NoteWebGraph::Edge *heaviest = nullptr;
    for (const NoteWebGraph::Edge &edge : edges) {
        // The strict comparison keeps the first of several equally heavy edges.
        if (edge.touches(id) && (!heaviest || edge.weight() > heaviest->weight()))
            heaviest = &edge;
    }
    if (heaviest)
        return heaviest->caption(titleOf);
    return QStringLiteral("Reached through a neighbour");
}

QSet<QString> ExploreModel::neighbours(const QString &id) const
{
    // Starts with the node itself, so a node without edges still gives a set of one.
    QSet<QString> result{id};
    for (const NoteWebGraph::Edge &edge : m_graph.edges) {
        if (edge.touches(id)) {
            result.insert(edge.a);
            result.insert(edge.b);
        }
    }
    return result;
}
