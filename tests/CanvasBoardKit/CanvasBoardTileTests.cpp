#include "Shared/CanvasBoardKit/CanvasBoardView.h"
#include "Shared/CanvasBoardKit/CanvasScrollView.h"
#include "TovelCore/Support/Preferences.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <random>

namespace {

// A grid of cards, some in groups, linked to their neighbours, some links labelled.
CanvasDocument gridBoard()
{
    QJsonArray nodes;
    QJsonArray edges;
    nodes.append(QJsonObject{{"id", "g0"}, {"type", "group"}, {"x", -20}, {"y", -20}, {"width", 560}, {"height", 380},
                             {"label", "First group"}});
    nodes.append(QJsonObject{{"id", "g1"}, {"type", "group"}, {"x", 1260}, {"y", 580}, {"width", 560}, {"height", 380}});
    constexpr int columns = 8, rows = 6;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int n = r * columns + c;
            QJsonObject card{{"id", QStringLiteral("n%1").arg(n)}, {"type", "text"},
                             {"text", QStringLiteral("# Card %1\nsome **words** here").arg(n)},
                             {"x", c * 320 + (n % 3) * 7}, {"y", r * 200 + (n % 5) * 4},
                             {"width", 220 + (n % 4) * 10}, {"height", 110 + (n % 3) * 15}};
            if (n % 4 == 1)
                card.insert("color", QString::number(1 + n % 6));
            nodes.append(card);
            if (c + 1 < columns)
                edges.append(QJsonObject{{"id", QStringLiteral("h%1").arg(n)}, {"fromNode", QStringLiteral("n%1").arg(n)},
                                         {"toNode", QStringLiteral("n%1").arg(n + 1)},
                                         {"label", n % 3 == 0 ? QStringLiteral("step %1").arg(n) : QString()}});
            if (r + 1 < rows && n % 2 == 0)
                edges.append(QJsonObject{{"id", QStringLiteral("v%1").arg(n)}, {"fromNode", QStringLiteral("n%1").arg(n)},
                                         {"toNode", QStringLiteral("n%1").arg(n + columns)}});
        }
    return CanvasDocument(QJsonDocument(QJsonObject{{"nodes", nodes}, {"edges", edges}}).toJson());
}

// One random edit of the kinds a user makes: move, resize, add, remove, retext, recolour, raise,
// link, unlink and relabel.
CanvasDocument randomEdit(CanvasDocument document, std::mt19937 &random)
{
    const auto pick = [&random](qsizetype size) { return qsizetype(std::uniform_int_distribution<qsizetype>(0, size - 1)(random)); };
    const auto anyCard = [&]() -> QString {
        const QList<CanvasDocument::Node> &nodes = document.nodes();
        return nodes[pick(nodes.size())].id();
    };
    const int offset = std::uniform_int_distribution<int>(-150, 150)(random);
    switch (std::uniform_int_distribution<int>(0, 9)(random)) {
    case 0: {
        const QString id = anyCard();
        document.updateNodeFrame(id, document.node(id)->frame().translated(offset, -offset / 2));
        break;
    }
    case 1: {
        const QString id = anyCard();
        document.updateNodeFrame(id, document.node(id)->frame().adjusted(0, 0, offset / 2, offset / 3));
        break;
    }
    case 2:
        document.addTextNode(QStringLiteral("New %1").arg(offset), QRectF(900 + offset * 3, 500 + offset, 240, 130),
                             QStringLiteral("4"));
        break;
    case 3: document.removeNode(anyCard()); break;
    case 4: document.updateNodeText(anyCard(), QStringLiteral("Written again %1").arg(offset)); break;
    case 5: document.updateNodeColor(anyCard(), QString::number(1 + pick(6))); break;
    case 6: document.moveNodes({anyCard()}, true); break;
    case 7: document.addEdge(anyCard(), anyCard()); break;
    case 8:
        if (!document.edges().isEmpty())
            document.removeEdge(document.edges()[pick(document.edges().size())].id());
        break;
    default:
        if (!document.edges().isEmpty())
            document.updateEdgeLabel(document.edges()[pick(document.edges().size())].id(),
                                     QStringLiteral("label %1").arg(offset));
        break;
    }
    return document;
}

// What the window shows of the board: its own pass into the window's pixels, which draws from
// kept tiles.
// The board in a window of its own at `magnification`; false when the window never showed.
bool showBoard(CanvasScrollView &scroll, CanvasBoardView *view, double magnification)
{
    scroll.setMagnificationRange(0.05, 4);
    scroll.setBoard(view);
    scroll.resize(700, 500);
    scroll.show();
    if (!QTest::qWaitForWindowExposed(&scroll))
        return false;
    scroll.setMagnification(magnification);
    return true;
}

QImage windowPixels(CanvasScrollView &scroll, CanvasBoardView &view)
{
    view.repaint();
    return scroll.screen()->grabWindow(scroll.winId()).toImage();
}

// The pixels where two pictures of the board differ by more than antialiasing does. Tiles drawn
// one by one and in a block cut long links and dashed outlines at different places, which moves
// their edges' coverage by a few levels; a card, text or link left over or missing differs by far more.
int staleBetween(const QImage &a, const QImage &b)
{
    constexpr int antialiasing = 64;
    int stale = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            stale += std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))})
                > antialiasing;
        }
    return stale;
}

// The window's passes until every tile in view is drawn, including those a zoom leaves for later
// passes; the last picture.
QImage drawWhole(CanvasScrollView &scroll, CanvasBoardView &view)
{
    QImage shown;
    do {
        QCoreApplication::processEvents();
        shown = windowPixels(scroll, view);
    } while (view.tilesOwed());
    return shown;
}

// The window's picture with every tile drawn anew: another look and back.
QImage wholeRedraw(CanvasScrollView &scroll, CanvasBoardView &view)
{
    const CanvasBoardLook look = view.look();
    CanvasBoardLook other = look;
    other.dotPitch = look.dotPitch + 1;
    view.setLook(other);
    windowPixels(scroll, view);
    view.setLook(look);
    return windowPixels(scroll, view);
}

} // namespace

// After each of many random edits, the window's picture drawn from the tiles the edit left is the
// picture of every tile drawn anew, for curved links and for straight links with labels placed
// above the cards, near and far out.
TEST(CanvasBoardTiles, AnEditRedrawsWhatItTouchedAndTheRestMatchesAWholeRedraw)
{
    // The grid owes nothing to the cards; its dots are placed from the area each pass draws.
    Preferences::standard().setValue(QStringLiteral("TovelCanvasDotGrid"), false);
    struct Case {
        const char *name;
        double magnification;
        bool straight;
    };
    for (const Case &c : {Case{"curved, near", 0.7, false}, Case{"curved, far", 0.3, false},
                          Case{"straight, labels above, near", 0.7, true}, Case{"straight, labels above, far", 0.3, true}}) {
        SCOPED_TRACE(c.name);
        CanvasScrollView scroll;
        auto *view = new CanvasBoardView(gridBoard());
        CanvasBoardLook look;
        look.straightLinksOverCards = c.straight;
        look.labelsAboveCards = c.straight;
        view->setLook(look);
        ASSERT_TRUE(showBoard(scroll, view, c.magnification));
        // Inside the board, so that most edits leave its bounds where they are.
        scroll.setClipOrigin(QPointF(200, 150) * c.magnification);
        windowPixels(scroll, *view);

        // A few random edits, then cards laid over the gaps where labelled links run, which sends
        // their labels elsewhere, and taken away again.
        std::mt19937 random(152);
        QList<std::function<CanvasDocument(CanvasDocument)>> edits;
        for (int step = 0; step < 24; ++step)
            edits.append([&random](CanvasDocument document) { return randomEdit(std::move(document), random); });
        for (const QRectF &cover : {QRectF(530, 190, 140, 160), QRectF(200, -10, 160, 150), QRectF(1480, 570, 180, 160)})
            edits.append([cover](CanvasDocument document) {
                document.addTextNode(QStringLiteral("Cover"), cover);
                return document;
            });
        for (int i = 0; i < 3; ++i)
            edits.append([](CanvasDocument document) {
                document.removeNode(document.nodes().constLast().id());
                return document;
            });
        for (qsizetype step = 0; step < edits.size(); ++step) {
            SCOPED_TRACE(step);
            view->apply(edits[step](view->document()));
            const QImage kept = windowPixels(scroll, *view);
            // Another look and back: every tile is drawn again.
            CanvasBoardLook other = look;
            other.dotPitch = look.dotPitch + 1;
            view->setLook(other);
            windowPixels(scroll, *view);
            view->setLook(look);
            const QImage whole = windowPixels(scroll, *view);
            ASSERT_FALSE(kept.isNull());
            ASSERT_EQ(kept.size(), whole.size());
            EXPECT_EQ(staleBetween(kept, whole), 0);
        }
    }
    Preferences::standard().remove(QStringLiteral("TovelCanvasDotGrid"));
}

// An edit that grows the board at the top or the left moves every card in the view's coordinates
// and none on screen: the window's picture, drawn from the tiles that moved with the cards, is the
// picture of every tile drawn anew, with and without the dot grid, near and far out, whether the
// board grew by whole pixels and grid pitches or by parts of them. Only the tiles the new card
// reaches are drawn again.
TEST(CanvasBoardTiles, AnEditGrowingTheBoardAtTheTopOrLeftMatchesAWholeRedraw)
{
    struct Case {
        const char *name;
        double magnification;
        bool grid;
    };
    for (const Case &c : {Case{"half, no grid", 0.5, false}, Case{"half, grid", 0.5, true}, Case{"far, grid", 0.3, true},
                          Case{"near, no grid", 0.7, false}}) {
        SCOPED_TRACE(c.name);
        Preferences::standard().setValue(QStringLiteral("TovelCanvasDotGrid"), c.grid);
        CanvasScrollView scroll;
        auto *view = new CanvasBoardView(gridBoard());
        CanvasBoardLook look;
        view->setLook(look);
        ASSERT_TRUE(showBoard(scroll, view, c.magnification));
        drawWhole(scroll, *view);

        // Cards set above, to the left, and above and to the left of everything, each by a whole
        // number of grid pitches and by a part of one; then one taken away again.
        const QList<QRectF> grown{QRectF(300, -480, 200, 100), QRectF(-600, 400, 200, 100), QRectF(-910, -905, 200, 100),
                                  QRectF(500, -1030, 220, 120)};
        for (qsizetype step = 0; step <= grown.size(); ++step) {
            SCOPED_TRACE(step);
            CanvasDocument document = view->document();
            if (step < grown.size())
                document.addTextNode(QStringLiteral("Above %1").arg(step), grown[step]);
            else
                document.updateNodeText(document.nodes().constFirst().id(), QStringLiteral("Renamed"));
            const quint64 beforeEdit = view->tilesDrawnCount();
            view->apply(document);
            const QImage kept = windowPixels(scroll, *view);
            const quint64 drawnForEdit = view->tilesDrawnCount() - beforeEdit;
            CanvasBoardLook other = look;
            other.dotPitch = look.dotPitch + 1;
            view->setLook(other);
            windowPixels(scroll, *view);
            view->setLook(look);
            const quint64 beforeWhole = view->tilesDrawnCount();
            const QImage whole = windowPixels(scroll, *view);
            const quint64 drawnWhole = view->tilesDrawnCount() - beforeWhole;
            ASSERT_EQ(kept.size(), whole.size());
            EXPECT_EQ(staleBetween(kept, whole), 0);
            if (step < grown.size() && c.magnification < 0.6) // far out, where the board is drawn from tiles
                EXPECT_LT(drawnForEdit * 2, drawnWhole) << "an edit at the board's edge drew most tiles again: " << drawnForEdit << " of " << drawnWhole;
        }
    }
    Preferences::standard().remove(QStringLiteral("TovelCanvasDotGrid"));
}

// A zoom to a scale not drawn before shows the scale before, scaled, in its first pass and draws
// at most what nothing stands in for; later passes draw the new scale's tiles until the picture is
// the whole redraw's. Steps of a zoom's animation, each a pass at a scale of its own, show the
// board in every pass, never gaps where tiles are owed.
TEST(CanvasBoardTiles, AZoomToANewScaleShowsTheScaleBeforeUntilItsOwnTilesAreDrawn)
{
    Preferences::standard().setValue(QStringLiteral("TovelCanvasDotGrid"), true);
    struct Case {
        const char *name;
        QList<double> steps; // the magnification shown whole, then each step's
        bool zoomsIn;
    };
    for (const Case &c : {Case{"far, in", {0.3, 0.36}, true}, Case{"far, out", {0.36, 0.3}, false},
                          Case{"near, in", {0.7, 0.805}, true}, Case{"near, out", {0.9, 0.78}, false},
                          Case{"near, an animation's steps", {0.7, 0.72, 0.75, 0.79, 0.84}, true}}) {
        SCOPED_TRACE(c.name);
        CanvasScrollView scroll;
        auto *view = new CanvasBoardView(gridBoard());
        ASSERT_TRUE(showBoard(scroll, view, c.steps.first()));
        scroll.setClipOrigin(QPointF(300, 200) * c.steps.first());
        drawWhole(scroll, *view);
        const quint64 tilesAtFirst = view->tilesDrawnCount();
        drawWhole(scroll, *view);
        ASSERT_EQ(view->tilesDrawnCount(), tilesAtFirst) << "the tiles in view were not kept";

        QImage firstPass;
        for (qsizetype step = 1; step < c.steps.size(); ++step) {
            SCOPED_TRACE(c.steps[step]);
            const QPointF centre = scroll.clipBounds().center();
            scroll.setMagnification(c.steps[step], centre);
            const quint64 before = view->tilesDrawnCount();
            firstPass = windowPixels(scroll, *view);
            // Zooming in, the frame shrinks within the one the scale before was drawn whole for, so
            // it stands in everywhere; a tile at the frame's edge reaching past what it holds shows
            // nothing there.
            if (c.zoomsIn)
                EXPECT_EQ(view->tilesDrawnCount(), before) << "tiles drawn where the scale before stands in";
            EXPECT_TRUE(view->tilesOwed());
        }
        const QImage settled = drawWhole(scroll, *view);
        const QImage whole = wholeRedraw(scroll, *view);
        ASSERT_EQ(settled.size(), whole.size());
        EXPECT_EQ(staleBetween(settled, whole), 0);
        // The scale before, scaled, differs from the new scale's drawing only at edges and in
        // text: a card or link missing would differ over far more.
        ASSERT_EQ(firstPass.size(), whole.size());
        const int stale = staleBetween(firstPass, whole);
        EXPECT_LT(stale, whole.width() * whole.height() / 50) << stale << " pixels stray from the whole redraw";
    }
    Preferences::standard().remove(QStringLiteral("TovelCanvasDotGrid"));
}
