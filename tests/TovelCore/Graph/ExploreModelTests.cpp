/*
 * Checks the model behind an interactive note graph: how it lays out a vault, frames it with a
 * camera, captions notes, reacts to dragging and signals its changes. The tests build small
 * vaults, mostly stars around C.md, pass the notes and their index to an ExploreModel, and compare
 * exact numbers after a series of calls. Calls within a test share one model, so an expectation
 * often rests on the state left by the lines before it; reordering them changes the numbers. The
 * model's starting size of 800 by 560 underlies many of the coordinates.
 */
#include "TovelCore/Graph/ExploreModel.h"

#include "GraphFixture.h"

#include "common/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using Camera = ExploreModel::Camera;
using Prop = ExploreModel::Prop;

QString s(const char *text) { return QString::fromUtf8(text); }

// A centre linking to `ring1` notes, the first of which links on to `ring2` notes.
GraphFixture starVault(int ring1, int ring2 = 0)
{
    QByteArray centre;
    QByteArray first;
    for (int i = 1; i <= ring1; ++i)
        centre += "[[N" + QByteArray::number(i) + "]] ";
    // These links are carried by N1 alone, so with `ring1` at 0 the F notes would exist in the
    // vault but nothing would link to them.
    for (int i = 1; i <= ring2; ++i)
        first += "[[F" + QByteArray::number(i) + "]] ";
    GraphFixture vault{{"C.md", centre.constData()}};
    for (int i = 1; i <= ring1; ++i)
        vault.notes.append(TovelNote(QStringLiteral("N%1.md").arg(i), QStringLiteral("/v/N%1.md").arg(i), {},
                                     i == 1 ? QString::fromUtf8(first) : QString()));
    for (int i = 1; i <= ring2; ++i)
        vault.notes.append(TovelNote(QStringLiteral("F%1.md").arg(i), QStringLiteral("/v/F%1.md").arg(i), {}, {}));
    // The fixture's constructor indexed C.md alone; without a new index the appended notes would
    // not be found as link targets.
    vault.index = NoteIndex(vault.notes);
    return vault;
}

NoteWebGraph::Options depth2()
{
    NoteWebGraph::Options o;
    o.depth = 2;
    o.includeShared = true;
    return o;
}

// Every announcement of a model, in order.
struct Announcements {
    // The lambda captures this and the connection has no context object, so the recorder must stay
    // at its address and outlive the last change the model announces.
    explicit Announcements(ExploreModel &model)
    {
        QObject::connect(&model, &ExploreModel::changed, [this](Prop prop) { props.append(prop); });
    }
    QList<Prop> props;
};

} // namespace

TEST(ExploreModel, LayoutFollowsTheViewSize)
{
    const GraphFixture vault = starVault(8, 1); // 10 nodes: the centre, 8 in ring 1, 1 in ring 2
    ExploreModel model(s("C.md"), vault.byId(), vault.index, false, depth2());
    const NoteWebGraph &graph = model.graph();
    ASSERT_EQ(graph.nodes.size(), 10);

    QList<ExploreModel::Layout::Link> links;
    // Each edge is expected with the same third value, 124, whichever rings it joins.
    for (const NoteWebGraph::Edge &edge : graph.edges)
        links.append({edge.a, edge.b, 124});
    QList<QString> ids;
    QHash<QString, double> orbits;
    for (const NoteWebGraph::Node &node : graph.nodes) {
        ids.append(node.id);
        orbits.insert(node.id, node.ring == 0 ? 0 : node.ring == 1 ? 155 : 237.5);
    }
    ExploreModel::Layout expected(ids, [](const QString &) { return 46.0; }, links, s("C.md"), {},
                                  [&](const QString &id) { return orbits.value(id); });
    // The half bounds are half the view less a margin: 800 / 2 - 70 = 330 and 560 / 2 - 30 = 250.
    // The ring orbits above are shares of the half height: 155 / 250 = 0.62 and 237.5 / 250 =
    // 0.95.
    expected.setBoundsHalfWidth(330);
    expected.setBoundsHalfHeight(250);
    expected.setOrbitAspect(330.0 / 250.0);
    EXPECT_EQ(model.layout(), expected);
    EXPECT_DOUBLE_EQ(model.layout().orbitAspect(), 1.32);
    EXPECT_EQ(model.frame(), 0);

    const GraphFixture crowded = starVault(16);
    // With sixteen neighbours the radius drops to 34, from the 46 expected for ten nodes.
    EXPECT_EQ(ExploreModel(s("C.md"), crowded.byId(), crowded.index, false).layout().bodies()[0].radius, 34);

    // A wide, low view: the rings are rebuilt with its size, the bounds follow at once.
    model.resize(QSizeF(1000, 300));
    EXPECT_EQ(model.layout().boundsHalfWidth(), 430);
    EXPECT_EQ(model.layout().boundsHalfHeight(), 120);
    // 430 / 120 would be about 3.58, so this shows the aspect being held at an upper limit of 2.2.
    EXPECT_EQ(model.layout().orbitAspect(), 2.2);
    EXPECT_EQ(model.layout().bodies()[1].orbit, 155); // kept until the next build
    model.rebuild(s("C.md"), vault.byId(), vault.index);
    // The rebuild applies the same shares to the new half height: 0.62 * 120 = 74.4 for ring 1 and
    // 0.95 * 120 = 114 for ring 2. Body 9 is the ring 2 note, after the centre and the eight of
    // ring 1.
    EXPECT_DOUBLE_EQ(model.layout().bodies()[1].orbit, 74.4);
    EXPECT_DOUBLE_EQ(model.layout().bodies()[9].orbit, 114);
    EXPECT_EQ(model.layout().boundsHalfWidth(), 430);
}

TEST(ExploreModel, CameraFitsPansAndZooms)
{
    const GraphFixture vault = starVault(0);
    ExploreModel model(s("C.md"), vault.byId(), vault.index, false);
    model.fit();
    // A lone body at the origin needs no pan, and fitting stops at 1.4 although zooming may go up
    // to 3.
    EXPECT_EQ(model.camera(), (Camera{QSizeF(0, 0), 1.4}));
    EXPECT_FALSE(model.cameraIsManual());

    struct ZoomCase {
        double factor;
        std::optional<Camera> start;
        double scale;
    };
    // The row order matters. The first two rows start from scale 1 and are clamped to 3 and 0.35;
    // the last has no start, so it multiplies the scale the second row left: 0.35 * 1.25 = 0.4375.
    const ZoomCase zooms[] = {{10, Camera{QSizeF(), 1}, 3}, {0.01, Camera{QSizeF(), 1}, 0.35}, {1.25, std::nullopt, 0.4375}};
    for (const ZoomCase &z : zooms) {
        model.zoom(z.factor, z.start);
        EXPECT_EQ(model.camera().scale, z.scale) << z.factor;
        EXPECT_EQ(model.camera().pan, QSizeF(0, 0));
        EXPECT_TRUE(model.cameraIsManual());
    }
    // A manual camera survives a rebuild; an automatic one would be free to be fitted again.
    model.rebuild(s("C.md"), vault.byId(), vault.index);
    EXPECT_EQ(model.camera().scale, 0.4375);

    model.zoom(2, Camera{QSizeF(), 1});
    // The pan is added to the start camera's pan, (5 + 30, 5 - 20) = (35, -15), but the scale
    // stays the model's current 2, not the start's 3.
    model.panBy(QSizeF(30, -20), Camera{QSizeF(5, 5), 3});
    EXPECT_EQ(model.camera(), (Camera{QSizeF(35, -15), 2}));
    // Going from view to graph subtracts the view centre (400, 280) and the pan, then divides by
    // the scale; point() goes the other way, and the centre body lies at the origin.
    EXPECT_EQ(model.graphPoint(400, 280), QPointF(-35.0 / 2, 15.0 / 2));
    EXPECT_EQ(model.point(s("C.md")), QPointF(400 + 35, 280 - 15));
    EXPECT_EQ(model.point(s("Nowhere")), std::nullopt);

    model.fit();
    EXPECT_FALSE(model.cameraIsManual());
    EXPECT_EQ(model.camera().scale, 1.4);
}

TEST(ExploreModel, ResizeFitsWhileTheCameraIsAutomatic)
{
    const GraphFixture vault = starVault(3);
    ExploreModel model(s("C.md"), vault.byId(), vault.index, false);
    Announcements heard(model);
    // The first size equals the current one, and the others have a side of 1 or less; such sizes
    // are ignored without an announcement.
    for (const QSizeF size : {QSizeF(800, 560), QSizeF(1, 500), QSizeF(500, 0.5)})
        model.resize(size);
    EXPECT_TRUE(heard.props.isEmpty());
    EXPECT_EQ(model.camera(), (Camera{QSizeF(), 1}));

    model.resize(QSizeF(900, 700));
    EXPECT_EQ(model.size(), QSizeF(900, 700));
    EXPECT_TRUE(heard.props.contains(Prop::size));
    EXPECT_TRUE(heard.props.contains(Prop::camera));
    EXPECT_EQ(model.layout().alpha(), 1); // reheating never cools

    // A view too small to frame in keeps its camera.
    model.zoom(2);
    const Camera zoomed = model.camera();
    model.resize(QSizeF(30, 300));
    model.fit();
    EXPECT_EQ(model.camera(), zoomed);
    // Even when the view is too small to compute a new framing, fit() hands the camera back to
    // automatic mode.
    EXPECT_FALSE(model.cameraIsManual());
}

TEST(ExploreModel, Captions)
{
    struct Case {
        int ring1;
        const char *caption;
    };
    // The count leaves out the centre, and the three rows cover the plural, the singular and the
    // empty wording.
    for (const Case &c : {Case{12, "Centre \u00B7 12 notes shown"}, Case{1, "Centre \u00B7 1 note shown"}, Case{0, "No links yet"}}) {
        const GraphFixture vault = starVault(c.ring1);
        EXPECT_EQ(ExploreModel(s("C.md"), vault.byId(), vault.index, false).caption(s("C.md")), s(c.caption));
    }

    // R sits in ring 2 with a link edge from X and a shared edge with Y (two common linkers);
    // the heavier one speaks for it.
    for (const char *xText : {"[[R]] [[R]] [[R]]", "[[R]]"}) {
        const GraphFixture vault{{"C.md", "[[X]] [[Y]]"}, {"X.md", xText}, {"Y.md", ""}, {"R.md", ""},
                                 {"L1.md", "[[R]] [[Y]]"}, {"L2.md", "[[R]] [[Y]]"}};
        const ExploreModel model(s("C.md"), vault.byId(), vault.index, false, depth2());
        ASSERT_NE(model.graph().node(s("R.md")), nullptr);
        EXPECT_EQ(model.graph().node(s("R.md"))->ring, 2);
        // "[[R]]" is 5 bytes long, so a longer text is the one with three links. Its weight of 3
        // beats the shared edge's 2, while a single link loses to it.
        const bool heavyLink = QByteArray(xText).size() > 5;
        EXPECT_EQ(model.caption(s("R.md")), heavyLink ? s("X links to R \u00B7 3 links") : s("Linked together in 2 notes"));
        EXPECT_EQ(model.caption(s("X.md")), s("C links to X"));
        // The set includes the note itself and the far end of shared edges too: Y is joined to R
        // by common linkers alone.
        EXPECT_EQ(model.neighbours(s("R.md")), (QSet<QString>{s("R.md"), s("X.md"), s("Y.md"), s("L1.md"), s("L2.md")}));
        EXPECT_EQ(model.caption(s("Unknown.md")), s("Reached through a neighbour"));
    }

    // X links to the other Plan, yet names this one's title: reached, with no edge.
    const GraphFixture twin{{"A/Plan.md", ""}, {"B/Plan.md", ""}, {"X.md", "[[Plan]]"}};
    const ExploreModel model(s("B/Plan.md"), twin.byId(), twin.index, false);
    ASSERT_EQ(model.graph().nodes.size(), 2);
    EXPECT_EQ(model.caption(s("X.md")), s("Reached through a neighbour"));
    EXPECT_EQ(model.neighbours(s("X.md")), QSet<QString>{s("X.md")});
}

TEST(ExploreModel, ReducedMotionSettlesAtOnce)
{
    const GraphFixture vault = starVault(4);
    // With reduced motion the model settles the layout inside the call and raises the frame once,
    // so construction, rebuild and resize each add one.
    ExploreModel still(s("C.md"), vault.byId(), vault.index, true);
    EXPECT_TRUE(still.layout().isSettled());
    EXPECT_EQ(still.frame(), 1);
    still.rebuild(s("N1.md"), vault.byId(), vault.index);
    EXPECT_TRUE(still.layout().isSettled());
    EXPECT_EQ(still.frame(), 2);
    still.resize(QSizeF(600, 600));
    EXPECT_TRUE(still.layout().isSettled());
    EXPECT_EQ(still.frame(), 3);
    // A step on a settled layout does nothing, so the frame stays put.
    still.step();
    EXPECT_EQ(still.frame(), 3);

    still.beginDrag(s("C.md"), QPointF(10, 10));
    // Without animation the target stays 0, so the layout is warmed to 0.3 but not held warm; the
    // animated model below gets a target of 0.2 instead.
    EXPECT_EQ(still.layout().alphaTarget(), 0);
    EXPECT_EQ(still.layout().alpha(), 0.3);
    EXPECT_EQ(still.frame(), 4);
    still.drag(s("C.md"), QPointF(20, 20));
    EXPECT_EQ(still.layout().alpha(), 0.3 + (0 - 0.3) * still.layout().alphaDecay()); // exactly one tick
    EXPECT_EQ(still.layout().position(s("C.md")), still.graphPoint(20, 20));
    EXPECT_EQ(still.frame(), 5);
    still.endDrag(s("C.md"));
    EXPECT_TRUE(still.layout().isSettled());
    EXPECT_FALSE(still.layout().bodies()[0].pinned);
    EXPECT_EQ(still.frame(), 6);

    ExploreModel moving(s("C.md"), vault.byId(), vault.index, false);
    EXPECT_EQ(moving.frame(), 0);
    moving.step();
    EXPECT_EQ(moving.frame(), 1);
    moving.beginDrag(s("N2.md"), QPointF(0, 0));
    EXPECT_EQ(moving.layout().alphaTarget(), 0.2);
    const double alpha = moving.layout().alpha();
    // Here a drag moves the body and raises the frame but does not tick; cooling is left to
    // step(), so alpha is unchanged.
    moving.drag(s("N2.md"), QPointF(5, 5));
    EXPECT_EQ(moving.layout().alpha(), alpha);
    moving.endDrag(s("N2.md"));
    EXPECT_EQ(moving.layout().alphaTarget(), 0);
    // Letting go lowers the target but leaves the layout to cool over later steps, unlike the
    // reduced-motion model, which settles at once.
    EXPECT_FALSE(moving.layout().isSettled());
    EXPECT_EQ(moving.frame(), 4);

    // An unknown id moves nothing but still raises the frame.
    const ExploreModel::Layout before = moving.layout();
    moving.drag(s("Ghost.md"), QPointF(1, 1));
    EXPECT_EQ(moving.layout(), before);
    EXPECT_EQ(moving.frame(), 5);
}

TEST(ExploreModel, DeletedCentreGivesTheEmptyGraph)
{
    const GraphFixture vault = starVault(2);
    ExploreModel model(s("C.md"), vault.byId(), vault.index, false);
    model.zoom(2);
    model.rebuild(s("Gone.md"), vault.byId(), vault.index);
    // The graph keeps the requested id even though no such note exists, and holds no nodes.
    EXPECT_EQ(model.graph().centre, s("Gone.md"));
    EXPECT_TRUE(model.graph().nodes.isEmpty());
    EXPECT_TRUE(model.graph().isEmpty());
    EXPECT_TRUE(model.layout().bodies().isEmpty());
    EXPECT_EQ(model.point(s("C.md")), std::nullopt);
    EXPECT_EQ(model.caption(s("Gone.md")), s("No links yet"));
    model.fit();
    // The earlier zoom(2) is gone and the scale is 1 again, yet the camera still counts as manual:
    // with nothing to frame, fit() does not clear that flag.
    EXPECT_EQ(model.camera(), (Camera{QSizeF(0, 0), 1}));
    EXPECT_TRUE(model.cameraIsManual());
}

TEST(ExploreModel, AnnouncesOnlyRealChanges)
{
    const GraphFixture vault = starVault(2);
    ExploreModel model(s("C.md"), vault.byId(), vault.index, false);
    // Set before the recorder is attached, so that the repeated call below has an equal value to
    // compare with.
    model.setHovered(s("N1.md"));
    Announcements heard(model);
    model.setHovered(s("N1.md"));
    model.setOptions(model.options());
    model.setCamera(model.camera());
    EXPECT_TRUE(heard.props.isEmpty());

    NoteWebGraph::Options other = model.options();
    other.limit = 5;
    model.setOptions(other);
    model.setHovered(std::nullopt);
    model.step();
    // Changing the options announces no graph change: the new limit takes effect at the next
    // rebuild. A step reports the layout before the frame.
    EXPECT_EQ(heard.props, (QList<Prop>{Prop::options, Prop::hovered, Prop::layout, Prop::frame}));

    heard.props.clear();
    // The limit of 5 still has room for the centre and its two notes, which is why the graph comes
    // out equal.
    model.rebuild(s("C.md"), vault.byId(), vault.index); // same graph, fresh layout
    EXPECT_FALSE(heard.props.contains(Prop::graph));
    EXPECT_TRUE(heard.props.contains(Prop::layout));
}
