/*
 * Checks the canvas board's view, scroll view, controller, link rules and dropped-file cleanup
 * against values worked out by hand from small JSON boards. Tests of the view alone build it
 * outside a scroll view, where it stays at magnification 1; those about zoom, scrolling, motion or
 * painting use ScrollFixture, a 400 by 300 scroll view whose reduced-motion setting comes from a
 * fake portal. Callbacks append to local lists or counters, so the number and order of calls is
 * checked along with the resulting state. Animations are stepped by hand instead of waited for,
 * which keeps the results independent of timing.
 */
#include "Themes/FakeSettingsPortal.h"
#include "Shared/CanvasBoardKit/CanvasBoardView.h"
#include "Shared/CanvasBoardKit/CanvasController.h"
#include "Shared/CanvasBoardKit/CanvasDropCleanup.h"
#include "Shared/CanvasBoardKit/CanvasLink.h"
#include "Shared/CanvasBoardKit/CanvasScrollView.h"
#include "Shared/Themes/SettingsPortal.h"
#include "Shared/Themes/SystemSettings.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVariantAnimation>
#include <gtest/gtest.h>

namespace {

CanvasDocument board(const char *json)
{
    return CanvasDocument(QByteArray(json));
}

// Most expected numbers below come from these frames. Together the cards span x -100 to 500 and y
// -50 to 400, 600 by 450; with 120 of margin on each side the board is 840 by 690. A view
// coordinate is the board coordinate plus the origin, here (220, 170), so moving a card at the
// edge changes the expectations of several tests.
const char *kThreeCards = R"({"nodes":[
    {"id":"a","type":"text","text":"A","x":-100,"y":-50,"width":200,"height":100},
    {"id":"b","type":"file","file":"pics/one.png","x":300,"y":0,"width":200,"height":100},
    {"id":"c","type":"file","file":"docs/two.pdf","x":0,"y":300,"width":200,"height":100}],
  "edges":[{"id":"e","fromNode":"a","toNode":"b","label":"goes to"}]})";


// Records the URLs the system would be asked to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
    // Called by name through the meta-object system, so it has to stay invokable and keep its QUrl
    // parameter.
    Q_INVOKABLE void open(const QUrl &url) { opened.append(url); }
};

struct ScrollFixture {
    // Declared before the scroll view that is given its address: members are destroyed in reverse
    // order, so the settings outlive the scroll view.
    SystemSettings settings;
    CanvasScrollView scroll;
    CanvasBoardView *view;

    // The initialisers run in member order, so the settings and the view exist before the body
    // connects them to the scroll view. A test passes true to have changes happen at once and
    // false to get animations it can step.
    explicit ScrollFixture(bool reduceMotion, const CanvasDocument &document = board(kThreeCards))
        : settings(FakeSettingsPortal::with(QStringLiteral("reduced-motion"), reduceMotion ? 1u : 0u)), view(new CanvasBoardView(document))
    {
        scroll.setSystemSettings(&settings);
        scroll.setMagnificationRange(0.1, 3);
        // Without scroll bars the viewport is exactly the scroll view's size.
        scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll.setBoard(view);
        scroll.resize(400, 300);
        scroll.show();
        view->applyBounds();
    }
};

} // namespace

TEST(CanvasBoardView, StartsWithTheBoardsInitialValues)
{
    // The braces matter: with parentheses after CanvasDocument this line would declare a function
    // instead of a view.
    CanvasBoardView view(CanvasDocument{});
    EXPECT_EQ(view.look(), CanvasBoardLook());
    const QColor white = QColor::fromRgbF(1, 1, 1);
    EXPECT_EQ(view.palette(), (CanvasPalette{white, CanvasPalette::cardFill(white, false),
                                             QColor::fromRgbF(86 / 255.0, 113 / 255.0, 149 / 255.0)}));
    EXPECT_EQ(view.newCardSize(), QSizeF(260, 160));
    EXPECT_EQ(view.minimumSize(), QSizeF(60, 40));
    EXPECT_EQ(view.dragThreshold(), 3);
    EXPECT_EQ(view.linkCardHeight(), 140);
    EXPECT_EQ(view.origin(), QPointF(0, 0));
    EXPECT_EQ(view.panCount(), 0);
    // The gesture is a variant, and monostate is its state while no drag or other gesture is under
    // way.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(view.gesture()));
    EXPECT_TRUE(view.selectedIDs().isEmpty() && view.searchMatches().isEmpty() && view.liveFrames().isEmpty()
                && view.activeGuides().isEmpty() && view.imageCache().isEmpty() && view.pdfPageCache().isEmpty());
    // Each operand is an optional or a flag, so a single one that starts out set fails the whole
    // expectation.
    EXPECT_FALSE(view.focusedMatch() || view.selectedEdge() || view.hoveredNode() || view.hoveredEdge()
                 || view.editing());
    EXPECT_EQ(view.chrome(), nullptr);
    EXPECT_FALSE(view.nodePainter || view.onEdgeCreated || view.onEditEdgeLabel || view.keyHook
                 || view.onMagnificationChange || view.onEmptyDoubleClick || view.onConnectToEmptySpace
                 || view.onExternalDrop || view.onHoverChange || view.edgeOpacity || view.underCardsPainter
                 || view.overCardsPainter || view.onSelectionChange || view.keyUpHook || view.notePreview
                 || view.resolveImage || view.resolveNote || view.onOpenFile || view.onNotice || view.onCommit);
    // The one callback that starts out set; what it lets through is checked in
    // DefaultLinkOpenerHandsOnlyWebAndMailToTheSystem.
    EXPECT_TRUE(bool(view.onOpenLink));
    // Outside a scroll view: magnification 1 and a widget as large as the board.
    EXPECT_EQ(view.magnification(), 1);
    // A board without cards falls back to this fixed size with its origin at (0, 0), without the
    // margin that cards get.
    EXPECT_EQ(view.size(), QSize(800, 600));

    const CanvasController controller;
    EXPECT_FALSE(controller.selection());
    EXPECT_EQ(controller.zoomPercent(), 100);
    EXPECT_EQ(controller.board(), nullptr);
}

TEST(CanvasBoardView, ViewRectPrefersALiveFrame)
{
    CanvasBoardView view(board(kThreeCards));
    // The content bounds start 120 before the leftmost and topmost cards.
    EXPECT_EQ(view.origin(), QPointF(220, 170));
    const CanvasDocument::Node a = *view.document().node("a");
    EXPECT_EQ(view.viewRect(a), QRectF(120, 120, 200, 100));
    // Live frames are already in view coordinates and come back unchanged, without the origin
    // added. Card b has none, so its document frame is used: 300 + 220 = 520 and 0 + 170 = 170.
    view.setLiveFrames({{"a", QRectF(5, 6, 70, 80)}});
    EXPECT_EQ(view.viewRect(a), QRectF(5, 6, 70, 80));
    EXPECT_EQ(view.viewRect(*view.document().node("b")), QRectF(520, 170, 200, 100));
}

TEST(CanvasBoardView, UpdateKeepsTheSelectionOfCardsThatRemain)
{
    CanvasBoardView view(board(kThreeCards));
    CanvasController controller;
    controller.bind(&view);
    EXPECT_EQ(view.chrome(), &controller);
    EXPECT_EQ(controller.board(), &view);
    QList<QSet<QString>> told;
    view.onSelectionChange = [&](const QSet<QString> &ids) { told.append(ids); };
    int commits = 0;
    view.onCommit = [&](const CanvasDocument &) { ++commits; };
    // An id that no card has is dropped when the selection is set, so the callback never sees it
    // either.
    view.setSelection({"a", "b", "nobody"});
    EXPECT_EQ(view.selectedIDs(), (QSet<QString>{"a", "b"}));
    // Gives the controller a selection summary by hand, so that the checks below can tell whether
    // an update keeps it or clears it.
    controller.setSelection(CanvasController::Selection{});

    CanvasDocument fewer = view.document();
    fewer.removeNode("b");
    // Removing b shrinks the selection to a, which is reported through onSelectionChange. The
    // controller's summary is cleared only once no selected card is left, as happens with the next
    // update.
    view.update(fewer);
    EXPECT_EQ(view.document(), fewer);
    EXPECT_EQ(view.selectedIDs(), QSet<QString>{"a"});
    EXPECT_TRUE(controller.selection()); // still a selection to summarise

    CanvasDocument none = fewer;
    none.removeNode("a");
    view.update(none);
    EXPECT_TRUE(view.selectedIDs().isEmpty());
    EXPECT_FALSE(controller.selection());
    EXPECT_EQ(told, (QList<QSet<QString>>{{"a", "b"}, {"a"}, {}}));
    // update takes in a document from outside and does not report it back through onCommit; apply,
    // tested next, does.
    EXPECT_EQ(commits, 0);
}

TEST(CanvasBoardView, ApplyPrunesPicturesAndReportsTheDocument)
{
    CanvasBoardView view(board(kThreeCards));
    const QImage picture(4, 4, QImage::Format_ARGB32);
    view.cacheImage("pics/one.png", picture);
    // No card refers to either of the "gone" pictures, so they must go at the next apply, while
    // docs/two.pdf goes because its card c is removed in that edit. Only the picture card b still
    // uses remains.
    view.cacheImage("pics/gone.png", picture);
    view.cachePdfPage("docs/two.pdf", picture);
    view.cachePdfPage("docs/gone.pdf", picture);
    QList<CanvasDocument> reported;
    view.onCommit = [&](const CanvasDocument &document) { reported.append(document); };

    CanvasDocument edited = view.document();
    edited.removeNode("c");
    edited.updateNodeFrame("a", QRectF(-300, -50, 200, 100));
    view.apply(edited);
    EXPECT_EQ(view.document(), edited);
    EXPECT_EQ(view.imageCache().keys(), QList<QString>{"pics/one.png"});
    EXPECT_TRUE(view.pdfPageCache().isEmpty());
    EXPECT_EQ(reported, QList<CanvasDocument>{edited});
    // The bounds follow the document.
    EXPECT_EQ(view.origin(), QPointF(420, 170));
}

TEST(CanvasBoardView, LeavingEndsTheHover)
{
    CanvasBoardView view(board(kThreeCards));
    QList<std::optional<QString>> told;
    view.onHoverChange = [&](const std::optional<QString> &id) { told.append(id); };
    // Sent with sendEvent, which delivers before it returns, so each expectation can follow
    // directly without running the event loop.
    QEvent leave(QEvent::Leave);

    QApplication::sendEvent(&view, &leave); // nothing hovered: nothing happens
    EXPECT_TRUE(told.isEmpty());

    view.setHover(std::nullopt, QStringLiteral("e"));
    QApplication::sendEvent(&view, &leave);
    EXPECT_FALSE(view.hoveredEdge());
    EXPECT_TRUE(told.isEmpty()); // only an edge was hovered

    view.setHover(QStringLiteral("a"), QStringLiteral("e"));
    QApplication::sendEvent(&view, &leave);
    EXPECT_FALSE(view.hoveredNode() || view.hoveredEdge());
    // A single entry also shows that setHover itself reported nothing: only the leave did, with an
    // empty id meaning no card is hovered.
    EXPECT_EQ(told, QList<std::optional<QString>>{std::nullopt});
}

TEST(CanvasLink, OpenableUrlTakesOnlyWebAndMailAddresses)
{
    // A null expected address means the text must be refused. Surrounding white space is trimmed,
    // a space inside the host is refused, and an address without a scheme gets https. Expected
    // values are compared as QUrl, so the upper-case HTTPS row does not depend on how the scheme's
    // case is kept.
    const struct {
        const char *address;
        const char *expected;
    } cases[] = {
        {"  https://example.com/ab \n", "https://example.com/ab"},
        {"http://exa mple.org", nullptr},
        {"HTTPS://example.com", "HTTPS://example.com"},
        {"mailto:someone@example.com", "mailto:someone@example.com"},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"example.com", "https://example.com"},
        {"ftp://example.com", nullptr},
        {"   ", nullptr},
        {"", nullptr},
    };
    for (const auto &item : cases) {
        const std::optional<QUrl> url = CanvasLink::openableURL(QString::fromUtf8(item.address));
        // An empty optional equals no QUrl, so a wrongly refused address fails the first branch
        // just as a wrongly accepted one fails the second.
        if (item.expected)
            EXPECT_EQ(url, QUrl(QString::fromUtf8(item.expected))) << item.address;
        else
            EXPECT_EQ(url, std::nullopt) << item.address;
    }
}

TEST(CanvasBoardView, DefaultLinkOpenerHandsOnlyWebAndMailToTheSystem)
{
    UrlRecorder recorder;
    const QStringList schemes{"http", "https", "mailto", "file", "javascript", "tovel"};
    // The schemes that must be refused get a handler too. Should one get through, it lands in the
    // recorder and fails the test instead of starting a program on the machine running it.
    for (const QString &scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &recorder, "open");
    CanvasBoardView view(CanvasDocument{});
    for (const char *url : {"https://example.com", "file:///usr/bin/xterm", "javascript:alert(1)",
                            "mailto:a@example.com", "tovel://open?path=x", "http://example.org"})
        view.onOpenLink(QUrl(QString::fromUtf8(url)));
    // URL handlers belong to the whole process. They are removed before the recorder goes out of
    // scope, or later tests could call into a destroyed object.
    for (const QString &scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
    EXPECT_EQ(recorder.opened, (QList<QUrl>{QUrl("https://example.com"), QUrl("mailto:a@example.com"),
                                            QUrl("http://example.org")}));
}

TEST(CanvasScrollView, MagnificationStaysInRangeAndKeepsItsCentre)
{
    ScrollFixture f(false);
    EXPECT_EQ(f.view->enclosingScrollView(), &f.scroll);
    EXPECT_EQ(f.scroll.clipBounds(), QRectF(0, 0, 400, 300));
    f.scroll.setMagnification(10);
    EXPECT_EQ(f.scroll.magnification(), 3);
    f.scroll.setMagnification(0.01);
    EXPECT_EQ(f.scroll.magnification(), 0.1);
    // NaN compares false with both ends of the range, so a plain clamp would let it through; the
    // magnification has to stay as it was.
    f.scroll.setMagnification(std::nan(""));
    EXPECT_EQ(f.scroll.magnification(), 0.1);

    f.scroll.setMagnification(1);
    f.scroll.setClipOrigin({100, 100});
    // (300, 250) is at (200, 150) on screen; doubling keeps it there.
    f.scroll.setMagnification(2, {300, 250});
    // The fixed point lies (200, 150) from the clip's corner at magnification 1. At 2 the same
    // screen distance covers (100, 75) of the view, so the corner moves to (300 - 100, 250 - 75) =
    // (200, 175), and the 400 by 300 viewport shows 200 by 150.
    EXPECT_EQ(f.scroll.clipBounds(), QRectF(200, 175, 200, 150));
    EXPECT_EQ(f.view->toWidget({300, 250}), QPointF(200, 150));
    EXPECT_EQ(f.view->toView({200, 150}), QPointF(300, 250));
    // The scale is view units per widget pixel, the inverse of the magnification: 1 / 2.
    EXPECT_EQ(f.view->scale(), 0.5);
}

TEST(CanvasScrollView, FitsARectangleAndClampsTheClipOrigin)
{
    ScrollFixture f(false);
    // The board: 840 by 690 (the cards with their margin).
    EXPECT_EQ(f.view->frameSize(), QSizeF(840, 690));
    // The tighter side decides: 400 / 200 = 2 across and 300 / 100 = 3 down, so 2 is used. The
    // visible 200 by 150 is then centred on the rectangle's centre (200, 150), which puts its
    // corner at (100, 75).
    f.scroll.magnify(QRectF(100, 100, 200, 100));
    EXPECT_EQ(f.scroll.magnification(), 2);
    EXPECT_EQ(f.scroll.clipBounds(), QRectF(100, 75, 200, 150));
    // The whole board at a magnification the range allows.
    f.scroll.magnify(QRectF(QPointF(0, 0), f.view->frameSize()));
    // Here the height is the tighter side: 300 / 690 is about 0.435, against 400 / 840, about
    // 0.476.
    EXPECT_NEAR(f.scroll.magnification(), 300.0 / 690, 1e-12);
    // Never past the board's far edges, never before its start.
    f.scroll.setMagnification(1);
    f.scroll.setClipOrigin({5000, -50});
    // The largest horizontal origin is the board's width less the visible width, 840 - 400 = 440.
    EXPECT_EQ(f.scroll.clipBounds().topLeft(), QPointF(440, 0));
}

TEST(CanvasScrollView, SignalsOnScrollAndResize)
{
    ScrollFixture f(false);
    QSignalSpy bounds(&f.scroll, &CanvasScrollView::clipBoundsChanged);
    QSignalSpy frame(&f.scroll, &CanvasScrollView::clipFrameChanged);
    f.scroll.setClipOrigin({30, 40});
    EXPECT_EQ(bounds.count(), 1);
    f.scroll.setClipOrigin({30, 40});
    EXPECT_EQ(bounds.count(), 1); // no move, no signal
    // The scroll bars reflect the clip origin, and moving them scrolls it.
    EXPECT_EQ(f.scroll.horizontalScrollBar()->value(), 30);
    f.scroll.verticalScrollBar()->setValue(100);
    EXPECT_EQ(f.scroll.clipBounds().topLeft(), QPointF(30, 100));
    EXPECT_EQ(bounds.count(), 2);
    f.scroll.resize(500, 350);
    EXPECT_EQ(frame.count(), 1);
    // A lower bound, since the resize may signal changed bounds more than once; at least one
    // signal must follow because the visible area grew.
    EXPECT_GE(bounds.count(), 3);
}

TEST(CanvasScrollView, ScrollBarsShowOnlyWhenNeeded)
{
    ScrollFixture f(false, board(R"({"nodes":[{"id":"a","x":0,"y":0,"width":100,"height":50}]})"));
    // The vertical bar stays switched off by the fixture, so it cannot take width from the
    // viewport and bring the horizontal one up.
    f.scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    f.scroll.resize(600, 500);
    f.view->applyBounds();
    QApplication::processEvents(); // the scroll bars follow their ranges on the next turn
    EXPECT_FALSE(f.scroll.horizontalScrollBar()->isVisible());
    // The board is 340 by 290 with its margins and fits in 600 by 500; tripled it is 1020 wide and
    // no longer does.
    f.scroll.setMagnification(3);
    QApplication::processEvents(); // the scroll bars follow their ranges on the next turn
    EXPECT_TRUE(f.scroll.horizontalScrollBar()->isVisible());
}

TEST(CanvasScrollView, ReduceMotionChangesAtOnceAndStillCompletes)
{
    ScrollFixture f(true);
    int completions = 0;
    f.scroll.animateMagnification(2, {200, 150}, CanvasScrollView::zoomToSelectionMotion(), [&] { ++completions; });
    EXPECT_EQ(f.scroll.magnification(), 2);
    EXPECT_EQ(f.scroll.runningAnimation(), nullptr);
    f.scroll.animateScroll({100, 80}, CanvasScrollView::revealMotion(), [&] { ++completions; });
    EXPECT_EQ(f.scroll.clipBounds().topLeft(), QPointF(100, 80));
    // Both completions ran before their calls returned, as no event loop has been run in between.
    // Callers can therefore chain work on a completion whatever the motion setting is.
    EXPECT_EQ(completions, 2);
}

TEST(CanvasScrollView, AnimatedChangesFollowTheirCurves)
{
    EXPECT_EQ(CanvasScrollView::zoomToSelectionMotion(), Animation::easeInOut(0.3));
    EXPECT_EQ(CanvasScrollView::zoomStepMotion(), Animation::easeOut(0.12));
    EXPECT_EQ(CanvasScrollView::revealMotion(), Animation::easeInOut(0.3));
    EXPECT_EQ(CanvasScrollView::centreMotion(), Animation::easeInOut(0.25));

    ScrollFixture f(false);
    // Captured by copy in the completion below, the guarded pointer turns null if the view is
    // destroyed, so the completion can tell whether its view is still there.
    QPointer<CanvasBoardView> held(f.view);
    int completions = 0;
    // Zoom by a step, driven by hand: eased out, so past the linear halfway point at the middle.
    f.scroll.animateMagnification(2, {0, 0}, CanvasScrollView::zoomStepMotion(), [&, held] {
        if (held)
            ++completions;
    });
    QVariantAnimation *zoom = f.scroll.runningAnimation();
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->duration(), 120);
    // Setting the time moves the animation synchronously. On a linear curve, 60 of 120 ms would
    // give exactly 1.5.
    zoom->setCurrentTime(60);
    EXPECT_GT(f.scroll.magnification(), 1.5);
    EXPECT_LT(f.scroll.magnification(), 2);
    EXPECT_EQ(completions, 0);
    zoom->setCurrentTime(120);
    EXPECT_EQ(f.scroll.magnification(), 2);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(f.scroll.runningAnimation(), nullptr);

    // Centre on a rectangle: ease in and out, so exactly halfway at the middle.
    f.scroll.animateScroll({200, 100}, CanvasScrollView::centreMotion(), [&] { ++completions; });
    QVariantAnimation *centre = f.scroll.runningAnimation();
    ASSERT_NE(centre, nullptr);
    // Read after the zoom rather than assumed, so the halfway check holds wherever the zoom left
    // the clip.
    const QPointF from = f.scroll.clipBounds().topLeft();
    centre->setCurrentTime(125);
    EXPECT_NEAR(f.scroll.clipBounds().x(), (from.x() + 200) / 2, 0.5);
    // A new change replaces it, and the replaced one's completion still runs.
    f.scroll.animateScroll({0, 0}, CanvasScrollView::revealMotion(), [&] { completions += 10; });
    EXPECT_EQ(completions, 2);
    // Fetched anew, because the pointer taken earlier belongs to the replaced animation.
    f.scroll.runningAnimation()->setCurrentTime(300);
    EXPECT_EQ(f.scroll.clipBounds().topLeft(), QPointF(0, 0));
    EXPECT_EQ(completions, 12);
}

TEST(CanvasBoardView, PaintsViewCoordinatesThroughTheMagnification)
{
    ScrollFixture f(false, board(R"({"nodes":[{"id":"a","type":"text","x":0,"y":0,"width":100,"height":50}]})"));
    // The card sits at (120, 120) in view coordinates; at magnification 2 with the clip at
    // (100, 100) its top-left corner is drawn at (40, 40) of the viewport.
    f.scroll.setMagnification(2);
    f.scroll.setClipOrigin({100, 100});
    const QImage image = f.view->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    // The grabbed picture is in device pixels, so positions in the viewport are multiplied by the
    // device pixel ratio before the lookup.
    const auto at = [&](int x, int y) { return image.pixelColor(int(x * ratio), int(y * ratio)); };
    const QColor canvas = f.view->palette().canvas;
    // Beside the card only its faint shadow tints the canvas.
    const auto isCanvas = [&](const QColor &colour) {
        return std::abs(colour.red() - canvas.red()) <= 8 && std::abs(colour.green() - canvas.green()) <= 8
               && std::abs(colour.blue() - canvas.blue()) <= 8;
    };
    // At magnification 2 the 100 by 50 card covers x 40 to 240 and y 40 to 140 of the viewport.
    // The samples at y 60 cross its left and right edges away from the corners: 38 and 242 lie
    // just outside, 40 and 239 on the outline.
    EXPECT_TRUE(isCanvas(at(20, 20)));
    EXPECT_FALSE(isCanvas(at(40, 60))); // the card's outline, 2 pixels wide at this magnification
    EXPECT_TRUE(isCanvas(at(38, 60)));
    EXPECT_FALSE(isCanvas(at(239, 60)));
    EXPECT_TRUE(isCanvas(at(242, 60)));
}

TEST(CanvasDropCleanup, DeletesOnlyFilesInsideTheTemporaryFolder)
{
    QTemporaryDir outside;
    QTemporaryDir temporary;
    const auto touch = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly);
    };
    const QString inside = temporary.filePath("dropped.png");
    const QString nested = temporary.filePath("sub/inner.txt");
    const QString kept = outside.filePath("keep.txt");
    // Starts with the temporary folder's path but climbs out of it to the file to be kept, as both
    // folders share a parent. Comparing path prefixes without resolving the dots would take it for
    // a file inside.
    const QString sneaky = temporary.filePath("../" + QFileInfo(outside.path()).fileName() + "/keep.txt");
    const QString link = temporary.filePath("link.txt");
    // Has to come before the files are created, since opening a file for writing does not create
    // its folder.
    QDir(temporary.path()).mkdir("sub");
    ASSERT_TRUE(touch(inside) && touch(nested) && touch(kept));
    ASSERT_TRUE(QFile::link(kept, link));

    CanvasDropCleanup::removeTemporaryFiles({inside, nested, kept, sneaky, link, temporary.filePath("missing")},
                                            temporary.path());
    EXPECT_FALSE(QFile::exists(inside));
    EXPECT_FALSE(QFile::exists(nested));
    // isSymLink looks at the link itself, whereas QFile::exists follows it and would also be false
    // for a link left behind with its target gone.
    EXPECT_FALSE(QFileInfo(link).isSymLink()); // the link itself goes
    EXPECT_TRUE(QFile::exists(kept));           // what it pointed at stays
}

#include "CanvasBoardViewTests.moc"
